/*
 * Drives Player through a real World built from a temporary game folder with one collidable red
 * cube type. makeWorld writes the zones, builds the World, takes its player and swaps its walk and
 * jump sounds for counting fakes. frame sets the global periodDuration in microseconds, then calls
 * movePlayer, so every expected value below follows from that period. With T the period capped at
 * 100000: one frame adds T·0.00005 to walking speed, T·0.000125 to a jump, T·0.00018 degrees of
 * turn and T·T·0.000003/10000 of fall, so 0.5, 1.25, 1.8 and 0.03 at 10000. Keys, the right mouse
 * button, the camera and periodDuration are globals shared by all tests, and TearDown puts them
 * back.
 */
#include "Animated3DModel.h"
#include "CaptureOutput.h"
#include "EngineConstants.h"
#include "GLManager.h"
#include "GLTestContext.h"
#include "KeyboardManager.h"
#include "Player.h"
#include "Scene3D.h"
#include "SoundManager.h"
#include "Sound_Abstract.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "World.h"

#include <GL/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Counts the starts; reports playing as the test says.
class FakeSound : public Sound_Abstract {
public:
    // Incremented by each play call, whatever its looping flag.
    int nbPlays = 0;
    // Returned by isPlaying. A test sets it to pretend a sound is still running.
    bool playing = false;
    void play(bool) override { ++nbPlays; }
    // The remaining overrides do nothing, so no audio is produced.
    void setFarPosition(unsigned char) override {}
    bool isPlaying() override { return playing; }
    void stop() override {}
    void setLooping(bool) override {}
    void setVolume(float) override {}
};

// The cube tops used below: the floor spans x and z in [0, 200] with its top at y = 0, all in
// one region so that every query finds it.
const Float3 FLOOR_CENTRE(100.f, -5.f, 100.f);
// With its centre at y -5 and height 10, the floor spans y -10 to 0.
const Float3 FLOOR_SIZE(200.f, 10.f, 200.f);

// Just above the top, closer than one frame's fall at T >= 3000 µs: the feet query hits.
const float ON_FLOOR = 1.f / 512.f;

// Copies centre and size into TestZone's plain arrays. Every zone here leaves the two trailing
// fields at 0.
TestZone zone(const Float3& centre, const Float3& size) {
    return TestZone{{centre.x(), centre.y(), centre.z()}, {size.x(), size.y(), size.z()}, 0, 0};
}

// A whole world with one collidable cube type and the given zones; the player's sounds are
// replaced by fakes. Keys, period and camera are put back after each test.
class PlayerTest : public testing::Test {
protected:
    // The camera yaw starts at 0, so forward is -z. The period is saved so TearDown can restore
    // the global.
    void SetUp() override {
        ensureGLContext();
        soundManager = testSoundManager();
        writeCubeTexture(".", "red.png", 200, 0, 0);
        savedPeriod = periodDuration;
        scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
    }
    // Output is captured while the world is deleted. Deleting a null world, after a test that
    // freed its own, does nothing. All keys and the right button are cleared so no held key
    // reaches the next test.
    void TearDown() override {
        CaptureStdout quiet;
        delete world;
        scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
        for (bool& key : keyboardManager->keys) key = false;
        mouseButtons[2] = false;
        periodDuration = savedPeriod;
    }
    // By default the world holds only the floor. The fake sounds are fixture members, so they
    // outlive the world that points at them until TearDown deletes it.
    void makeWorld(const std::vector<TestZone>& zones = {zone(FLOOR_CENTRE, FLOOR_SIZE)}) {
        writeGameFolder(".", worldFileBytes({"red.png"}, zones));
        CaptureStdout quiet;
        world = new World(nullptr, soundManager);
        player = world->player;
        player->soundWalk = &walk;
        player->soundJump = &jump;
    }
    // The period must be set before movePlayer, which reads it for every rate of this frame.
    void frame(int64_t period) {
        periodDuration = period;
        player->movePlayer(*world);
    }
    // The codes are plain characters such as 'e', or KEY_ constants, used directly as indices into
    // the key array. held = false releases them.
    static void hold(const std::vector<int>& codes, bool held = true) {
        for (int code : codes) keyboardManager->keys[code] = held;
    }
    static void releaseAll() {
        for (bool& key : keyboardManager->keys) key = false;
        mouseButtons[2] = false;
    }

    TempFolder folder;
    SoundManager* soundManager = nullptr;
    World* world = nullptr;
    Player* player = nullptr;
    FakeSound walk, jump;
    int64_t savedPeriod = 0;
};

using PlayerDeathTest = PlayerTest;

}  // namespace

TEST_F(PlayerTest, ConstructionState) {
    makeWorld();
    EXPECT_FALSE(player->isOnGround);
    EXPECT_EQ(player->cameraDistance, 30.f);
    EXPECT_EQ(player->mvtType, MVT_TYPE_WALK);
    EXPECT_EQ(player->speedForward + player->speedVertical + player->speedSide, 0.f);
    // Frames 0 to 2 serve walking and cars, frames 3 and 4 flying, as the idFrameMin and
    // idFrameMax checks below show.
    EXPECT_EQ(player->model->frames.size(), 5u);
    EXPECT_EQ(player->soundManager, soundManager);
    EXPECT_EQ(soundManager->sounds.count("sound/walk.wav"), 1u);
    EXPECT_EQ(soundManager->sounds.count("sound/jump.wav"), 1u);
}

// On the top face the fall of any frame enters the cube: the player stays where it is.
TEST_F(PlayerTest, StandingOnACubeAtAnyFramePeriod) {
    makeWorld();
    // The periods run from 1 µs to 300000, past the 100000 cap. With the feet exactly on the top
    // at y = 0, any fall would enter the cube, so the player stays put and its vertical speed is
    // zeroed.
    for (int64_t period : {1, 1000, 10000, 16667, 100000, 200000, 300000}) {
        player->model->position = Float3(100.f, 0.f, 100.f);
        player->isOnGround = false;
        player->speedVertical = 0.f;
        frame(period);
        EXPECT_EQ(player->model->position, Float3(100.f, 0.f, 100.f)) << period;
        EXPECT_EQ(player->speedVertical, 0.f) << period;
        EXPECT_TRUE(player->isOnGround) << period;
    }
}

