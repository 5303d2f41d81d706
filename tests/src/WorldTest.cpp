/*
 * Builds a World from a game folder written to a temporary directory, with two cube types and
 * optional zones, then drives it through manage, draw, draw2D and its queries. The tests check the
 * shared scene3D state, the keyboard's effect on the view distance, where the sun and water go,
 * collisions, and pixels read back from the screen. SetUp writes the textures and each test calls
 * makeWorld with its zones. World and the globals it touches are shared across the process, so
 * TearDown deletes the world and resets the camera rotation, the keys and the full-screen sprite
 * flag; tests that change periodDuration restore it themselves.
 */
#include "Animated3DModel.h"
#include "CaptureOutput.h"
#include "CubeType.h"
#include "GLManager.h"
#include "GLTestContext.h"
#include "IndexedWorld.h"
#include "KeyboardManager.h"
#include "Player.h"
#include "Region.h"
#include "Scene2D.h"
#include "Scene3D.h"
#include "ScriptState.h"
#include "Sky.h"
#include "SoundManager.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "Water.h"
#include "World.h"
#include "WorldIndexator.h"

#include <GL/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A game folder with a red cube type 0 and a blue one 1 (both collidable in the file), and a
// world built from the given zones.
class WorldTest : public testing::Test {
protected:
    // Only the textures are written here; the world is built later by makeWorld so that each test
    // can choose its zones.
    void SetUp() override {
        ensureGLContext();
        soundManager = testSoundManager();
        // A fresh scene's far plane: earlier tests of the process may have moved it.
        scene3D->farPlane = 10000.f;
        writeCubeTexture(".", "red.png", 200, 0, 0);
        writeCubeTexture(".", "blue.png", 0, 0, 200);
    }
    // delete on a null world does nothing, so tests that never call makeWorld still tear down. The
    // resets undo what tests leave in global singletons that later tests in the same process read.
    void TearDown() override {
        CaptureStdout quiet;
        delete world;
        scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
        keyboardManager->keys['i'] = keyboardManager->keys['k'] = keyboardManager->keys['K'] = false;
        isFullScreenSpriteDrawn = false;
    }
    // The console of the construction is kept so Construction can match the loading lines;
    // TearDown deletes the one world made here.
    void makeWorld(const std::vector<TestZone>& zones = {}) {
        writeGameFolder(".", worldFileBytes({"red.png", "blue.png"}, zones));
        CaptureStdout out;
        world = new World(nullptr, soundManager);
        constructionOutput = out.take();
    }
    // Pixel of the back buffer, y counted from the top as on screen.
    static void pixel(int x, int y, int rgb[3]) {
        unsigned char p[4];
        // OpenGL counts rows from the bottom, so screen row y is read from row screenSize.y() - 1
        // - y; the alpha byte is read and dropped.
        glReadPixels(x, screenSize.y() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        for (int i = 0; i < 3; ++i) rgb[i] = p[i];
    }
    // The first three components of light 0's position, as set by manage.
    static Float3 sun() {
        return Float3(scene3D->lightPosition[0][0], scene3D->lightPosition[0][1], scene3D->lightPosition[0][2]);
    }
    TempFolder folder;
    SoundManager* soundManager = nullptr;
    World* world = nullptr;
    std::string constructionOutput;
};

}  // namespace

TEST_F(WorldTest, Construction) {
    makeWorld();
    EXPECT_EQ(scene3D->fov, 90.f);
    EXPECT_TRUE(scene3D->lighting);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(world->viewDistance, 1500.f);
    // Each channel is at most 255, so the sum is 4 x 255 only when all four are 255: the fog
    // starts white and opaque.
    EXPECT_EQ(world->worldFogColor.r + world->worldFogColor.g + world->worldFogColor.b + world->worldFogColor.a,
              4 * 255);
    EXPECT_EQ(world->sky->size, Float3(9999.f, 9999.f, 9999.f));
    EXPECT_FALSE(world->editorMode);
    // The .* parts let any other loading output sit between the checked lines.
    EXPECT_THAT(constructionOutput, testing::MatchesRegex("==== Loading world from file 'world.dat'\n"
                                                          ".*==== Loading world done\n"
                                                          ".*==== Loading player\n.*==== Player loaded\n.*"));
}

TEST_F(WorldTest, SunFollowsThePlayerOrTheCursor) {
    makeWorld();
    world->player->model->position = Float3(0.f, -20.f, 0.f);
    world->manage(nullptr);
    // With the player at x = 0 the sun stands at (-3000, 10000, -3000); moving the player 1 unit
    // along x moves the sun 1 unit.
    EXPECT_EQ(sun(), Float3(-3000.f, 10000.f, -3000.f));
    EXPECT_EQ(scene3D->lightDistance[0], -1.f);
    EXPECT_TRUE(scene3D->lightEnabled[0]);
    EXPECT_EQ(scene3D->farPlane, 3000.f);
    world->player->model->position = Float3(1.f, -20.f, 0.f);
    world->manage(nullptr);
    EXPECT_EQ(sun(), Float3(-2999.f, 10000.f, -3000.f));

    world->editorMode = true;
    world->editor.cursor = Int3(0, 0, 0);
    world->manage(nullptr);
    EXPECT_EQ(sun(), Float3(-3000.f, 10000.f, -3000.f));
    world->editor.cursor = Int3(1, 0, 0);
    world->manage(nullptr);
    // The cursor counts cubes of 10 units, so one cube along x moves the sun from -3000 to -2990.
    EXPECT_EQ(sun(), Float3(-2990.f, 10000.f, -3000.f));
}

