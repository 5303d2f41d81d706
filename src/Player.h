#pragma once
// The figure the user steers in play mode: an animated model whose position is the player's,
// its sounds, speeds and movement type. The follow camera looks at a point 10 units above it.
#include <cstdint>
#include <cstdio>

class Animated3DModel;
class SoundManager;
class Sound_Abstract;
class World;
struct MouseEvent;

// Stored in saved games as a signed 32-bit value: keep the numbers.
enum { MVT_TYPE_WALK = 0, MVT_TYPE_CAR = 1, MVT_TYPE_FLY = 2, MVT_TYPE_NONE = 3 };

class Player {
public:
    bool isOnGround;         // the last vertical step ended on a collidable cube
    float cameraDistance;    // world units from the camera to the point it looks at
    Animated3DModel* model;  // owned; its position is the player's position
    float speedForward;      // world units per frame along the camera's heading
    float speedVertical;     // world units per frame, up
    float speedSide;         // world units per frame, to the right of the heading
    int32_t mvtType;
    SoundManager* soundManager;  // not owned
    Sound_Abstract* soundWalk;   // the sound manager's
    Sound_Abstract* soundJump;   // the sound manager's

    // Loads the five model frames and the two sounds and puts the pointer at the window centre.
    explicit Player(SoundManager* soundManager);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // One frame: reads the held keys, periodDuration and the camera yaw; the world's collide is
    // its only view of the cubes. A frame's way longer than half a cube is tested in sub-steps
    // no longer than that, so that no frame rate lets it pass through a cube. A mvtType other
    // than the four stops the program.
    void movePlayer(World& world);
    // Nothing when the camera is within 1 unit: it would be inside the figure.
    void drawPlayer();
    // Wheel: camera distance in steps of 5 within [0, 90]. Motion: half a degree per pixel
    // from the window centre, pitch kept within [-90, 90], pointer warped back to the centre.
    void handlePlayerMouse(const MouseEvent& event);
    // The 24-byte record: position, camera rotY, rotX, mvtType, little-endian.
    void savePlayerState(FILE* file);
    // Speeds and isOnGround are kept. A field the file ends before is left as it was.
    void loadPlayerState(FILE* file);
};