// Only a landing or a head hit changes isOnGround: a walker that steps off an edge keeps it.
TEST_F(PlayerTest, FallsUnderGravityInTheAir) {
    makeWorld();
    // At y 50 no cube is near: one 10000 µs frame gives a fall speed of 0.03.
    player->model->position = Float3(100.f, 50.f, 100.f);
    player->isOnGround = true;
    frame(10000);
    EXPECT_FLOAT_EQ(player->speedVertical, -0.03f);
    // The new speed is applied in the same frame, so y drops by exactly that speed.
    EXPECT_EQ(player->model->position.y(), 50.f + player->speedVertical);
    EXPECT_TRUE(player->isOnGround);
    frame(10000);
    EXPECT_FLOAT_EQ(player->speedVertical, -0.06f);
}

TEST_F(PlayerTest, JumpOnceFromTheGround) {
    makeWorld();
    player->model->position = Float3(100.f, 0.f, 100.f);
    // A first frame on the top sets isOnGround, which the jump below needs.
    frame(10000);
    ASSERT_TRUE(player->isOnGround);

    hold({' '});
    frame(10000);
    EXPECT_EQ(player->speedVertical, 1.22f);  // 1.25 from the jump, less this frame's fall
    EXPECT_EQ(player->model->position, Float3(100.f, 1.22f, 100.f));
    EXPECT_FALSE(player->isOnGround);
    EXPECT_EQ(jump.nbPlays, 1);

    frame(10000);  // still held, in the air
    // 1.22 - 0.03 = 1.19. No second jump sound plays, because the player is no longer on the
    // ground.
    EXPECT_FLOAT_EQ(player->speedVertical, 1.19f);
    EXPECT_EQ(jump.nbPlays, 1);
}

TEST_F(PlayerTest, RightButtonJumpsOnlyOnFoot) {
    struct Case {
        int32_t type;
        bool jumps;
    };
    makeWorld();
    // The right button (index 2) jumps only a walker. The car's y stays at 0.
    for (const Case& c : {Case{MVT_TYPE_WALK, true}, Case{MVT_TYPE_CAR, false}}) {
        player->mvtType = c.type;
        player->model->position = Float3(100.f, 0.f, 100.f);
        player->speedVertical = 0.f;
        player->isOnGround = true;
        jump.nbPlays = 0;
        mouseButtons[2] = true;
        frame(10000);
        EXPECT_EQ(jump.nbPlays, c.jumps ? 1 : 0) << c.type;
        EXPECT_EQ(player->model->position.y(), c.jumps ? 1.22f : 0.f) << c.type;
    }
}

// The period is capped at 100000 µs: 18 degrees, a 12.5 jump and a 5-unit step at most.
TEST_F(PlayerTest, TurningAndLongFrames) {
    struct Case {
        std::vector<int> keys;
        int64_t period;
        float turn, jumpSpeed, forwardSpeed;
    };
    // Left turns positive and right negative. With both held, left wins. At 300000 µs every value
    // equals the 100000 case because of the cap.
    const Case cases[] = {
        {{KEY_LEFT}, 10000, 1.8f, 1.25f, 0.5f},
        {{KEY_RIGHT}, 10000, -1.8f, 1.25f, 0.5f},
        {{KEY_LEFT, KEY_RIGHT}, 10000, 1.8f, 1.25f, 0.5f},
        {{KEY_LEFT}, 100000, 18.f, 12.5f, 5.f},
        {{KEY_LEFT}, 300000, 18.f, 12.5f, 5.f},
    };
    makeWorld();
    for (const Case& c : cases) {
        scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
        player->model->position = Float3(100.f, 150.f, 100.f);
        player->speedForward = player->speedVertical = 0.f;
        player->isOnGround = true;
        hold(c.keys);
        hold({' ', 'e'});
        frame(c.period);
        releaseAll();
        // T is capped the same way the player caps the period.
        const float T = c.period > 100000 ? 100000.f : static_cast<float>(c.period);
        EXPECT_FLOAT_EQ(scene3D->camera.rotY(), c.turn) << c.period;
        // Adding back this frame's fall (0.03 at 10000, 3 at 100000) leaves only the speed the
        // jump gave.
        EXPECT_FLOAT_EQ(player->speedVertical + T * (T * 0.000003f) / 10000.f, c.jumpSpeed) << c.period;
        EXPECT_FLOAT_EQ(player->speedForward, c.forwardSpeed) << c.period;
    }
}

TEST_F(PlayerTest, WalkingForwardAtThreeMilliseconds) {
    struct Step {
        bool held;
        float speed;
        bool animated;
        int32_t framePeriod;  // when animated
    };
    // 0.15 per held frame until the threshold 0.2 is passed; 0.03 less per released frame.
    const Step steps[] = {{true, 0.15f, true, 333},  {true, 0.3f, true, 166},   {true, 0.3f, true, 166},
                          {false, 0.27f, true, 185}, {false, 0.24f, true, 208}, {false, 0.21f, true, 238},
                          {false, 0.18f, true, 277}, {false, 0.15f, true, 333}, {false, 0.12f, true, 416},
                          {false, 0.09f, false, 0},  {false, 0.06f, false, 0},  {false, 0.03f, false, 0},
                          {false, 0.f, false, 0}};
    makeWorld();
    // Resting ON_FLOOR keeps the feet query hitting the top, so isOnGround stays true in every
    // step.
    player->model->position = Float3(100.f, ON_FLOOR, 100.f);
    int i = 0;
    for (const Step& s : steps) {
        // At 3000 µs a held key adds 0.15, and a released one takes off 0.03. The speed never goes
        // above 0.3, because 0.3 already passes the threshold.
        hold({'e'}, s.held);
        frame(3000);
        EXPECT_NEAR(player->speedForward, s.speed, 1e-6f) << "frame " << i;
        EXPECT_TRUE(player->isOnGround) << "frame " << i;
        EXPECT_EQ(player->model->isPlaying, s.animated) << "frame " << i;
        if (s.animated) {
            // The frame period is 50 / speed, truncated: 50 / 0.27 = 185.2 gives 185, and 50 /
            // 0.12 = 416.7 gives 416. Animation stops once the speed falls to 0.09.
            EXPECT_EQ(player->model->framePeriod, s.framePeriod) << "frame " << i;
            EXPECT_FALSE(player->model->isForward);
        } else {
            EXPECT_EQ(player->model->currentFrame, 0);
        }
        ++i;
    }
    EXPECT_EQ(player->speedForward, 0.f);  // exactly 0 at the tenth released frame
    EXPECT_EQ(player->model->position.y(), ON_FLOOR);
    EXPECT_LT(player->model->position.z(), 100.f);  // camera yaw 0: forward is -z
}

