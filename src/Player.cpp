#include "Player.h"
#include "Animated3DModel.h"
#include "EngineConstants.h"
#include "ErrorReport.h"
#include "GLManager.h"
#include "GLState.h"
#include "KeyboardManager.h"
#include "LittleEndian.h"
#include "Scene3D.h"
#include "SoundManager.h"
#include "Sound_Abstract.h"
#include "World.h"

#include <GL/freeglut.h>  // glutWarpPointer

#include <algorithm>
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
const float HALF_CUBE = 5.f;        // the longest step between two collision tests
const int MAX_SUB_STEPS = 1 << 16;  // a frame's way in more steps than this is not split further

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

// A float or an int32_t, by its bits.
void writeBytes32(FILE* file, const void* value) {
    uint32_t bits;
    std::memcpy(&bits, value, 4);
    littleEndian::write32(file, bits);
}

// False, with value untouched, when the file ends first.
bool readBytes32(FILE* file, void* value) {
    uint32_t bits;
    if (!littleEndian::read32(file, bits)) return false;
    std::memcpy(value, &bits, 4);
    return true;
}

// The keys movePlayer reads, once a frame.
struct MoveKeys {
    bool turnLeft, turnRight, forward, backward, sidePositive, sideNegative, up, down;
};

MoveKeys readMoveKeys() {
    const KeyboardManager& keyboard = *keyboardManager;
    MoveKeys keys;
    keys.turnLeft = keyboard.keys[KEY_LEFT];
    keys.turnRight = keyboard.keys[KEY_RIGHT];
    keys.forward = keyboard.keys[KEY_UP] || keyboard.isKeyPressed('e');
    keys.backward = keyboard.keys[KEY_DOWN] || keyboard.isKeyPressed('d');
    keys.sidePositive = keyboard.isKeyPressed('f');
    keys.sideNegative = keyboard.isKeyPressed('s');
    keys.up = keyboard.keys[static_cast<int>(' ')] || mouseButtons[2];
    keys.down = keyboard.isKeyPressed('c');
    return keys;
}

// How many sub-steps a frame's way of `distance` units takes, none longer than half a cube, so
// that no step jumps over a cube. A frame at an ordinary rate is one step: exactly the way it
// moved before frames were split. A way that is not finite is one step too; only a way beyond
// MAX_SUB_STEPS half cubes (set by a script, or a fall of days) gets longer sub-steps.
int nbSubSteps(double distance) {
    if (!(distance > HALF_CUBE) || !std::isfinite(distance)) return 1;
    return static_cast<int>(std::min(std::ceil(distance / HALF_CUBE), static_cast<double>(MAX_SUB_STEPS)));
}

// The end of sub-step i of n on the way from `start` to `end`; the last ends at `end` itself.
Float3 subStepEnd(const Float3& start, const Float3& way, const Float3& end, int i, int n) {
    if (i == n) return end;
    return start + way * (static_cast<float>(i) / static_cast<float>(n));
}

void turn(const MoveKeys& keys, float period) {
    Camera& camera = scene3D->camera;
    if (keys.turnLeft)
        camera.rotateY(period * TURN_PER_US);
    else if (keys.turnRight)
        camera.rotateY(period * -TURN_PER_US);
}

// Walk and car: gravity, then the fall or the rise of the frame, stopped by a cube at the feet
// (landing) or at the head.
void stepVertically(Player& player, World& world, float period) {
    player.speedVertical = player.speedVertical - period * (period * GRAVITY) / 10000.f;
    const Float3 start = player.model->position;
    Float3 end = start;
    end.y() = start.y() + player.speedVertical;
    const Float3 head(0.f, HEAD_HEIGHT, 0.f);
    const int n = nbSubSteps(std::fabs(static_cast<double>(player.speedVertical)));
    Float3 from = start;
    for (int i = 1; i <= n; ++i) {
        Float3 to = end;
        if (i < n) to.y() = start.y() + player.speedVertical * (static_cast<float>(i) / static_cast<float>(n));
        Float3 out;
        const bool feet = world.collide(from, to, out);
        const bool headHit = world.collide(from + head, to + head, out);
        if (headHit) {
            // The head query left from + head in out; taking the height off again may round y.
            player.model->position = out - head;
            player.speedVertical = 0.f;
            player.isOnGround = false;
            return;
        }
        if (feet) {
            player.model->position = from;
            player.speedVertical = 0.f;
            player.isOnGround = true;
            return;
        }
        from = to;
    }
    player.model->position = end;
}

// A key held at its bound holds the speed; only releasing both keys slows down.
void accelerate(Player& player, const MoveKeys& keys, float period, float forwardLimit, float acceleration) {
    const bool isFly = player.mvtType == MVT_TYPE_FLY;
    if (player.mvtType != MVT_TYPE_CAR) {
        if (keys.sidePositive) {
            if (player.speedSide < SIDE_BOUND) player.speedSide += period * acceleration;
        } else if (keys.sideNegative) {
            if (player.speedSide > -SIDE_BOUND) player.speedSide -= period * acceleration;
        } else {
            slowDown(player.speedSide, period * SIDE_SLOW_DOWN_PER_US);
        }
    }
    if (keys.forward) {
        if (player.speedForward < forwardLimit) player.speedForward += period * acceleration;
    } else if (keys.backward && !isFly) {
        if (player.speedForward > -forwardLimit) player.speedForward -= period * acceleration;
    } else {
        slowDown(player.speedForward, period * FORWARD_SLOW_DOWN_PER_US);
    }
}

