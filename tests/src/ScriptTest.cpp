/*
 * Tests the script host together with a world. The coverage spans number conversion, print, global
 * variables, player and camera calls, keys, the lifecycle of custom object types, handle and
 * argument checks, error reports, animation speed, centred text, and the GL state left after
 * drawing objects. makeWorld writes the game folder with the given objects, then builds a Font and
 * a World and makes the world current. run does that and then constructs the ScriptHost, which
 * runs the top level, and strips the loading line. update performs one world->manage pass, as a
 * frame does; its captured prints show the order of load, manage, draw and unload calls. TearDown
 * clears the process-wide pointers and tables that tests change, so each test starts from none.
 */
#include "Animated3DModel.h"
#include "CaptureOutput.h"
#include "CustomObject.h"
#include "Font.h"
#include "GLManager.h"
#include "Image.h"
#include "Scene2D.h"
#include "GLTestContext.h"
#include "KeyboardManager.h"
#include "LuaFuncs.h"
#include "Player.h"
#include "Scene3D.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "SoundManager.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "Region.h"
#include "RegionDrawing.h"
#include "VBO.h"
#include "World.h"
#include "WorldIndexator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>

#include <GL/gl.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace {

const char* const ENTRY_FUNCTIONS =
    "function lua_onInitGame() end\n"
    "function lua_onUninitGame() end\n";

// A world and a script host on a script made of the entry functions and the given text, whose
// top level runs when the host is made. What the script prints is kept.
class ScriptTest : public testing::Test {
protected:
    // The sound manager comes from the shared test helper and is reused by every host made here.
    void SetUp() override {
        ensureGLContext();
        soundManager_ = testSoundManager();
    }
    // Deleting the host or world may run unload functions that print, so the output is swallowed.
    // The world is deleted before the font it was built with.
    void TearDown() override {
        CaptureStdout quiet;
        delete host;
        delete world;
        delete font_;
        currentWorld = nullptr;
        currentScript = nullptr;
        currentObject = nullptr;
        // These tables live beyond any host; left filled, one test's object types and variables
        // would leak into the next.
        customObjectIsUsed.clear();
        globalVars.clear();
        keyboardManager->keys['a'] = keyboardManager->keys['A'] = false;
    }
    // The world must exist before a host is made, because a top level that calls player or camera
    // functions reaches it through currentWorld.
    void makeWorld(const std::string& script, const std::vector<TestObject>& objects = {}) {
        writeGameFolder(".", worldFileBytes({}, {}, objects), ENTRY_FUNCTIONS + script);
        CaptureStdout quiet;
        font_ = new Font();
        world = new World(font_, soundManager_);
        currentWorld = world;
    }
    // Runs the script's top level; returns what it printed after the loading line.
    std::string run(const std::string& script, const std::vector<TestObject>& objects = {}) {
        makeWorld(script, objects);
        CaptureStdout out;
        host = new ScriptHost(soundManager_, font_);
        std::string text = out.take();
        const std::string loading = "Loading script 'world.lua' ... ";
        // rfind with position 0 only matches at the start, so this checks that the output begins
        // with the loading line.
        EXPECT_EQ(text.rfind(loading, 0), 0u) << text;
        text.erase(0, loading.size());
        return text;
    }
    // One world update, as the engine makes it every frame.
    std::string update() {
        CaptureStdout out;
        world->manage(host);
        return out.take();
    }
    SoundManager* soundManager_ = nullptr;
    Font* font_ = nullptr;
    World* world = nullptr;
    ScriptHost* host = nullptr;
    TempFolder folder;
};

using ScriptDeathTest = ScriptTest;

}  // namespace

// Rounding goes half to even: 2.5 → 2, 3.5 → 4, -0.5 → 0, 255.5 → 256, 2147483646.5 → 2147483646.
// Truncation goes toward zero: -2.9 → -2. Both saturate at the int32 limits, so 1e12 and infinity
// give INT32_MAX. NaN gives 0.
TEST(ScriptNumbers, RoundedAndTruncatedIntegers) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        double v;
        int32_t rounded, truncated;
    };
    const Case cases[] = {
        {2.5, 2, 2},
        {3.5, 4, 3},
        {-0.5, 0, 0},
        {255.5, 256, 255},
        {-2.9, -3, -2},
        {2.9, 3, 2},
        {1e12, INT32_MAX, INT32_MAX},
        {-1e12, INT32_MIN, INT32_MIN},
        {inf, INT32_MAX, INT32_MAX},
        {nan, 0, 0},
        {2147483646.5, 2147483646, 2147483646},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundedInteger(c.v), c.rounded) << c.v;
        EXPECT_EQ(truncatedInteger(c.v), c.truncated) << c.v;
    }
}