TEST_F(WorldTest, ViewDistanceKeysOnlyInPlayModeAndLowerCase) {
    makeWorld();
    const int64_t savedPeriod = periodDuration;
    periodDuration = 20000;
    struct Case {
        int key;
        bool editor;
        float expected;
    };
    // With periodDuration 20000 one manage step changes the distance by 20: i gives 1520, k gives
    // 1480. Upper-case K, and i in editor mode, leave 1500.
    const Case cases[] = {{'i', false, 1520.f}, {'k', false, 1480.f}, {'K', false, 1500.f}, {'i', true, 1500.f}};
    for (const Case& c : cases) {
        world->viewDistance = 1500.f;
        world->editorMode = c.editor;
        keyboardManager->keys[c.key] = true;
        world->manage(nullptr);
        keyboardManager->keys[c.key] = false;
        EXPECT_EQ(world->viewDistance, c.expected) << static_cast<char>(c.key) << " editor " << c.editor;
    }
    periodDuration = savedPeriod;
}

// K holds the view distance at a small positive floor: below it the water had no size and a
// NaN centre, and at 0 the far plane was not in front of the camera.
TEST_F(WorldTest, ViewDistanceKeepsAFloor) {
    makeWorld();
    const int64_t savedPeriod = periodDuration;
    periodDuration = 200000;
    struct Case {
        float before, after;
    };
    // periodDuration 200000 makes each step 200: 250 gives 50 and 210 gives 10. From 150 the
    // result would be -50, and from 10 it would be -190; both are held at the floor.
    const Case cases[] = {{250.f, 50.f}, {210.f, 10.f}, {150.f, MIN_VIEW_DISTANCE}, {10.f, MIN_VIEW_DISTANCE}};
    for (const Case& c : cases) {
        world->viewDistance = c.before;
        keyboardManager->keys['k'] = true;
        world->manage(nullptr);
        keyboardManager->keys['k'] = false;
        EXPECT_EQ(world->viewDistance, c.after) << c.before;
    }
    EXPECT_EQ(MIN_VIEW_DISTANCE, 10.f);
    // Drawing at the floor must still give a far plane in front of the camera and water with a
    // real size and position.
    CaptureStdout quiet;
    world->placeWorldCamera();
    world->draw();
    EXPECT_GT(scene3D->farPlane, 0.f);
    EXPECT_GT(world->indexedWorld.water->size, 0.f);
    EXPECT_FALSE(std::isnan(world->indexedWorld.water->position.x()));
    periodDuration = savedPeriod;
}

TEST_F(WorldTest, CollideAndSegmentQueries) {
    makeWorld({{{5.f, 5.f, 5.f}, {10.f, 10.f, 10.f}, 0, 0}, {{45.f, 5.f, 5.f}, {10.f, 10.f, 10.f}, 1, 0}});
    (*cubeTypeManager)[1]->isCollidable = false;
    const Float3 from(-20.f, 5.f, 5.f);
    struct Case {
        Float3 to;
        bool hit;
    };
    // The red zone is collidable and is hit. The blue zone's type was made non-collidable, so it
    // is passed through, and a point past both zones misses.
    const Case cases[] = {
        {Float3(5.f, 5.f, 5.f), true}, {Float3(45.f, 5.f, 5.f), false}, {Float3(100.f, 5.f, 5.f), false}};
    for (const Case& c : cases) {
        // The sentinel shows that out is set to from on a hit and left untouched on a miss.
        Float3 out(7.f, 7.f, 7.f);
        EXPECT_EQ(world->collide(from, c.to, out), c.hit);
        EXPECT_EQ(out, c.hit ? from : Float3(7.f, 7.f, 7.f));
        EXPECT_EQ(world->containsPoint(c.to), c.hit);
    }
    // The segment query walks from b toward a.
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    Float3 hit;
    EXPECT_TRUE(world->intersectSegment(Float3(20.f, 5.f, 5.f), Float3(-20.5f, 5.f, 5.f), hit));
    EXPECT_EQ(hit, Float3(0.5f, 5.f, 5.f));  // -20.5 + 21: the first point of the walk inside
}

