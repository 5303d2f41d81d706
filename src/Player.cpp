#include "Player.h"
#include "Animated3DModel.h"
#include "EngineConstants.h"
#include "ErrorReport.h"
#include "GLManager.h"
#include "KeyboardManager.h"
#include "Scene3D.h"
#include "SoundManager.h"
#include "Sound_Abstract.h"
#include "World.h"

#include <GL/freeglut.h>  // glutWarpPointer

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The movement arithmetic is 32-bit float throughout, each intermediate stored as a float:
// movements must come out bit for bit the same on every build.
namespace {

const float MAX_PERIOD = 100000.f;          // µs; a longer frame moves as far as this one
const float TURN_PER_US = 0.00018f;         // degrees: 180 per second
const float JUMP_SPEED_PER_US = 0.000125f;  // 1.25 units per frame at 100 frames per second
const float GRAVITY = 0.000003f;            // fall speed gained is T * (T * GRAVITY) / 10000
const float SIDE_BOUND = 0.1f;              // units per frame
const float SIDE_SLOW_DOWN_PER_US = 0.00002f;
const float FORWARD_SLOW_DOWN_PER_US = 0.00001f;
const float FLY_CLIMB_PER_US = 0.00005f;
const float HEAD_HEIGHT = 10.f;  // collision points: the feet, the head and, for a flyer, above it
const float FLY_CLEARANCE = 20.f;

const float PI_FLOAT = 3.1415927f;

// Moves the speed toward 0 by step, without passing it.
void slowDown(float& speed, float step) {
    if (speed > step)
        speed -= step;
    else if (speed < -step)
        speed += step;
    else
        speed = 0.f;
}

// A float cosine or sine, rounded once from the double result.
float cosFloat(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float sinFloat(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

Int2 windowCentre() { return screenSize * 0.5f; }

void writeBytes32(FILE* file, const void* value) {
    uint32_t bits;
    std::memcpy(&bits, value, 4);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

// False, with value untouched, when the file ends first.
bool readBytes32(FILE* file, void* value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    const uint32_t bits = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    std::memcpy(value, &bits, 4);
    return true;
}

}  // namespace

Player::Player(SoundManager* soundManager_)
    : isOnGround(false),
      cameraDistance(30.f),
      model(nullptr),
      speedForward(0.f),
      speedVertical(0.f),
      speedSide(0.f),
      mvtType(MVT_TYPE_WALK),
      soundManager(soundManager_),
      soundWalk(nullptr),
      soundJump(nullptr) {
    const std::vector<std::string> frames = {"obj_player/player_frame1.obj", "obj_player/player_frame2.obj",
                                             "obj_player/player_frame3.obj", "obj_player/player_frame4.obj",
                                             "obj_player/player_frame5.obj"};
    model = new Animated3DModel(frames, 0.3f);
    soundWalk = soundManager->getSound("sound/walk.wav");
    ASSERT(soundWalk != NULL);
    soundJump = soundManager->getSound("sound/jump.wav");
    ASSERT(soundJump != NULL);
    const Int2 centre = windowCentre();
    glutWarpPointer(centre.x(), centre.y());
}

Player::~Player() { delete model; }

void Player::movePlayer(World& world) {
    if (mvtType == MVT_TYPE_NONE) return;
    float A = 0.f;  // forward speed threshold, units per frame
    float B = 0.f;  // acceleration, units per frame per µs
    switch (mvtType) {
        case MVT_TYPE_WALK: A = 0.2f, B = 0.00005f; break;
        case MVT_TYPE_CAR: A = 0.0003f, B = 0.0002f; break;
        case MVT_TYPE_FLY: A = 0.0003f, B = 0.00005f; break;
        default: ASSERT(mvtType == MVT_TYPE_WALK);
    }
    const bool isWalk = mvtType == MVT_TYPE_WALK;
    const bool isFly = mvtType == MVT_TYPE_FLY;

    const KeyboardManager& keyboard = *keyboardManager;
    const bool turnLeft = keyboard.keys[KEY_LEFT];
    const bool turnRight = keyboard.keys[KEY_RIGHT];
    const bool forward = keyboard.keys[KEY_UP] || keyboard.isKeyPressed('e');
    const bool backward = keyboard.keys[KEY_DOWN] || keyboard.isKeyPressed('d');
    const bool sidePositive = keyboard.isKeyPressed('f');
    const bool sideNegative = keyboard.isKeyPressed('s');
    const bool up = keyboard.keys[static_cast<int>(' ')] || mouseButtons[2];
    const bool down = keyboard.isKeyPressed('c');

    float T = static_cast<float>(periodDuration);
    if (T > MAX_PERIOD) T = MAX_PERIOD;

    Camera& camera = scene3D->camera;
    if (turnLeft)
        camera.rotateY(T * TURN_PER_US);
    else if (turnRight)
        camera.rotateY(T * -TURN_PER_US);

    if (isWalk && up && isOnGround) {
        speedVertical = T * JUMP_SPEED_PER_US;
        isOnGround = false;
        soundJump->play(false);
    }

    const Float3 head(0.f, HEAD_HEIGHT, 0.f);
    Float3 out;
    const Float3 C = model->position;
    if (!isFly) {
        speedVertical = speedVertical - T * (T * GRAVITY) / 10000.f;
        Float3 P = C;
        P.y() = C.y() + speedVertical;
        const bool feet = world.collide(C, P, out);
        const bool headHit = world.collide(C + head, P + head, out);
        if (headHit) {
            // The head query left C + head in out; taking the height off again may round y.
            model->position = out - head;
            speedVertical = 0.f;
            isOnGround = false;
        } else if (feet) {
            speedVertical = 0.f;
            isOnGround = true;
        } else {
            model->position = P;
        }
    }
    const Float3 C2 = model->position;

    // A key held at its bound holds the speed; only releasing both keys slows down.
    if (mvtType != MVT_TYPE_CAR) {
        if (sidePositive) {
            if (speedSide < SIDE_BOUND) speedSide += T * B;
        } else if (sideNegative) {
            if (speedSide > -SIDE_BOUND) speedSide -= T * B;
        } else {
            slowDown(speedSide, T * SIDE_SLOW_DOWN_PER_US);
        }
    }
    if (forward) {
        if (speedForward < A) speedForward += T * B;
    } else if (backward && !isFly) {
        if (speedForward > -A) speedForward -= T * B;
    } else {
        slowDown(speedForward, T * FORWARD_SLOW_DOWN_PER_US);
    }

    if (isWalk) {
        model->setFrameRange(0, 2);
        const float m = std::sqrt(speedSide * speedSide + speedForward * speedForward);
        if (isOnGround) {
            if (m > 0.5f * A && model->isPlaying && !soundWalk->isPlaying()) soundWalk->play(false);
            if (m > 0.1f) {
                model->isPlaying = true;
                model->isForward = false;
                model->framePeriod = static_cast<int32_t>(50.f / m);  // m > 0.1: below 500 ms
            } else {
                model->isPlaying = false;
                model->currentFrame = 0;
            }
        } else {
            model->isPlaying = false;
            model->currentFrame = 0;
        }
    } else if (isFly) {
        model->setFrameRange(3, 4);
        model->isPlaying = true;
    } else {
        model->setFrameRange(0, 2);
        model->isPlaying = false;
        model->currentFrame = 0;
    }

    const float a = (180.f - (camera.rotY() + 90.f)) * PI_FLOAT / 180.f;
    const float b = a + HALF_PI;
    Float3 N = C2;
    N.x() = C2.x() - cosFloat(a) * speedForward - cosFloat(b) * speedSide;
    N.z() = C2.z() - sinFloat(a) * speedForward - sinFloat(b) * speedSide;

    if (isFly) {
        if (up) {
            N.y() += T * FLY_CLIMB_PER_US;
            speedVertical = 0.f;
        } else if (down) {
            N.y() -= T * FLY_CLIMB_PER_US;
            speedVertical = 0.f;
        }
    }

    // The player has no width: only these two or three points meet the cubes.
    if (!isFly && world.collide(C2 + head, N + head, out)) {
        model->isPlaying = false;
        model->currentFrame = 0;
        return;
    }
    if (!world.collide(C2, N, out)) {
        model->position = N;
        return;
    }
    model->isPlaying = false;
    model->currentFrame = 0;
    bool canClimb = false;
    if (isFly) {
        const Float3 clearance(0.f, FLY_CLEARANCE, 0.f);
        const bool blocked20 = world.collide(C2 + clearance, N + clearance, out);
        const bool blocked10 = world.collide(C2 + head, N + head, out);
        canClimb = !blocked20 && !blocked10;
    }
    speedForward = 0.f;
    speedSide = 0.f;
    if (speedVertical > 0.f) speedVertical = 0.f;
    if (canClimb) model->position = N + head + (N - C2);
}

void Player::drawPlayer() {
    if (!(cameraDistance > 1.f)) return;
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_BACK, GL_LINE);
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_CULL_FACE);
    glPushMatrix();
    const Float3& p = model->position;
    glTranslatef(p.x(), p.y(), p.z());
    scene3D->rotateXYZ(0.f, scene3D->camera.rotY() + 180.f, 0.f);
    model->draw();
    glPopMatrix();
}

void Player::handlePlayerMouse(const MouseEvent& event) {
    if (event.state == MOUSE_PRESSED && event.button == 3) {
        if (cameraDistance > 0.f) {
            cameraDistance -= 5.f;
            if (cameraDistance < 0.f) cameraDistance = 0.f;
        }
    } else if (event.state == MOUSE_PRESSED && event.button == 4) {
        if (cameraDistance < 90.f) {
            cameraDistance += 5.f;
            if (cameraDistance > 90.f) cameraDistance = 90.f;
        }
    } else if (event.state == MOUSE_DRAGGED || event.state == MOUSE_MOVED) {
        const Int2 centre = windowCentre();
        // Differences in 64 bits: no coordinate the window system sends can overflow them.
        const int64_t dy = static_cast<int64_t>(centre.y()) - event.y;
        const int64_t dx = static_cast<int64_t>(centre.x()) - event.x;
        Camera& camera = scene3D->camera;
        camera.rotateX(static_cast<float>(dy) * 0.5f);
        camera.rotateY(static_cast<float>(dx) * 0.5f);
        if (camera.rotX() > 90.f)
            camera.setRotX(90.f);
        else if (camera.rotX() < -90.f)
            camera.setRotX(-90.f);
        // The warp comes back as a motion event at the centre, which turns by 0.
        glutWarpPointer(centre.x(), centre.y());
    }
}

void Player::savePlayerState(FILE* file) {
    const Float3& p = model->position;
    const float rotY = scene3D->camera.rotY();
    const float rotX = scene3D->camera.rotX();
    for (int axis = 0; axis < 3; ++axis) writeBytes32(file, &p[axis]);
    writeBytes32(file, &rotY);
    writeBytes32(file, &rotX);
    writeBytes32(file, &mvtType);
}

void Player::loadPlayerState(FILE* file) {
    float position[3];
    if (readBytes32(file, &position[0]) && readBytes32(file, &position[1]) && readBytes32(file, &position[2]))
        model->position = Float3(position[0], position[1], position[2]);
    float angle;
    if (readBytes32(file, &angle)) scene3D->camera.setRotY(angle);
    if (readBytes32(file, &angle)) scene3D->camera.setRotX(angle);
    int32_t type;
    if (readBytes32(file, &type)) mvtType = type;
}