namespace {

// FNV-1a over the bytes of a frame's outcome.
void hashBytes(uint64_t& hash, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // 1099511628211 is the 64-bit FNV prime. Each byte is xored in before multiplying, as FNV-1a
    // requires.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
}

}  // namespace

// Three hundred frames per movement type at ordinary periods (no frame moves more than half a
// cube), steering between a wall, a step and a ceiling. The hashes of every frame's position,
// speeds, ground flag and yaw were recorded from the single-step movement: splitting long frames
// must leave these frames bit for bit as they were.
TEST_F(PlayerTest, OrdinaryFramesMoveAsASingleStep) {
    // At frame firstFrame every key is released and the phase's keys are held until the next phase
    // starts.
    struct Phase {
        int firstFrame;
        std::vector<int> keys;
    };
    const Phase phases[] = {
        {0, {'e'}}, {40, {'e', KEY_LEFT}},   {60, {'e', 'f'}},       {100, {'e', ' '}}, {120, {'d'}},
        {135, {}},  {160, {'e', KEY_RIGHT}}, {200, {'e', 's', 'c'}}, {220, {'e', ' '}}, {240, {}},
    };
    // The periods cycle every five frames and are all at most 20000 µs, so no frame is split into
    // sub-steps.
    const int64_t periods[] = {20000, 10000, 16667, 3000, 7000};
    struct Run {
        int32_t type;
        uint64_t hash;
    };
    // One expected hash per movement type. A change to any hashed byte in any of the 300 frames
    // changes it.
    const Run runs[] = {{MVT_TYPE_WALK, 0x0e0cdbea40c70340ull},
                        {MVT_TYPE_CAR, 0xfbca65115dbb2ab8ull},
                        {MVT_TYPE_FLY, 0x35f8bbe1dc81a437ull}};
    // Besides the floor: a wall spanning x 0 to 200, y 0 to 10, z 40 to 50; a step spanning x 55
    // to 65, y 0 to 5, z 70 to 130; and a ceiling spanning x 110 to 150, y 14 to 24, z 90 to 130.
    makeWorld({zone(FLOOR_CENTRE, FLOOR_SIZE), zone(Float3(100.f, 5.f, 45.f), Float3(200.f, 10.f, 10.f)),
               zone(Float3(60.f, 2.5f, 100.f), Float3(10.f, 5.f, 60.f)),
               zone(Float3(130.f, 19.f, 110.f), Float3(40.f, 10.f, 40.f))});
    for (const Run& run : runs) {
        scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
        player->mvtType = run.type;
        player->model->position = Float3(100.f, ON_FLOOR, 100.f);
        player->speedForward = player->speedSide = player->speedVertical = 0.f;
        player->isOnGround = false;
        // 14695981039346656037 is the 64-bit FNV offset basis.
        uint64_t hash = 14695981039346656037ull;
        size_t phase = 0;
        for (int i = 0; i < 300; ++i) {
            // The index check stops the lookup once every phase has started.
            if (phase < sizeof phases / sizeof phases[0] && phases[phase].firstFrame == i) {
                releaseAll();
                hold(phases[phase].keys);
                ++phase;
            }
            frame(periods[i % 5]);
            const Float3 p = player->model->position;
            // Steps under half a cube: at most 4 units across, plus 1 up or down for a flyer.
            EXPECT_LE(std::hypot(player->speedForward, player->speedSide), 4.f) << "frame " << i;
            EXPECT_LE(std::fabs(player->speedVertical), 5.f) << "frame " << i;
            hashBytes(hash, &p, sizeof p);
            hashBytes(hash, &player->speedForward, sizeof player->speedForward);
            hashBytes(hash, &player->speedVertical, sizeof player->speedVertical);
            hashBytes(hash, &player->speedSide, sizeof player->speedSide);
            hashBytes(hash, &player->isOnGround, sizeof player->isOnGround);
            const float rotY = scene3D->camera.rotY();
            hashBytes(hash, &rotY, sizeof rotY);
        }
        // Released so the next movement type starts with no key held.
        releaseAll();
        EXPECT_EQ(hash, run.hash) << "type " << run.type;
    }
}

TEST_F(PlayerTest, ArrowsAndLettersInEitherCase) {
    struct Case {
        int key;
        float forward, side;
    };
    // Letters act in either case. 'x' is bound to nothing and leaves both speeds at 0. Starting at
    // y 150 keeps the player clear of the floor.
    const Case cases[] = {{KEY_UP, 0.5f, 0.f}, {'E', 0.5f, 0.f}, {KEY_DOWN, -0.5f, 0.f}, {'d', -0.5f, 0.f},
                          {'D', -0.5f, 0.f},   {'f', 0.f, 0.5f}, {'F', 0.f, 0.5f},       {'s', 0.f, -0.5f},
                          {'S', 0.f, -0.5f},   {'x', 0.f, 0.f}};
    makeWorld();
    for (const Case& c : cases) {
        player->model->position = Float3(100.f, 150.f, 100.f);
        player->speedForward = player->speedSide = 0.f;
        hold({c.key});
        frame(10000);
        releaseAll();
        EXPECT_FLOAT_EQ(player->speedForward, c.forward) << c.key;
        EXPECT_FLOAT_EQ(player->speedSide, c.side) << c.key;
    }
}

