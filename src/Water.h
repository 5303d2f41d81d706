#pragma once
// The water: a square plane that follows the camera, rises and falls with a four-second tide,
// and tints the screen when the camera is below it.
#include "BasicVector.h"
#include "Color.h"

class Sprite;

class Water {
public:
    float size;      // edge of the plane, world units
    float repeat;    // texture repetitions along each edge
    float tileSize;  // world units per repetition
    Sprite* sprite;  // "water.png"; given back by the indexed world
    Color tintColor;
    Float3 position;  // centre of the plane

    explicit Water(float tileSize);
    void updatePosition(const Float3& camera);
    void draw();
    void drawUnderwaterTint(const Float3& camera);
};

// The water level at a time in milliseconds: -1 falling to -3 and back every four seconds.
float waterLevelAt(int32_t timeMs);