void animate(Player& player, float forwardLimit) {
    Animated3DModel& model = *player.model;
    if (player.mvtType == MVT_TYPE_WALK) {
        model.setFrameRange(0, 2);
        const float m = std::sqrt(player.speedSide * player.speedSide + player.speedForward * player.speedForward);
        if (player.isOnGround) {
            // isPlaying still holds the previous frame's answer: footsteps start a frame after the walk does.
            if (m > 0.5f * forwardLimit && model.isPlaying && !player.soundWalk->isPlaying())
                player.soundWalk->play(false);
            if (m > 0.1f) {
                model.isPlaying = true;
                model.isForward = false;
                model.framePeriod = static_cast<int32_t>(50.f / m);  // m > 0.1: below 500 ms
            } else {
                model.isPlaying = false;
                model.currentFrame = 0;
            }
        } else {
            model.isPlaying = false;
            model.currentFrame = 0;
        }
    } else if (player.mvtType == MVT_TYPE_FLY) {
        model.setFrameRange(3, 4);
        model.isPlaying = true;
    } else {
        model.setFrameRange(0, 2);
        model.isPlaying = false;
        model.currentFrame = 0;
    }
}

// Along the camera's heading and to its side, and for a flyer up or down; a flyer blocked at
// the feet with room at +10 and +20 climbs over the obstacle.
void stepHorizontally(Player& player, World& world, const MoveKeys& keys, float period) {
    const bool isFly = player.mvtType == MVT_TYPE_FLY;
    Animated3DModel& model = *player.model;
    const Float3 start = model.position;
    // Computed in this order, not as 90 - rotY: the rounding differs, and positions must agree to the bit.
    const float a = (180.f - (scene3D->camera.rotY() + 90.f)) * PI_FLOAT / 180.f;
    const float b = a + HALF_PI;
    Float3 end = start;
    end.x() = start.x() - cosFloat(a) * player.speedForward - cosFloat(b) * player.speedSide;
    end.z() = start.z() - sinFloat(a) * player.speedForward - sinFloat(b) * player.speedSide;

    if (isFly) {
        if (keys.up) {
            end.y() += period * FLY_CLIMB_PER_US;
            player.speedVertical = 0.f;
        } else if (keys.down) {
            end.y() -= period * FLY_CLIMB_PER_US;
            player.speedVertical = 0.f;
        }
    }

    // The player has no width: only these two or three points meet the cubes.
    const Float3 way = end - start;
    const double wayX = way.x(), wayY = way.y(), wayZ = way.z();
    const int n = nbSubSteps(std::sqrt(wayX * wayX + wayY * wayY + wayZ * wayZ));
    const Float3 head(0.f, HEAD_HEIGHT, 0.f);
    Float3 out;
    Float3 from = start;
    // Each sub-step is tested as a whole frame's step was; the first one stopped ends the frame.
    for (int i = 1; i <= n; ++i) {
        const Float3 to = subStepEnd(start, way, end, i, n);
        if (!isFly && world.collide(from + head, to + head, out)) {
            model.position = from;
            model.isPlaying = false;
            model.currentFrame = 0;
            return;
        }
        if (world.collide(from, to, out)) {
            model.isPlaying = false;
            model.currentFrame = 0;
            bool canClimb = false;
            if (isFly) {
                const Float3 clearance(0.f, FLY_CLEARANCE, 0.f);
                const bool blocked20 = world.collide(from + clearance, to + clearance, out);
                const bool blocked10 = world.collide(from + head, to + head, out);
                canClimb = !blocked20 && !blocked10;
            }
            player.speedForward = 0.f;
            player.speedSide = 0.f;
            if (player.speedVertical > 0.f) player.speedVertical = 0.f;
            model.position = canClimb ? to + head + (to - from) : from;
            return;
        }
        from = to;
    }
    model.position = end;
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
    float forwardLimit = 0.f;  // below it a held key adds a step of speed; units per frame
    float acceleration = 0.f;  // units per frame per µs
    switch (mvtType) {
        case MVT_TYPE_WALK: forwardLimit = 0.2f, acceleration = 0.00005f; break;
        // The car's and the flyer's tiny thresholds are no slip: one step passes them, so a press gives
        // the whole speed at once (2 units a frame by car at 100 frames a second).
        case MVT_TYPE_CAR: forwardLimit = 0.0003f, acceleration = 0.0002f; break;
        case MVT_TYPE_FLY: forwardLimit = 0.0003f, acceleration = 0.00005f; break;
        // Deliberate: any other type ends here, and the report must show this condition text.
        default: ASSERT(mvtType == MVT_TYPE_WALK);
    }
    const MoveKeys keys = readMoveKeys();
    float period = static_cast<float>(periodDuration);
    if (period > MAX_PERIOD) period = MAX_PERIOD;

    turn(keys, period);
    if (mvtType == MVT_TYPE_WALK && keys.up && isOnGround) {
        speedVertical = period * JUMP_SPEED_PER_US;
        isOnGround = false;
        soundJump->play(false);
    }
    if (mvtType != MVT_TYPE_FLY) stepVertically(*this, world, period);
    accelerate(*this, keys, period, forwardLimit, acceleration);
    animate(*this, forwardLimit);
    stepHorizontally(*this, world, keys, period);
}

void Player::drawPlayer() {
    if (!(cameraDistance > 1.f)) return;
    applyCubeFaceState();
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