TEST_F(ScriptTest, PrintConvertsNumbersAndTexts) {
    // print rounds numbers, and numeric strings, half to even: '12.5' prints 12 and -0.5 prints 0.
    EXPECT_EQ(run("print(2.5) print(3.5) print('just text') print('12.5') print(-0.5)"),
              "lua print: 2\nlua print: 4\nlua print: just text\nlua print: 12\nlua print: 0\ndone.\n");
    // A second run in one test needs the first host, world and font gone. run's makeWorld then
    // assigns fresh ones.
    delete host;
    host = nullptr;
    delete world;
    world = nullptr;
    delete font_;
    // A loaded sound prints as its handle, an integer that may be negative.
    EXPECT_THAT(run("print(loadSound('sound/walk.wav'))"), testing::MatchesRegex("lua print: -?[0-9]+\ndone.\n"));
}

TEST_F(ScriptTest, GlobalVariables) {
    // addToGlobalVar truncates its amount: 0 + 2.9 → 2, then 2 + '1' → 3. setGlobalVar truncates
    // -2.9 to -2 and stores the number 12 under the name "12". 2147483647 + 1 wraps to INT32_MIN.
    // A name never set reads as 0.
    const std::map<std::string, int32_t> expected = {{"12", 3}, {"added", 3}, {"set", -2}, {"wrap", INT32_MIN}};
    EXPECT_EQ(run("print(getGlobalVar('never')) print(addToGlobalVar('added', 2.9)) setGlobalVar('set', -2.9)"
                  "setGlobalVar(12, 3) print(addToGlobalVar('added', '1'))"
                  "setGlobalVar('wrap', 2147483647) print(addToGlobalVar('wrap', 1))"),
              "lua print: 0\nlua print: 2\nlua print: 3\nlua print: -2147483648\ndone.\n");
    EXPECT_EQ(globalVars, expected);
    // A new host starts from no variables: the same script gives the same values again.
    delete host;
    // The new host reruns the same top level. If the old variables were kept, 'added' would reach
    // 6 instead of 3.
    CaptureStdout quiet;
    host = new ScriptHost(soundManager_, font_);
    EXPECT_EQ(globalVars, expected);
}

// The saved-game reader cuts names at their first zero byte; the functions do the same, so a
// save and a load never rename a variable.
TEST_F(ScriptTest, GlobalVariableNamesEndAtAZeroByte) {
    // The Lua escape \0 puts a zero byte in each name, so 'a\0b', 'a\0c' and 'a\0' all name "a":
    // the get reads 5 and the add gives 6.
    EXPECT_EQ(run("setGlobalVar('a\\0b', 5) print(getGlobalVar('a\\0c')) print(addToGlobalVar('a\\0', 1))"),
              "lua print: 5\nlua print: 6\ndone.\n");
    EXPECT_EQ(globalVars, (std::map<std::string, int32_t>{{"a", 6}}));
}

TEST_F(ScriptTest, PlayerCameraAndMovement) {
    const std::string out =
        run("setCameraAngleAndDistance(10, 20, 30) local x, y, d = getCameraAngleAndDistance()"
            "print(x) print(y) print(d)"
            "setPlayerPosition(1, 2, 3) local a, b, c = getPlayerPosition() print(a + b + c)"
            "setPlayerSpeed(1, 2, 3) setPlayerMovementFly() local f, v, s = getPlayerSpeed()"
            "print(f + v + s) print(getPlayerMovementType())"
            "setPlayerMovementFly() print(getPlayerMovementType())"
            "print(getPeriodDuration(1, 2, 3) >= 0 and 1 or 0)");
    // The speed sum reads 0 after setPlayerMovementFly, so switching to flying drops the speed set
    // just before. A second switch leaves the movement type at 2.
    EXPECT_EQ(out,
              "lua print: 10\nlua print: 20\nlua print: 30\nlua print: 6\nlua print: 0\nlua print: 2\n"
              "lua print: 2\nlua print: 1\ndone.\n");
    // setPlayerPosition writes the player model's position.
    EXPECT_EQ(world->player->model->position, Float3(1.f, 2.f, 3.f));
}

// makeWorld's script is replaced before any host exists, so only the second script runs. With byte
// 'a' pressed, getKey('A') reads 0: keys are looked up by exact byte, with no case folding.
TEST_F(ScriptTest, KeysByByte) {
    makeWorld("");
    keyboardManager->keys['a'] = true;
    writeGameFolder(".", worldFileBytes({}), std::string(ENTRY_FUNCTIONS) + "print(getKey('a')) print(getKey('A'))");
    CaptureStdout out;
    host = new ScriptHost(soundManager_, font_);
    EXPECT_EQ(out.take(), "Loading script 'world.lua' ... lua print: 1\nlua print: 0\ndone.\n");
}