// Only F acts when both side keys are held; a held key at its bound holds the speed.
TEST_F(PlayerTest, SideSpeed) {
    struct Case {
        float before;
        bool f, s;
        float after;
    };
    // A held key adds 0.5 only while the speed has not passed 0.2 its way. From 0.3, F leaves 0.3,
    // while S gives 0.3 - 0.5 = -0.2. With neither key, 0.2 is taken off toward zero and stops at
    // 0: -0.15 gives 0, not 0.05.
    const Case cases[] = {
        {0.f, true, false, 0.5f},  {0.f, false, true, -0.5f},  {0.f, true, true, 0.5f},    {0.3f, true, true, 0.3f},
        {0.3f, true, false, 0.3f}, {0.3f, false, true, -0.2f}, {0.3f, false, false, 0.1f}, {-0.15f, false, false, 0.f},
    };
    makeWorld();
    for (const Case& c : cases) {
        player->model->position = Float3(100.f, 150.f, 100.f);
        player->speedSide = c.before;
        hold({'f'}, c.f);
        hold({'s'}, c.s);
        frame(10000);
        EXPECT_FLOAT_EQ(player->speedSide, c.after) << c.before << " f " << c.f << " s " << c.s;
    }
}

TEST_F(PlayerTest, CarAndFlyKeyRestrictions) {
    struct Case {
        int32_t type;
        std::vector<int> keys;
        float forwardBefore, sideBefore;
        float forward, side;
        float rise;  // change of y in the frame, in the air
    };
    // A car gets 2 per 10000 µs (four times a walker's) forward or back. Side keys do not touch
    // its side speed, which keeps 0.3. Space does not lift it, and it falls 0.03. A flyer never
    // goes backward: from 0.5 a back key leaves 0.4, from 0 it leaves 0. It does not fall. Space
    // lifts it 0.5, C lowers it 0.5, and space wins when both are held.
    const Case cases[] = {
        {MVT_TYPE_CAR, {KEY_UP}, 0.f, 0.f, 2.f, 0.f, -0.03f},  {MVT_TYPE_CAR, {'d'}, 0.f, 0.f, -2.f, 0.f, -0.03f},
        {MVT_TYPE_CAR, {'s'}, 0.f, 0.3f, 0.f, 0.3f, -0.03f},   {MVT_TYPE_CAR, {'f'}, 0.f, 0.3f, 0.f, 0.3f, -0.03f},
        {MVT_TYPE_CAR, {}, 0.f, 0.3f, 0.f, 0.3f, -0.03f},      {MVT_TYPE_CAR, {' '}, 0.f, 0.f, 0.f, 0.f, -0.03f},
        {MVT_TYPE_FLY, {KEY_DOWN}, 0.5f, 0.f, 0.4f, 0.f, 0.f}, {MVT_TYPE_FLY, {'d'}, 0.f, 0.f, 0.f, 0.f, 0.f},
        {MVT_TYPE_FLY, {'e'}, 0.f, 0.f, 0.5f, 0.f, 0.f},       {MVT_TYPE_FLY, {'f'}, 0.f, 0.f, 0.f, 0.5f, 0.f},
        {MVT_TYPE_FLY, {' '}, 0.f, 0.f, 0.f, 0.f, 0.5f},       {MVT_TYPE_FLY, {'c'}, 0.f, 0.f, 0.f, 0.f, -0.5f},
        {MVT_TYPE_FLY, {' ', 'c'}, 0.f, 0.f, 0.f, 0.f, 0.5f},
    };
    makeWorld();
    for (const Case& c : cases) {
        player->mvtType = c.type;
        player->model->position = Float3(100.f, 150.f, 100.f);
        player->speedForward = c.forwardBefore;
        player->speedSide = c.sideBefore;
        player->speedVertical = 0.f;
        player->isOnGround = true;
        jump.nbPlays = 0;
        hold(c.keys);
        frame(10000);
        releaseAll();
        const std::string label =
            "type " + std::to_string(c.type) + " key " + std::to_string(c.keys.empty() ? 0 : c.keys[0]);
        EXPECT_FLOAT_EQ(player->speedForward, c.forward) << label;
        EXPECT_FLOAT_EQ(player->speedSide, c.side) << label;
        // The rise is measured from the starting y of 150.
        EXPECT_NEAR(player->model->position.y() - 150.f, c.rise, 1e-5f) << label;
        EXPECT_EQ(jump.nbPlays, 0) << label;
        // A flyer plays frames 3 and 4. A walker or car in the air stops on frame 0 of 0 to 2.
        if (c.type == MVT_TYPE_FLY) {
            EXPECT_TRUE(player->isOnGround) << label;  // a flyer keeps what it had
            EXPECT_EQ(player->model->idFrameMin, 3);
            EXPECT_EQ(player->model->idFrameMax, 4);
            EXPECT_TRUE(player->model->isPlaying);
        } else {
            EXPECT_EQ(player->model->idFrameMin, 0);
            EXPECT_EQ(player->model->idFrameMax, 2);
            EXPECT_FALSE(player->model->isPlaying);
            EXPECT_EQ(player->model->currentFrame, 0);
        }
    }
}

TEST_F(PlayerTest, NoneTypeDoesNothing) {
    makeWorld();
    // MVT_TYPE_NONE ignores the held turn, walk and jump keys. Position, camera and speeds all
    // stay as set, with no gravity.
    player->mvtType = MVT_TYPE_NONE;
    player->model->position = Float3(100.f, 150.f, 100.f);
    player->speedForward = 0.25f;
    hold({KEY_LEFT, 'e', ' '});
    frame(10000);
    EXPECT_EQ(scene3D->camera.rotY(), 0.f);
    EXPECT_EQ(player->model->position, Float3(100.f, 150.f, 100.f));
    EXPECT_EQ(player->speedForward, 0.25f);
    EXPECT_EQ(player->speedVertical, 0.f);
}