// The camera at (700.5, -700) puts the water at (600, -600), a multiple of its 600 repeat. A draw
// range of 3000 gives a size of 6000.
TEST_F(WorldTest, WaterFollowsTheCameraWithATide) {
    makeWorld();
    scene3D->camera.position() = Float3(700.5f, 0.f, -700.f);
    scene3D->begin3D();
    world->indexedWorld.drawWater(2.f * world->viewDistance);
    const Water* water = world->indexedWorld.water;
    EXPECT_EQ(water->position.x(), 600.f);
    EXPECT_EQ(water->position.z(), -600.f);
    EXPECT_EQ(water->size, 6000.f);
    EXPECT_EQ(water->repeat, 600.f);
    // Sampled tide: the level falls from -1 to -3 over 2000 and is back at -1 by 4000.
    const std::pair<int, float> tide[] = {{0, -1.f}, {1000, -2.f}, {2000, -3.f}, {3000, -2.f}, {4000, -1.f}};
    for (const auto& t : tide) EXPECT_FLOAT_EQ(waterLevelAt(t.first), t.second) << t.first;
}

TEST_F(WorldTest, UnderwaterTint) {
    makeWorld();
    Water* water = world->indexedWorld.water;
    struct Case {
        float cameraY;
        bool enabled;
        bool tinted;
    };
    // Only a camera below the -2 water level with water enabled tints the screen; a camera exactly
    // at the level, or disabled water, leaves it black.
    const Case cases[] = {{-2.5f, true, true}, {-2.f, true, false}, {-2.5f, false, false}};
    for (const Case& c : cases) {
        clearScreen(BLACK);
        scene2D->begin2D();
        water->position.y() = -2.f;
        scene3D->camera.position() = Float3(0.f, c.cameraY, 0.f);
        world->indexedWorld.isWaterEnabled = c.enabled;
        world->draw2D(0);
        int rgb[3];
        pixel(400, 300, rgb);
        if (c.tinted) {
            EXPECT_NEAR(rgb[1], 52, 3);
            EXPECT_NEAR(rgb[2], 128, 3);
        } else {
            EXPECT_EQ(rgb[1] + rgb[2], 0) << c.cameraY << " " << c.enabled;
        }
    }
}

TEST_F(WorldTest, FullScreenSpriteStopsThePlayerAndThe3DPass) {
    makeWorld();
    isFullScreenSpriteDrawn = true;
    // draw2D reads the global flag and records it in isFullScreenSpriteShown, which manage and
    // draw then consult.
    world->draw2D(0);
    EXPECT_TRUE(world->isFullScreenSpriteShown);

    const int64_t savedPeriod = periodDuration;
    periodDuration = 20000;
    keyboardManager->keys['i'] = true;
    // While the sprite is shown, the held i key does not change the view distance.
    world->manage(nullptr);
    EXPECT_EQ(world->viewDistance, 1500.f);

    glEnable(GL_FOG);
    clearScreen(BLACK);
    // The 3D pass is skipped and fog is switched off, so the screen stays black.
    world->draw();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    int rgb[3];
    pixel(400, 300, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);

    isFullScreenSpriteDrawn = false;
    world->draw2D(0);
    EXPECT_FALSE(world->isFullScreenSpriteShown);
    // i is still held from above, so once the sprite is gone one step gives 1520; TearDown
    // releases the key.
    world->manage(nullptr);
    EXPECT_EQ(world->viewDistance, 1520.f);
    periodDuration = savedPeriod;
}

// The 3D pass as a script draws it: a red wall ahead, shadowed on its left half, water below.
TEST_F(WorldTest, DrawsCubesShadowsAndWater) {
    TestZone wall{{0.f, 20.f, -50.f}, {100.f, 40.f, 10.f}, 0, 0};
    makeWorld({wall});
    Region* region = worldIndexator->regionAt(Float3(0.f, 20.f, -50.f));
    ASSERT_NE(region, nullptr);
    // Shadow triangles are relative to the zone's centre: z = 5 is the front face of the 10-deep
    // wall, and x from -50 to 0 covers the left half of its 100 width.
    std::vector<Float3>& front = region->zones[0].shadowTriangles[5];
    front = {Float3(-50.f, -20.f, 5.f), Float3(0.f, -20.f, 5.f), Float3(0.f, 20.f, 5.f),
             Float3(-50.f, -20.f, 5.f), Float3(0.f, 20.f, 5.f),  Float3(-50.f, 20.f, 5.f)};

    // One manage step places the sun and the far plane before drawing.
    world->manage(nullptr);
    // The water is one quad whose corners lie far in the fog; Mesa fogs per vertex, so the plane
    // takes the fog colour: a blue fog shows it against the black background.
    world->worldFogColor = Color(0, 0, 255, 255);
    clearScreen(BLACK);
    scene3D->camera.position() = Float3(0.f, 20.f, 60.f);
    scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
    scene3D->begin3D();
    {
        CaptureStdout quiet;
        world->draw();
    }
    int lit[3], shadowed[3], water[3];
    // Right of centre falls on the lit half, left of centre on the shadowed half, which should be
    // about half as red, and the bottom row shows the fogged water.
    pixel(500, 300, lit);
    pixel(300, 300, shadowed);
    pixel(400, 590, water);
    EXPECT_GT(lit[0], 150);
    EXPECT_LT(lit[1] + lit[2], 20);
    EXPECT_NEAR(shadowed[0], lit[0] / 2, 15);
    EXPECT_GT(water[2], 80);
    EXPECT_LT(water[0], 40);
}