// With no current object, the setters change nothing and the getters and the distance read 0.
TEST_F(ScriptTest, CurrentObjectFunctionsBeforeAnyObject) {
    EXPECT_EQ(run("setCurrentObjectPosition(1, 2, 3) setObjectLocalVariable1(5)"
                  "local x, y, z = getCurrentObjectPosition() print(x + y + z)"
                  "print(getObjectLocalVariable1()) print(getDistanceToPlayer())"),
              "lua print: 0\nlua print: 0\nlua print: 0\ndone.\n");
}

TEST_F(ScriptTest, NbObjectsIsRounded) {
    struct Case {
        const char* result;
        int32_t expected;
    };
    // lua_getNbObjects results are rounded half to even (2.5 → 2, 3.5 → 4), and a numeric string
    // counts as its number.
    const Case cases[] = {{"2.5", 2}, {"3.5", 4}, {"'7'", 7}};
    for (const Case& c : cases) {
        run(std::string("function lua_getNbObjects() return ") + c.result + " end");
        EXPECT_EQ(host->getNbObjects(), c.expected) << c.result;
        // Each case tears down by hand because the next run builds a new world and host in the
        // same test.
        CaptureStdout quiet;
        delete host;
        host = nullptr;
        delete world;
        world = nullptr;
        delete font_;
        font_ = nullptr;
    }
}

TEST_F(ScriptTest, CallsLeaveTheStackAsTheyFoundIt) {
    run("function lua_loop() local a = getGlobalVar('x') return 1, 2, 3 end "
        "function lua_getNbObjects() return 1 end");
    // lua_loop returns three values and reads a global. After 1000 frames the height must be
    // unchanged, so a leak of even one slot per call would show.
    const int height = lua_gettop(host->lua);
    for (int frame = 0; frame < 1000; ++frame) {
        host->callScriptFunction("lua_loop");
        host->getNbObjects();
    }
    EXPECT_EQ(lua_gettop(host->lua), height);
}