// Camera yaw 90: forward is exactly -x, so the player at x = 95.25 with speed 0.5 aims at
// x = 94.75, inside a wall that spans x in [90, 95].
TEST_F(PlayerTest, WallsStopTheWalker) {
    struct Case {
        const char* name;
        float wallBottom, wallTop;
        bool jumping;
        bool speedsZeroed;
        bool moves;
    };
    // The wall spans x 90 to 95 and the player's body spans 10 units up from its feet. A wall at
    // the feet stops the move and zeroes both speeds, even during a jump. A wall at head height
    // only stops the move and leaves the speeds. A wall whose bottom at 12 is above the head lets
    // the player through.
    const Case cases[] = {
        {"low wall", 0.f, 5.f, false, true, false},
        {"low wall, jumping", 0.f, 5.f, true, true, false},
        {"wall at head height only", 5.f, 15.f, false, false, false},
        {"wall above the head", 12.f, 30.f, false, false, true},
    };
    for (const Case& c : cases) {
        const float height = c.wallTop - c.wallBottom;
        makeWorld({zone(FLOOR_CENTRE, FLOOR_SIZE),
                   zone(Float3(92.5f, c.wallBottom + height * 0.5f, 100.f), Float3(5.f, height, 200.f))});
        scene3D->camera.setRotY(90.f);
        player->model->position = Float3(95.25f, ON_FLOOR, 100.f);
        player->isOnGround = true;
        player->speedForward = 0.5f;
        player->speedSide = 0.f;
        hold({'e', 'f'});
        hold({' '}, c.jumping);
        frame(10000);
        releaseAll();
        // The side speed F gives in one 10000 µs frame, kept when the speeds are not zeroed.
        const float sideSpeed = 10000.f * 0.00005f;
        const float y = player->model->position.y();
        if (c.moves) {
            EXPECT_EQ(player->model->position.x(), 94.75f) << c.name;
        } else {
            EXPECT_EQ(player->model->position.x(), 95.25f) << c.name;
            EXPECT_EQ(player->model->position.z(), 100.f) << c.name;
            EXPECT_FALSE(player->model->isPlaying) << c.name;
            EXPECT_EQ(player->model->currentFrame, 0) << c.name;
        }
        // The jump still lifts the player 1.22 when the horizontal move is refused.
        EXPECT_EQ(y, c.jumping ? ON_FLOOR + 1.22f : ON_FLOOR) << c.name;
        EXPECT_EQ(player->speedForward, c.speedsZeroed ? 0.f : 0.5f) << c.name;
        EXPECT_EQ(player->speedSide, c.speedsZeroed ? 0.f : sideSpeed) << c.name;
        if (c.jumping) {
            EXPECT_EQ(player->speedVertical, 0.f) << c.name;  // was rising
        }
        // Each case builds its own world. Deleting it here and nulling the pointer leaves TearDown
        // nothing to free.
        CaptureStdout quiet;
        delete world;
        world = nullptr;
    }
}

// Blocked at the feet with free space at +10 and +20, a flyer climbs: 10 up and the step twice.
TEST_F(PlayerTest, FlyerClimbsAOneCubeStep) {
    struct Case {
        const char* name;
        std::vector<TestZone> obstacles;
        Float3 end;
    };
    const Float3 start(95.25f, ON_FLOOR, 100.f);
    const Float3 wallSize(5.f, 5.f, 200.f);
    // The step spans y 0 to 5: the flyer rises 10 and moves 0.5 twice, to x 94.25. A wall up to 12
    // blocks the +10 place. A second wall at y 20 to 25 blocks the +20 check. A wall from y 5 to
    // 15 leaves the feet free, so the flyer takes its ordinary 0.5 step.
    const Case cases[] = {
        {"step", {zone(Float3(92.5f, 2.5f, 100.f), wallSize)}, Float3(94.25f, ON_FLOOR + 10.f, 100.f)},
        {"blocked at +10", {zone(Float3(92.5f, 6.f, 100.f), Float3(5.f, 12.f, 200.f))}, start},
        {"blocked at +20",
         {zone(Float3(92.5f, 2.5f, 100.f), wallSize), zone(Float3(92.5f, 22.5f, 100.f), wallSize)},
         start},
        {"gap at the feet",
         {zone(Float3(92.5f, 10.f, 100.f), Float3(5.f, 10.f, 200.f))},
         Float3(94.75f, ON_FLOOR, 100.f)},
    };
    for (const Case& c : cases) {
        std::vector<TestZone> zones = c.obstacles;
        zones.push_back(zone(FLOOR_CENTRE, FLOOR_SIZE));
        makeWorld(zones);
        scene3D->camera.setRotY(90.f);
        player->mvtType = MVT_TYPE_FLY;
        player->model->position = start;
        player->speedForward = 0.5f;
        player->speedSide = 0.f;
        player->speedVertical = 0.7f;
        hold({'e'});
        frame(10000);
        releaseAll();
        EXPECT_EQ(player->model->position, c.end) << c.name;
        // Any climb or stop zeroes the forward and vertical speeds. An ordinary step keeps 0.5 and
        // 0.7.
        const bool blocked = c.end != Float3(94.75f, ON_FLOOR, 100.f);
        EXPECT_EQ(player->speedForward, blocked ? 0.f : 0.5f) << c.name;
        EXPECT_EQ(player->speedVertical, blocked ? 0.f : 0.7f) << c.name;
        CaptureStdout quiet;
        delete world;
        world = nullptr;
    }
}

