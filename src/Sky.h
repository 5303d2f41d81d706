#pragma once
// The sky box: six pictures on a box around the camera, seen from inside.
#include "BasicVector.h"

class Sprite;

class Sky {
public:
    Sprite* faceSprites[6];  // top, bottom, front (+z), back (-z), left (-x), right (+x)
    unsigned int faceTextures[6];
    Float3 size;

    explicit Sky(float edge);
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;
    void draw();
};