TEST_F(ScriptDeathTest, ScriptErrorsAndFailedChecks) {
    struct Case {
        const char* script;
        const char* report;
    };
    // assert fails on 0, on 0.4 (lua_tointeger gives 0) and on true. setColor rounds before its
    // range check: 255.5 → 256 fails < 256, and -0.6 → -1 fails >= 0. tostring is absent without
    // useStandardLibraries.
    const Case cases[] = {
        {"this is not lua", "lua ('in file world.lua'): world.lua:3:"},
        {"print(tostring(1))", "lua ('in file world.lua'): world.lua:3: attempt to call global 'tostring'"},
        {"assert(0)", "Condition: lua_tointeger(lua, 1)\nMessage: An assert condition into lua script was false."},
        {"assert(0.4)", "Condition: lua_tointeger(lua, 1)"},
        {"assert(true)", "Condition: lua_tointeger(lua, 1)"},
        {"setColor(255.5, 0, 0, 0)", "Condition: r < 256 && g < 256 && b < 256 && a < 256"},
        {"setColor(-0.6, 0, 0, 0)", "Condition: r >= 0 && g >= 0 && b >= 0 && a >= 0"},
        {"setFogColor(0, 256, 0)", "Condition: r < 256 && g < 256 && b < 256"},
        {"getKey('ab')", "Condition: chars.size() == 1"},
        {"print()", "Condition: argc == 1"},
        {"getPlayerPosition(1)", "Condition: lua_gettop(lua) == 0"},
        {"load3DModelAnimated(100)", "Condition: argc >= 2"},
        {"setGlobalVar({}, 1)", "Condition: lua_isstring(lua, 1)"},
        {"setGlobalVar('a', 'b')", "Condition: lua_isnumber(lua, 2)"},
        {"draw3DModel(nil)", "Condition: modelp != 0"},
        {"drawSpriteFullscreen(0)", "Condition: spritep != 0"},
        {"playSound(false)", "Condition: soundp != 0"},
        {"drawText(nil, 1, 2)", "Script function drawText: argument 1 is not a text"},
        {"print(true)", "Script function print: argument 1 is not a text"},
        // Handles are serial numbers, never reused: one of the other kind, or released, is no
        // handle at all, even when the allocator gave a freed address to the next object.
        {"draw3DModel(load2DSprite('water.png'))", "Condition: modelp != 0"},
        {"drawSpriteFullscreen(load3DModel('obj_player/player_frame1.obj'))", "Condition: spritep != 0"},
        {"local s = load2DSprite('water.png') unload2DSprite(s) draw2DSprite(s, 0, 0)", "Condition: spritep != 0"},
        {"a = load2DSprite('water.png') unload2DSprite(a) b = load2DSprite('water.png') draw2DSprite(a, 0, 0)",
         "Condition: spritep != 0"},
        {"a = load2DSprite('water.png') unload2DSprite(a) b = load2DSprite('water.png') unload2DSprite(a)",
         "Condition: spritep != 0"},
        {"m = load3DModel('obj_player/player_frame1.obj') unload3DModel(m)"
         "m2 = load3DModel('obj_player/player_frame1.obj') stopModelAnimation(m)",
         "Condition: modelp != 0"},
        {"m = load3DModel('obj_player/player_frame1.obj') unload3DModel(m)"
         "m2 = load3DModel('obj_player/player_frame1.obj') unload3DModel(m)",
         "Condition: modelp != 0"},
        {"playSound(load2DSprite('water.png'))", "Script function playSound: the handle is not a sound"},
        // The condition stays; the message names the call, what it was given and where.
        {"drawText('x', 10)", "Condition: argc == 3\nMessage: drawText: 2 arguments, expected 3 (world.lua:3)"},
        {"\nprint()", "Condition: argc == 1\nMessage: print: 0 arguments, expected 1 (world.lua:4)"},
        {"getPlayerPosition(1, 2)",
         "Condition: lua_gettop(lua) == 0\nMessage: getPlayerPosition: 2 arguments, expected 0 (world.lua:3)"},
        {"load3DModelAnimated(100)",
         "Condition: argc >= 2\nMessage: load3DModelAnimated: 1 argument, expected at least 2 (world.lua:3)"},
        {"setColor(255.5, 0, 'a', nil)",
         "Condition: r < 256 && g < 256 && b < 256 && a < 256\n"
         "Message: setColor: check failed, given (255.5, 0, \"a\", nil) (world.lua:3)"},
        {"local f = getKey f('ab')", "Condition: chars.size() == 1\nMessage: f: check failed, given (\"ab\")"},
    };
    // Each case builds world and host in a child process. The child must exit with code 1 and
    // print a report holding "ERROR : " and the expected text.
    for (const Case& c : cases)
        EXPECT_EXIT(run(c.script), testing::ExitedWithCode(1),
                    testing::AllOf(testing::HasSubstr("ERROR : "), testing::HasSubstr(c.report)))
            << c.script;
}

TEST_F(ScriptDeathTest, EntryFunctionErrorsNameTheFunction) {
    // Returning nil from lua_getNbObjects makes getNbObjects fail its number check.
    run("function lua_getNbObjects() return nil end");
    EXPECT_EXIT(host->callScriptFunction("lua_missing"), testing::ExitedWithCode(1),
                testing::HasSubstr("lua ('calling function lua_missing'): "));
    EXPECT_EXIT(host->getNbObjects(), testing::ExitedWithCode(1),
                testing::HasSubstr("Condition: lua_isnumber(lua, -1)"));
    EXPECT_EXIT(host->reportScriptError(nullptr, false), testing::ExitedWithCode(1),
                testing::HasSubstr("Condition: functionName != NULL"));
    // Scripts cannot raise anything but texts (there is no error function), but the report
    // must stand whatever the interpreter holds.
    lua_newtable(host->lua);
    // The table pushed above is what the report finds on top of the stack instead of a message.
    EXPECT_EXIT(host->reportScriptError("lua_loop", false), testing::ExitedWithCode(1),
                testing::HasSubstr("lua ('calling function lua_loop'): (error object is not a string)"));
}

TEST_F(ScriptDeathTest, UnknownObjectTypeEndsInTheReportWithoutGrowingToItsNumber) {
    // A world file's object of type 2,000,000,000: the table of types must not grow to that
    // number (8 GB) before the script says it has no such type. The child may not take 1 GB more.
    run("", {{{10.f, 0.f, 0.f}, 2000000000}});
    // With the camera at the origin and a 1500 view distance, the object at x = 10 is in a visited
    // region, so the update reaches its type.
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    worldIndexator->viewDistance = 1500.f;
    EXPECT_EXIT(
        {
            rlimit heap;
            getrlimit(RLIMIT_DATA, &heap);
            struct rusage usage;
            getrusage(RUSAGE_SELF, &usage);
            heap.rlim_cur = static_cast<rlim_t>(usage.ru_maxrss) * 1024 + (1u << 30);
            setrlimit(RLIMIT_DATA, &heap);
            update();
        },
        testing::ExitedWithCode(1), "lua \\('calling function lua_load_2000000000'\\)");
}