// A ceiling at y = 12 stops the rise: the player keeps its place, its y through +10 and back.
TEST_F(PlayerTest, CeilingStopsAJump) {
    // The ceiling spans y 12 to 22 over x and z 90 to 110.
    makeWorld({zone(FLOOR_CENTRE, FLOOR_SIZE), zone(Float3(100.f, 17.f, 100.f), Float3(20.f, 10.f, 20.f))});
    player->model->position = Float3(100.f, 0.f, 100.f);
    frame(10000);
    hold({' '});
    frame(10000);
    EXPECT_EQ(jump.nbPlays, 1);
    EXPECT_EQ(player->model->position.y(), 1.22f);
    frame(10000);  // the head would reach 10 + 1.22 + 1.19: inside the ceiling
    EXPECT_EQ(player->model->position.y(), (1.22f + 10.f) - 10.f);
    EXPECT_EQ(player->speedVertical, 0.f);
    // Hitting the ceiling zeroes the rise but does not count as standing on anything.
    EXPECT_FALSE(player->isOnGround);
}

// A frame whose way is longer than half a cube is tested in sub-steps: a one-cube wall across
// x in [90, 100] stops the player at any frame period and speed, and a flyer climbs it from the
// sub-step that meets it (10 up and that sub-step twice). Without the wall the player goes the
// whole way, as one step would take it.
TEST_F(PlayerTest, LongStepsDoNotPassThroughAWall) {
    struct Case {
        const char* name;
        int32_t type;
        int64_t period;
        float speedBefore;  // set as a script would
        std::vector<int> keys;
        float step;        // the frame's way
        Float3 atTheWall;  // where the frame ends with the wall
    };
    const Float3 start(100.5f, ON_FLOOR, 100.f);
    // A car's way is T·0.0002 (11 at 55000, capped to 20 from 100000 on). A script's 30.1 loses
    // 0.1 at 10000 µs, leaving 30. Tested in sub-steps of 5, the first sub-step, from 100.5 to
    // 95.5, enters the wall spanning x 90 to 100. There the flyer rises 10 and takes that sub-step
    // twice, to 90.5.
    const Case cases[] = {
        {"car at 55 ms", MVT_TYPE_CAR, 55000, 0.f, {'e'}, 11.f, start},
        {"car at 70 ms", MVT_TYPE_CAR, 70000, 0.f, {'e'}, 14.f, start},
        {"car at 100 ms", MVT_TYPE_CAR, 100000, 0.f, {'e'}, 20.f, start},
        {"car at 200 ms", MVT_TYPE_CAR, 200000, 0.f, {'e'}, 20.f, start},
        {"walker at a script's speed", MVT_TYPE_WALK, 10000, 30.1f, {}, 30.f, start},
        {"flyer at a script's speed", MVT_TYPE_FLY, 10000, 30.1f, {}, 30.f, Float3(90.5f, ON_FLOOR + 10.f, 100.f)},
    };
    // The world is built once per wall setting, and all cases run in it.
    for (bool wall : {true, false}) {
        std::vector<TestZone> zones = {zone(FLOOR_CENTRE, FLOOR_SIZE)};
        if (wall) zones.push_back(zone(Float3(95.f, 5.f, 100.f), Float3(10.f, 10.f, 200.f)));
        makeWorld(zones);
        for (const Case& c : cases) {
            scene3D->camera.setRotY(90.f);  // forward is -x
            player->mvtType = c.type;
            player->model->position = start;
            player->isOnGround = true;
            player->speedForward = c.speedBefore;
            player->speedSide = player->speedVertical = 0.f;
            hold(c.keys);
            frame(c.period);
            releaseAll();
            const std::string name = std::string(c.name) + (wall ? ", wall" : ", no wall");
            // Without the wall every case goes its whole way and keeps that way as its speed. With
            // it, the speed is zeroed.
            EXPECT_EQ(player->model->position, wall ? c.atTheWall : Float3(100.5f - c.step, ON_FLOOR, 100.f)) << name;
            EXPECT_EQ(player->speedForward, wall ? 0.f : c.step) << name;
        }
        CaptureStdout quiet;
        delete world;
        world = nullptr;
    }
}

// Falling from 200 units at long frame periods, the fall passes 20 units a frame after seven
// frames: the one-cube floor still stops it, its top at most half a cube below the feet.
TEST_F(PlayerTest, LongFallsLandOnAOneCubeFloor) {
    makeWorld();
    // Each period is at or above the 100000 cap, so gravity adds 3 a frame. Forty frames are ample
    // to fall 200 units and settle.
    for (int64_t period : {100000, 150000, 200000}) {
        player->model->position = Float3(100.f, 200.f, 100.f);
        player->speedVertical = 0.f;
        player->isOnGround = false;
        // The lowest y seen in any frame shows that no frame sank below the top at 0.
        float lowest = 200.f;
        for (int i = 0; i < 40; ++i) {
            frame(period);
            lowest = std::min(lowest, player->model->position.y());
        }
        EXPECT_TRUE(player->isOnGround) << period;
        EXPECT_EQ(player->speedVertical, 0.f) << period;
        EXPECT_GE(lowest, 0.f) << period;
        EXPECT_LE(player->model->position.y(), 5.f) << period;
    }
}

TEST_F(PlayerTest, FootstepsOnlyOnTheGroundAndNotOverThemselves) {
    struct Case {
        bool onFloor;
        bool wasAnimated;
        bool soundPlaying;
        int plays;
    };
    // A footstep plays only on the ground, when the model was already animating and the last step
    // has stopped. In the air the animation stops.
    const Case cases[] = {
        {true, true, false, 1},
        {true, true, true, 0},
        {true, false, false, 0},
        {false, true, false, 0},
    };
    makeWorld();
    for (const Case& c : cases) {
        player->model->position = Float3(100.f, c.onFloor ? ON_FLOOR : 150.f, 100.f);
        player->speedForward = 0.5f;
        player->speedVertical = 0.f;
        player->isOnGround = c.onFloor;
        player->model->isPlaying = c.wasAnimated;
        walk.nbPlays = 0;
        walk.playing = c.soundPlaying;
        hold({'e'});
        frame(10000);
        releaseAll();
        EXPECT_EQ(walk.nbPlays, c.plays) << c.onFloor << c.wasAnimated << c.soundPlaying;
        EXPECT_EQ(player->model->isPlaying, c.onFloor);
        if (c.onFloor) {
            EXPECT_EQ(player->model->framePeriod, 100);  // 50 / 0.5
        }
    }
}

