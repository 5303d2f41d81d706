#pragma once
// The figure the user steers in play mode: an animated model whose position is the player's,
// its sounds, speeds and movement type. The follow camera looks at a point above it.
#include <cstdint>
#include <cstdio>

class Animated3DModel;
class SoundManager;
class Sound_Abstract;
class World;
struct MouseEvent;

enum { MVT_TYPE_WALK = 0, MVT_TYPE_CAR = 1, MVT_TYPE_FLY = 2, MVT_TYPE_NONE = 3 };

class Player {
public:
    bool isOnGround;
    float cameraDistance;    // from the camera to the point it looks at
    Animated3DModel* model;  // owned
    float speedForward, speedVertical, speedSide;  // world units per frame
    int32_t mvtType;
    SoundManager* soundManager;
    Sound_Abstract* soundWalk;
    Sound_Abstract* soundJump;

    explicit Player(SoundManager* soundManager);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void movePlayer(World& world);
    void drawPlayer();
    void handlePlayerMouse(const MouseEvent& event);
    void savePlayerState(FILE* file);
    void loadPlayerState(FILE* file);
};