TEST_F(ScriptDeathTest, ObjectTypesAreBounded) {
    // 2000000 is above 1048576 (2^20), so the update stops with a report naming the type, even
    // though the script defines both functions.
    run("function lua_load_2000000() end function lua_manage_2000000() end", {{{10.f, 0.f, 0.f}, 2000000}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    EXPECT_EXIT(update(), testing::ExitedWithCode(1),
                testing::HasSubstr("Custom objects of type 2000000: type numbers above 1048576 are not supported"));
}

TEST_F(ScriptDeathTest, MissingScriptFile) {
    makeWorld("");
    // Without world.lua, the host's constructor ends in Lua's open error.
    std::remove("world.lua");
    EXPECT_EXIT(new ScriptHost(soundManager_, font_), testing::ExitedWithCode(1),
                testing::HasSubstr("lua ('in file world.lua'): cannot open world.lua"));
}

// Objects print their calls; each manage moves nothing unless told.
const char* const OBJECT_SCRIPT =
    "function lua_getNbObjects() return 10 end\n"
    "function lua_load_0() print('load 0') end\n"
    "function lua_manage_0() local x, y, z = getCurrentObjectPosition() print(x) end\n"
    "function lua_draw_0() local x = getCurrentObjectPosition() print(1000 + x) end\n"
    "function lua_unload_0() print('unload 0') end\n"
    "function lua_load_4() print('load 4') end\n"
    "function lua_manage_4() end\n"
    "function lua_unload_4() print('unload 4') end\n"
    "function lua_load_9() print('load 9') end\n"
    "function lua_manage_9()\n"
    "  local x, y, z = getCurrentObjectPosition()\n"
    "  if x < 320 then setCurrentObjectPosition(x + 300, y, z) end\n"
    "end\n"
    "function lua_unload_9() print('unload 9') end\n";

TEST_F(ScriptTest, ObjectTypesLoadOnceAndUnloadWhenUnused) {
    // Two type-0 objects, at x 10 and 20. The first update loads type 0 once, then manages each
    // object, which prints its x.
    run(OBJECT_SCRIPT, {{{10.f, 0.f, 0.f}, 0}, {{20.f, 0.f, 0.f}, 0}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    EXPECT_EQ(update(), "lua print: load 0\nlua print: 10\nlua print: 20\n");
    EXPECT_EQ(update(), "lua print: 10\nlua print: 20\n");
    // Far away: no region with objects is visited.
    scene3D->camera.position() = Float3(100000.f, 0.f, 0.f);
    // From far away no region with objects is visited, so type 0 is unused and unloaded. The next
    // update finds nothing loaded and prints nothing.
    EXPECT_EQ(update(), "lua print: unload 0\n");
    EXPECT_EQ(update(), "");
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    EXPECT_EQ(update(), "lua print: load 0\nlua print: 10\nlua print: 20\n");
    // Only type 0 was ever used, so the table holds one entry, marked used.
    EXPECT_EQ(customObjectIsUsed, (std::vector<int32_t>{OBJECT_USED}));
}

TEST_F(ScriptTest, DrawingLoadsAndTheNextUpdateUnloads) {
    run(OBJECT_SCRIPT, {{{10.f, 0.f, 0.f}, 0}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    // drawObject goes through currentScript, which run does not set.
    currentScript = host;
    CustomObject object{Float3(30.f, 0.f, 0.f), 0};
    {
        CaptureStdout out;
        drawObject(object);
        // Drawing alone loads the type, then lua_draw_0 prints 1000 + 30.
        EXPECT_EQ(out.take(), "lua print: load 0\nlua print: 1030\n");
    }
    // After drawing, the current object is restored to what it was before: here none, since
    // nothing was managed yet.
    EXPECT_EQ(currentObject, nullptr);
    scene3D->camera.position() = Float3(100000.f, 0.f, 0.f);
    EXPECT_EQ(update(), "lua print: unload 0\n");
}

// Each draw function sees the object it draws, whichever was managed last; managing then goes
// on with the object it left.
TEST_F(ScriptTest, DrawFunctionsSeeTheObjectDrawn) {
    run("function lua_getNbObjects() return 1 end\n"
        "function lua_load_0() end\n"
        "function lua_manage_0() local x = getCurrentObjectPosition() setObjectLocalVariable1(x) end\n"
        "function lua_draw_0() print(getObjectLocalVariable1()) print(getDistanceToPlayer()) end\n"
        "function lua_unload_0() end\n",
        {{{10.f, 0.f, 0.f}, 0}, {{20.f, 0.f, 0.f}, 0}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    update();
    // With the player at the origin, the drawn distances equal the objects' x values, 10 and 20.
    world->player->model->position = Float3(0.f, 0.f, 0.f);
    CustomObject* const managed = currentObject;
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(managed->position, Float3(20.f, 0.f, 0.f));
    const float managedDistance = distanceToPlayer;
    CaptureStdout out;
    for (CustomObject& object : worldIndexator->regionAt(Float3(10.f, 0.f, 0.f))->objects) drawObject(object);
    // Each draw prints its own object's variable, set by manage to x, then that object's distance.
    EXPECT_EQ(out.take(), "lua print: 10\nlua print: 10\nlua print: 20\nlua print: 20\n");
    // The managed object and its distance are back after drawing, so managing continues where it
    // stopped.
    EXPECT_EQ(currentObject, managed);
    EXPECT_EQ(distanceToPlayer, managedDistance);
}

TEST_F(ScriptTest, ObjectsMovingToAnotherRegionAreManagedOnce) {
    // Type 9 moves its object from x = 100 (region 0) to 400 (region 1): a new region.
    run(OBJECT_SCRIPT, {{{100.f, 0.f, 0.f}, 9}, {{200.f, 0.f, 0.f}, 0}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    world->viewDistance = 1500.f;
    worldIndexator->viewDistance = 1500.f;
    // Type 9's manage prints nothing and type 0's prints 200. Type 9 is loaded before type 0,
    // following the order the objects are managed.
    EXPECT_EQ(update(), "lua print: load 9\nlua print: load 0\nlua print: 200\n");
    // Type 9 is in use, so the table covers types 0 to 9.
    EXPECT_EQ(customObjectIsUsed.size(), 10u);
    EXPECT_EQ(worldIndexator->regionAt(Float3(400.f, 0.f, 0.f))->objects.size(), 1u);
    // Region 0 keeps only the object at x = 200 after the move.
    EXPECT_EQ(worldIndexator->regionAt(Float3(100.f, 0.f, 0.f))->objects.size(), 1u);
    // The object managed last is still the current one, although the lists changed.
    ASSERT_NE(currentObject, nullptr);
    EXPECT_EQ(currentObject->position, Float3(200.f, 0.f, 0.f));
    // The moved object at 400 is already past 320, and it is not managed again in its new region
    // during the same update.
    EXPECT_EQ(update(), "lua print: 200\n");
}

// Objects are not in the cube geometry: a moving object keeps its regions' vertex batches.
TEST_F(ScriptTest, MovingObjectsKeepTheBatches) {
    // Type 9 moves its object from x = -200 (region -1) to 100 (region 0), both in the table.
    run(OBJECT_SCRIPT, {{{-200.f, 0.f, 0.f}, 9}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    worldIndexator->viewDistance = 1500.f;
    Region* const regions[2] = {worldIndexator->regionAt(Float3(-200.f, 0.f, 0.f)),
                                worldIndexator->regionAt(Float3(100.f, 0.f, 0.f))};
    // Fresh batches are placed in both regions; after the move both regions must still point at
    // the same batch.
    VBOBatch* const batches[2] = {new VBOBatch, new VBOBatch};
    for (int i = 0; i < 2; ++i) regions[i]->batch = batches[i];
    update();
    ASSERT_EQ(regions[1]->objects.size(), 1u);
    EXPECT_EQ(regions[1]->objects[0].position, Float3(100.f, 0.f, 0.f));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(regions[i]->batch, batches[i]) << i;
}

TEST_F(ScriptTest, CurrentObjectFollowsItsMove) {
    // Type 0 at 200 is managed first and type 9 last, so type 9's object is current when its move
    // to x = 400 happens.
    run(OBJECT_SCRIPT, {{{200.f, 0.f, 0.f}, 0}, {{100.f, 0.f, 0.f}, 9}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    worldIndexator->viewDistance = 1500.f;
    update();
    ASSERT_NE(currentObject, nullptr);
    EXPECT_EQ(currentObject->position, Float3(400.f, 0.f, 0.f));
    EXPECT_EQ(currentObject->id, 9);
    // Editing the lists forgets it.
    worldIndexator->clearRegionAt(Float3(400.f, 0.f, 0.f));
    EXPECT_EQ(currentObject, nullptr);
}

TEST_F(ScriptTest, UnloadingTheScriptUnloadsTypesInOrder) {
    run(OBJECT_SCRIPT, {{{10.f, 0.f, 0.f}, 4}, {{20.f, 0.f, 0.f}, 0}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    EXPECT_EQ(update(), "lua print: load 4\nlua print: load 0\nlua print: 20\n");
    CaptureStdout out;
    currentScript = host;
    // A new object frame with no object visited leaves every loaded type unused. The unload order
    // is by type number, 0 before 4, although 4 loaded first.
    beginObjectFrame();
    unloadUnusedObjectTypes();
    EXPECT_EQ(out.take(), "lua print: unload 0\nlua print: unload 4\n");
}

// Loading may draw the world, whose objects load their types in turn (calls nest). The table
// of types grows before a load function runs and never shrinks: a nested load of the same type
// runs it again, one of a higher type keeps its entry, and every loaded type is unloaded.
TEST_F(ScriptTest, LoadFunctionsThatDrawTheWorld) {
    run("function lua_getNbObjects() return 5 end\n"
        "function lua_load_0() if not busy then busy = 1 draw3DWorld() busy = nil end print('load 0') end\n"
        "function lua_manage_0() end\n"
        "function lua_draw_0() end\n"
        "function lua_unload_0() print('unload 0') end\n"
        "function lua_load_4() print('load 4') end\n"
        "function lua_manage_4() end\n"
        "function lua_draw_4() end\n"
        "function lua_unload_4() print('unload 4') end\n",
        {{{10.f, 0.f, 0.f}, 0}, {{20.f, 0.f, 0.f}, 4}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    world->viewDistance = worldIndexator->viewDistance = 1500.f;
    currentScript = host;
    // The nested draw loads 0 again and 4 before the outer load of 0 ends.
    std::string out = update();
    // The outer load of 0 draws the world, which loads 0 again (busy stops a third level) and then
    // 4, before the outer load prints.
    EXPECT_EQ(out.find("lua print: load 0\nlua print: load 4\nlua print: load 0\n"), 0u) << out;
    // The nested load of type 4 grew the table to five entries; only 0 and 4 are marked used.
    EXPECT_EQ(customObjectIsUsed, (std::vector<int32_t>{OBJECT_USED, 0, 0, 0, OBJECT_USED}));
    scene3D->camera.position() = Float3(100000.f, 0.f, 0.f);
    EXPECT_EQ(update(), "lua print: unload 0\nlua print: unload 4\n");
}

TEST_F(ScriptTest, EditorPlacesOnlyObjectsTheScriptCanRun) {
    run(OBJECT_SCRIPT);
    currentScript = host;
    Editor3D& editor = world->editor;
    struct Case {
        int type;
        const char* line;
    };
    // Type 4 defines no lua_draw_4, and type 7 has no functions at all. Each refusal names the
    // first function that is missing.
    const Case cases[] = {
        {0, ""},
        {4, "Refused: objects of type 4 need the script function lua_draw_4\n"},
        {7, "Refused: objects of type 7 need the script function lua_load_7\n"},
    };
    for (const Case& c : cases) {
        editor.currentObjectType = c.type;
        CaptureStdout out;
        // The 'x' key press is expected to place one object of the current type; only the type-0
        // one stays in the region at the origin.
        editor.handleEditorKey('x', 10);
        EXPECT_EQ(out.take(), c.line) << c.type;
    }
    const Region* region = worldIndexator->regionAt(Float3(0.f, 0.f, 0.f));
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->objects.size(), 1u);
    EXPECT_EQ(region->objects[0].id, 0);
}

TEST_F(ScriptTest, NegativeTypesNeverReachTheScript) {
    run(OBJECT_SCRIPT, {{{10.f, 0.f, 0.f}, -3}, {{20.f, 0.f, 0.f}, -3}});
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    const std::string first = update();
    // Two objects of type -3 give the report only once, and a second update prints nothing more.
    EXPECT_EQ(first, "Custom objects of type -3 are ignored: type numbers start at 0\n");
    EXPECT_EQ(update(), "");
    // No entry is made for a negative type.
    EXPECT_TRUE(customObjectIsUsed.empty());
}

// The period follows the speed; a speed of 0 or NaN gives the longest period, never undefined
// behaviour. The script prints the handle, which names the model.
TEST_F(ScriptTest, AnimationSpeedSetsThePeriod) {
    const std::string out =
        run("m = load3DModelAnimated(40, 'obj_player/player_frame1.obj', 'obj_player/player_frame2.obj')"
            "print(m)");
    const size_t printed = out.find("lua print: ");
    ASSERT_NE(printed, std::string::npos) << out;
    const long long handle = std::stoll(out.substr(printed + std::string("lua print: ").size()));
    // The printed number is looked up as a model handle; a null result would mean it names no live
    // model.
    Animated3DModel* model = liveScriptModel(reinterpret_cast<void*>(static_cast<intptr_t>(handle)));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->framePeriod, 40);
    EXPECT_EQ(model->frames.size(), 2u);
    struct Case {
        const char* speed;
        int32_t period;
    };
    // The period is 100000 / speed: 200 → 500, 100 → 1000, 3 → 33333. A speed of 0, NaN, or 1e-30
    // (a quotient past the int range) gives INT32_MAX. -0.001 gives -99999992 because the quotient
    // is computed in float.
    const Case cases[] = {{"200", 500},        {"100", 1000},      {"3", 33333},
                          {"0", INT32_MAX},    {"0/0", INT32_MAX}, {"-0.001", -99999992} /* in float */,
                          {"1e-30", INT32_MAX}};
    for (const Case& c : cases) {
        luaL_dostring(host->lua, (std::string("setModelAnimationSpeed(m, ") + c.speed + ")").c_str());
        EXPECT_EQ(model->framePeriod, c.period) << c.speed;
    }
    luaL_dostring(host->lua, "stopModelAnimation(m)");
    EXPECT_FALSE(model->isPlaying);
    // Restarts the model and releases it, so the handle is freed before the test ends.
    luaL_dostring(host->lua, "startModelAnimation(m) unload3DModel(m)");
}

// The centred text is the text drawn at ((scene width - w) / 2, (scene height - h) / 2): for a
// 101-pixel text and the 16-pixel test font on 800 x 600, at (349, 292).
TEST_F(ScriptTest, TextCentredOnTheScene) {
    makeWorld("");
    ASSERT_EQ(font_->image->getHeight(), 16);
    std::string text;
    // Searches runs of '!' then '#' until one string is exactly 101 pixels wide in the test font.
    for (int n = 1; n <= 30 && text.empty(); ++n)
        for (int m = 0; m <= 30; ++m) {
            const std::string candidate = std::string(n, '!') + std::string(m, '#');
            if (font_->getTextWidth(-1, candidate.c_str(), 1.f) == 101) {
                text = candidate;
                break;
            }
        }
    ASSERT_FALSE(text.empty());
    // Clears to black, draws in white through draw, and reads back the whole 800 x 600 frame as
    // RGBA bytes.
    auto frame = [](void (*draw)(const std::string&), const std::string& t) {
        clearScreen(BLACK);
        scene2D->begin2D();
        glColor4ub(255, 255, 255, 255);
        draw(t);
        std::vector<unsigned char> pixels(800 * 600 * 4);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    writeGameFolder(".", worldFileBytes({}), std::string(ENTRY_FUNCTIONS) + "function show(t) drawTextCenter(t) end");
    {
        CaptureStdout quiet;
        host = new ScriptHost(soundManager_, font_);
    }
    // The drawing callbacks are plain function pointers and cannot capture, so the host and font
    // they need are kept in statics.
    static ScriptHost* running;
    running = host;
    const auto centred = frame(
        [](const std::string& t) {
            lua_getfield(running->lua, LUA_GLOBALSINDEX, "show");
            lua_pushstring(running->lua, t.c_str());
            lua_call(running->lua, 1, 0);
        },
        text);
    static Font* drawingFont;
    drawingFont = font_;
    const auto placed =
        frame([](const std::string& t) { drawingFont->drawText(-1, t.c_str(), Float2(1.f, 1.f), 349, 292); }, text);
    EXPECT_EQ(centred, placed);
    EXPECT_NE(std::count(centred.begin(), centred.end(), 255), 800 * 600);  // something was drawn
}

// An object's model may leave texturing off (a material without a picture): the cubes of the
// regions drawn after it are textured all the same.
TEST_F(ScriptTest, ObjectsLeaveTheRegionDrawingStateAsTheyFoundIt) {
    run("function lua_load_0() plain = load3DModel('plain.obj') end\n"
        "function lua_draw_0() draw3DModel(plain) end\n"
        "function lua_manage_0() end\n"
        "function lua_unload_0() end\n",
        {{{10.f, 0.f, 0.f}, 0}});
    // The model files are written after the top level ran but before drawing; lua_load_0 only runs
    // when drawRegion first draws the object.
    std::ofstream("plain.mtl") << "newmtl grey\nKa 0.2 0.2 0.2\nKd 0.5 0.5 0.5\nKs 0 0 0\n";
    std::ofstream("plain.obj") << "mtllib plain.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl grey\nf 1 2 3\n";
    currentScript = host;
    scene3D->begin3D();
    Region* region = worldIndexator->regionAt(Float3(10.f, 0.f, 0.f));
    ASSERT_NE(region, nullptr);
    CaptureStdout quiet;
    drawRegion(*region);
    // Texturing must be on and lighting off after the region's objects are drawn. The polygon mode
    // is expected as fill for front faces and line for back faces.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], GL_LINE);
}