TEST_F(PlayerTest, NonFinitePositionsFindNoCube) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    makeWorld();
    // Each position has one NaN or infinite coordinate, and each movement type is tried with walk,
    // side and jump held.
    for (const Float3& p : {Float3(nan, 0.f, 100.f), Float3(100.f, nan, 100.f), Float3(inf, 0.f, 100.f),
                            Float3(100.f, -inf, 100.f), Float3(100.f, 0.f, inf)}) {
        for (int32_t type : {MVT_TYPE_WALK, MVT_TYPE_CAR, MVT_TYPE_FLY}) {
            player->mvtType = type;
            player->model->position = p;
            player->speedForward = player->speedSide = player->speedVertical = 0.f;
            player->isOnGround = false;
            hold({'e', 'f', ' '});
            for (int i = 0; i < 3; ++i) frame(10000);
            releaseAll();
            // No cube is found, the speeds stay finite, and the position stays non-finite instead
            // of being set to a found place.
            EXPECT_FALSE(player->isOnGround) << type;
            EXPECT_TRUE(std::isfinite(player->speedForward) && std::isfinite(player->speedSide) &&
                        std::isfinite(player->speedVertical))
                << type;
            const Float3& q = player->model->position;
            EXPECT_FALSE(std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z())) << type;
        }
    }
}

TEST_F(PlayerDeathTest, UnknownMovementTypeStops) {
    makeWorld();
    // Types 4 and -1 are outside the known ones. EXPECT_EXIT runs the frame in a child process,
    // which must print "ERROR : " with the failed check and exit with code 1.
    for (int32_t type : {4, -1}) {
        player->mvtType = type;
        EXPECT_EXIT(frame(10000), testing::ExitedWithCode(1),
                    testing::AllOf(testing::HasSubstr("ERROR : "), testing::HasSubstr("mvtType == MVT_TYPE_WALK")));
    }
}

TEST_F(PlayerTest, MouseWheel) {
    struct Case {
        float before;
        int button, state;
        float after;
    };
    // A press of button 3 brings the camera 5 closer, but not below 0 (3 gives 0), and leaves a
    // negative distance alone. Button 4 moves it 5 away, up to 90 (88 gives 90), and leaves 95
    // alone. Releases and button 0 change nothing.
    const Case cases[] = {
        {30.f, 3, MOUSE_PRESSED, 25.f}, {3.f, 3, MOUSE_PRESSED, 0.f},    {0.f, 3, MOUSE_PRESSED, 0.f},
        {-3.f, 3, MOUSE_PRESSED, -3.f}, {30.f, 4, MOUSE_PRESSED, 35.f},  {88.f, 4, MOUSE_PRESSED, 90.f},
        {95.f, 4, MOUSE_PRESSED, 95.f}, {30.f, 3, MOUSE_RELEASED, 30.f}, {30.f, 4, MOUSE_RELEASED, 30.f},
        {30.f, 0, MOUSE_PRESSED, 30.f},
    };
    makeWorld();
    for (const Case& c : cases) {
        player->cameraDistance = c.before;
        player->handlePlayerMouse(MouseEvent{10, 10, c.button, c.state});
        EXPECT_EQ(player->cameraDistance, c.after) << c.before << " button " << c.button << " state " << c.state;
    }
    EXPECT_EQ(scene3D->camera.rotY(), 0.f);  // wheel and button events do not turn the camera
    EXPECT_EQ(scene3D->camera.rotX(), 0.f);
}

TEST_F(PlayerTest, MouseLookTurnsHalfADegreePerPixel) {
    struct Case {
        int dx, dy;  // from the window centre
        int state;
        float rotX, rotY;  // starting from 0, 0
    };
    // Each pixel turns half a degree, with x driving rotY negatively and y driving rotX
    // negatively: 10, -4 gives -5, 2. rotX is held within ±90: -300 pixels would make 150 and
    // gives 90.
    const Case cases[] = {
        {10, -4, MOUSE_MOVED, 2.f, -5.f},  {-3, 7, MOUSE_DRAGGED, -3.5f, 1.5f}, {0, 0, MOUSE_MOVED, 0.f, 0.f},
        {0, -300, MOUSE_MOVED, 90.f, 0.f}, {5, 190, MOUSE_MOVED, -90.f, -2.5f},
    };
    makeWorld();
    // The window centre. Events there turn nothing.
    const Int2 centre = screenSize * 0.5f;
    for (const Case& c : cases) {
        scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
        player->handlePlayerMouse(MouseEvent{centre.x() + c.dx, centre.y() + c.dy, -1, c.state});
        EXPECT_EQ(scene3D->camera.rotX(), c.rotX) << c.dx << "," << c.dy;
        EXPECT_EQ(scene3D->camera.rotY(), c.rotY) << c.dx << "," << c.dy;
    }
}

// The warp back to the centre comes back as a motion event there: it must turn nothing.
TEST_F(PlayerTest, PointerWarpDoesNotDrift) {
    makeWorld();
    const Int2 centre = screenSize * 0.5f;
    // 20 pixels right and 10 down give rotY -10 and rotX -5.
    player->handlePlayerMouse(MouseEvent{centre.x() + 20, centre.y() + 10, -1, MOUSE_MOVED});
    const float rotX = scene3D->camera.rotX(), rotY = scene3D->camera.rotY();
    ASSERT_EQ(rotX, -5.f);
    ASSERT_EQ(rotY, -10.f);
    // Whether the event reaches this window depends on the windows above it on the display.
    for (int i = 0; i < 10; ++i) {
        // loopEvent fills mouseEvents with the window's pending events. Any motion among them must
        // sit at the centre and so turn nothing.
        loopEvent();
        for (const MouseEvent& event : mouseEvents) {
            if (event.state == MOUSE_MOVED || event.state == MOUSE_DRAGGED) {
                EXPECT_EQ(event.x, centre.x());
                EXPECT_EQ(event.y, centre.y());
            }
            player->handlePlayerMouse(event);
        }
    }
    EXPECT_EQ(scene3D->camera.rotX(), rotX);
    EXPECT_EQ(scene3D->camera.rotY(), rotY);
}

TEST_F(PlayerTest, DrawnOnlyBeyondOneUnit) {
    struct Case {
        float distance;
        bool drawn;
    };
    makeWorld();
    // A camera distance of exactly 1 draws nothing. 1.01 draws.
    for (const Case& c : {Case{1.f, false}, Case{1.01f, true}}) {
        player->cameraDistance = c.distance;
        player->model->nextFrameTime = -1;  // due whatever the clock says
        player->model->currentFrame = 0;
        player->model->isPlaying = true;
        // Culling is switched off first, so finding it on afterwards shows that drawing ran.
        glDisable(GL_CULL_FACE);
        GLint depthBefore = 0, depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        player->drawPlayer();
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        // Drawing leaves the modelview stack at its depth.
        EXPECT_EQ(depthAfter, depthBefore);
        // Drawing steps the animation once, downward from frame 0 to the last one.
        EXPECT_EQ(player->model->currentFrame != 0, c.drawn) << c.distance;
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.drawn) << c.distance;
        if (c.drawn) {
            GLint modes[2];
            glGetIntegerv(GL_POLYGON_MODE, modes);
            // Drawing leaves front faces filled and back faces as lines.
            EXPECT_EQ(modes[0], GL_FILL);
            EXPECT_EQ(modes[1], GL_LINE);
        }
    }
    // Filled polygons are restored so later tests draw as usual.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

TEST_F(PlayerTest, SaveAndLoadTheRecord) {
    makeWorld();
    player->model->position = Float3(1.5f, -2.25f, 300.f);
    scene3D->camera.setRotY(30.f);
    scene3D->camera.setRotX(-20.f);
    player->mvtType = MVT_TYPE_FLY;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    player->savePlayerState(file);
    // The record is 24 bytes in little-endian order: the three position floats, rotY, rotX and the
    // movement type as 32 bits. 1.5 is stored as 00 00 C0 3F, and type 2 ends it.
    ASSERT_EQ(std::ftell(file), 24);
    std::rewind(file);
    unsigned char bytes[24];
    ASSERT_EQ(std::fread(bytes, 1, 24, file), 24u);
    const unsigned char expected[24] = {0, 0, 0xC0, 0x3F, 0, 0, 0x10, 0xC0, 0, 0, 0x96, 0x43,
                                        0, 0, 0xF0, 0x41, 0, 0, 0xA0, 0xC1, 2, 0, 0,    0};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;

    player->model->position = Float3(0.f, 0.f, 0.f);
    scene3D->camera.setRotation(Float3(5.f, 6.f, 0.f));
    player->mvtType = MVT_TYPE_WALK;
    // Speeds and the ground flag are set away from their saved state. The checks below show
    // loading leaves them untouched.
    player->speedForward = 0.3f;
    player->speedSide = -0.1f;
    player->speedVertical = 0.7f;
    player->isOnGround = true;
    std::rewind(file);
    player->loadPlayerState(file);
    std::fclose(file);
    EXPECT_EQ(player->model->position, Float3(1.5f, -2.25f, 300.f));
    EXPECT_EQ(scene3D->camera.rotY(), 30.f);
    EXPECT_EQ(scene3D->camera.rotX(), -20.f);
    EXPECT_EQ(player->mvtType, MVT_TYPE_FLY);
    EXPECT_EQ(player->speedForward, 0.3f);
    EXPECT_EQ(player->speedSide, -0.1f);
    EXPECT_EQ(player->speedVertical, 0.7f);
    EXPECT_TRUE(player->isOnGround);
}

// A record cut short loads the whole fields it holds and leaves the rest as it was.
TEST_F(PlayerTest, ShortRecordKeepsWhatItLacks) {
    struct Case {
        size_t length;
        bool position, rotY, rotX, type;
    };
    // Each field loads only when all its bytes are present. Position needs 12 bytes, rotY 16, rotX
    // 20 and the type 24, so 10 bytes load nothing and 23 load all but the type.
    const Case cases[] = {
        {0, false, false, false, false}, {10, false, false, false, false}, {12, true, false, false, false},
        {18, true, true, false, false},  {20, true, true, true, false},    {23, true, true, true, false},
    };
    makeWorld();
    player->model->position = Float3(1.5f, -2.25f, 300.f);
    scene3D->camera.setRotY(30.f);
    scene3D->camera.setRotX(-20.f);
    player->mvtType = MVT_TYPE_CAR;
    FILE* full = std::tmpfile();
    ASSERT_NE(full, nullptr);
    player->savePlayerState(full);
    std::rewind(full);
    unsigned char record[24];
    ASSERT_EQ(std::fread(record, 1, 24, full), 24u);
    std::fclose(full);

    for (const Case& c : cases) {
        player->model->position = Float3(7.f, 8.f, 9.f);
        scene3D->camera.setRotation(Float3(5.f, 6.f, 0.f));
        player->mvtType = MVT_TYPE_WALK;
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // The saved record is cut to the case's length, so the load meets the end of the file
        // early.
        std::fwrite(record, 1, c.length, file);
        std::rewind(file);
        player->loadPlayerState(file);
        std::fclose(file);
        EXPECT_EQ(player->model->position, c.position ? Float3(1.5f, -2.25f, 300.f) : Float3(7.f, 8.f, 9.f))
            << c.length;
        EXPECT_EQ(scene3D->camera.rotY(), c.rotY ? 30.f : 6.f) << c.length;
        EXPECT_EQ(scene3D->camera.rotX(), c.rotX ? -20.f : 5.f) << c.length;
        EXPECT_EQ(player->mvtType, c.type ? MVT_TYPE_CAR : MVT_TYPE_WALK) << c.length;
    }
}
