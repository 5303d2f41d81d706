/*
 * Tests the engine functions that scripts call without a world: the opt-in standard libraries, the
 * script's own random numbers, modelview rotation and scaling, special keys and the mouse, sound
 * control, the window title, and the failure reports for bad arguments. Each test writes a game
 * folder whose script is the two entry functions followed by its own text. run builds a
 * ScriptHost, which runs that top level while it is constructed, and returns only what the script
 * printed. call then runs one named global function on the same host and returns its output.
 * TearDown deletes the host and clears the process-wide script pointer, key and mouse state that
 * tests set.
 */
#include "CaptureOutput.h"
#include "EngineConstants.h"
#include "GLManager.h"
#include "GLTestContext.h"
#include "KeyboardManager.h"
#include "LuaGameFuncs.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "SoundManager.h"
#include "Sound_OpenAL.h"
#include "TempFolder.h"
#include "TestGame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua5.1/lua.h>

#include <AL/al.h>
#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <tuple>

namespace {

// The script's first line is line 3: two entry functions come first.
const char* const ENTRY_FUNCTIONS =
    "function lua_onInitGame() end\n"
    "function lua_onUninitGame() end\n";

// A script host whose top level is the given text, in a game folder with sounds; what it printed
// is kept. These functions need no world.
class ScriptGameFuncsTest : public testing::Test {
protected:
    // A GL context must exist before any test, since scripts such as the modelview test act on the
    // current GL matrix.
    void SetUp() override { ensureGLContext(); }
    // The host pointer, keys and mouse buttons are process-wide, so they are reset here; otherwise
    // keys pressed in SpecialKeysAndTheMouse would still read as pressed in the next test.
    void TearDown() override {
        delete host;
        currentScript = nullptr;
        for (bool& key : keyboardManager->keys) key = false;
        for (bool& button : mouseButtons) button = false;
    }
    // The host runs the script's top level inside its constructor, so stdout is captured around
    // construction. For the output "Loading script 'world.lua' ... lua print: 1\ndone.\n" the
    // result is "lua print: 1\n".
    std::string run(const std::string& script) {
        writeGameFolder(".", worldFileBytes({}), ENTRY_FUNCTIONS + script);
        CaptureStdout out;
        host = new ScriptHost(testSoundManager(), nullptr);
        // What the top level printed, between the host's loading line and its "done.".
        const std::string text = out.take();
        const std::string loading = "Loading script 'world.lua' ... ";
        // start is the first byte after the loading line, and the end is the last "done.\n".
        // Anything the script prints therefore lies between them.
        const size_t start = text.find(loading) + loading.size();
        return text.substr(start, text.rfind("done.\n") - start);
    }
    // Needs a host built by run; the function runs on the same Lua state, so globals set at the
    // top level are still there.
    std::string call(const char* function) {
        CaptureStdout out;
        host->callScriptFunction(function);
        return out.take();
    }
    TempFolder folder;
    ScriptHost* host = nullptr;
};

using ScriptGameFuncsDeathTest = ScriptGameFuncsTest;

}  // namespace

// Before useStandardLibraries, math, string and pairs are absent. Afterwards the engine's own
// print and assert are kept, and the loaders, io, os, package, debug, coroutine, collectgarbage
// and getfenv stay nil.
TEST_F(ScriptGameFuncsTest, StandardLibrariesOnlyWhenAskedAndOnlyTheSafeOnes) {
    const std::string out = run(
        "print(math == nil and string == nil and pairs == nil and 1 or 0)\n"
        "local enginePrint, engineAssert = print, assert\n"
        "useStandardLibraries()\n"
        "print(enginePrint == print and engineAssert == assert and 1 or 0)\n"
        "print(math.floor(math.sqrt(16) + math.sin(0)))\n"
        "print(string.format('%d-%s', 7, string.upper('x')))\n"
        "local t = {}\n"
        "table.insert(t, 'a') table.insert(t, 'b')\n"
        "print(table.concat(t))\n"
        "local n = 0 for k, v in pairs({a = 1, b = 2}) do n = n + v end print(n)\n"
        "print(select('#', unpack({1, 2, 3})))\n"
        "print(tostring(12) .. type(tonumber('3')))\n"
        "print(pcall(error, 'x') and 1 or 0)\n"
        "local m = setmetatable({}, {__index = function() return 5 end}) print(m.z + (rawget(m, 'z') or 0))\n"
        "print(io == nil and os == nil and package == nil and debug == nil and 1 or 0)\n"
        "print(dofile == nil and loadfile == nil and load == nil and loadstring == nil and require == nil and 1 or 0)\n"
        "print(coroutine == nil and collectgarbage == nil and getfenv == nil and 1 or 0)\n");
    // Traced outputs: floor(sqrt(16) + sin(0)) = 4; '%d-%s' gives "7-X"; pairs sums 1 + 2 = 3;
    // select('#', unpack{1,2,3}) = 3. pcall(error) returns false, which prints 0. The __index
    // function gives m.z = 5 while rawget gives nil, so the sum is 5 + 0.
    EXPECT_EQ(out,
              "lua print: 1\nlua print: 1\nlua print: 4\nlua print: 7-X\nlua print: ab\nlua print: 3\n"
              "lua print: 3\nlua print: 12number\nlua print: 0\nlua print: 5\n"
              "lua print: 1\nlua print: 1\nlua print: 1\n");
}

// Terrain generation draws from the C library's rand: a script's random numbers must leave
// that sequence alone, and every run draws the same script numbers until it seeds them.
TEST_F(ScriptGameFuncsTest, MathRandomHasItsOwnGenerator) {
    // After seeding with 7 and drawing once, the next std::rand() must equal second, but only if
    // the script never drew from the C generator.
    std::srand(7);
    const int first = std::rand(), second = std::rand();
    std::srand(7);
    std::rand();
    // Over 200 rounds, math.random() must lie in [0, 1), math.random(3) must be a whole number in
    // 1..3, and math.random(-2, 2) must lie in -2..2. A single out-of-range draw prints 0.
    const std::string out =
        run("useStandardLibraries()\n"
            "local ok = 1\n"
            "for i = 1, 200 do\n"
            "  local r, a, b = math.random(), math.random(3), math.random(-2, 2)\n"
            "  if r < 0 or r >= 1 or a < 1 or a > 3 or a ~= math.floor(a) or b < -2 or b > 2 then ok = 0 end\n"
            "end\n"
            "print(ok)\n"
            "function firstDraws() useStandardLibraries() print(math.random(1000000)) end\n"
            "function seeded() math.randomseed(42) print(math.random(1000000)) end\n");
    EXPECT_EQ(out, "lua print: 1\n");
    // Any std::rand call made by the script's random numbers would shift this draw away from
    // second.
    EXPECT_EQ(std::rand(), second);
    (void)first;
    // Each firstDraws call runs useStandardLibraries before drawing. Equal outputs mean it
    // restarts the script generator from the same state each time.
    const std::string a = call("firstDraws"), b = call("firstDraws");
    EXPECT_EQ(a, b);
    // Seeding with 42 repeats its draw, and that draw must differ from the unseeded first draw a.
    EXPECT_EQ(call("seeded"), call("seeded"));
    EXPECT_NE(call("seeded"), a);
}

TEST_F(ScriptGameFuncsTest, RotateAndScaleTheModelview) {
    run("function turn() rotate3D(90, 0, 0, 1) scale3D(2, 3, 4) end\n");
    // Starting from identity makes the read-back matrix exactly the script's rotation times scale.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    call("turn");
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // x goes to y doubled, y to -x tripled, z stays, times 4.
    const float expected[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    // glGetFloatv returns column-major order, so index 1 is the y of the transformed x axis. The
    // tolerance absorbs cos(90°) not being exactly 0 in float.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
    // Restores identity so later tests do not inherit the rotated, scaled matrix.
    glLoadIdentity();
}

// keys calls ipairs at call time; the top-level useStandardLibraries call has already made it
// available by then.
TEST_F(ScriptGameFuncsTest, SpecialKeysAndTheMouse) {
    run("function keys()\n"
        "  for _, name in ipairs({'left', 'right', 'up', 'down', 'pageup', 'pagedown', 'f1', 'f12'}) do\n"
        "    print(getSpecialKey(name))\n"
        "  end\n"
        "  local x, y = getMousePosition() print(x) print(y)\n"
        "  print(getMouseButton(1)) print(getMouseButton(2)) print(getMouseButton(3))\n"
        "end\n"
        "useStandardLibraries()\n");
    // KEY_F1 + 11 is the code that 'f12' reads, the eighth expected value. mouseButtons[2] set
    // reads as getMouseButton(3), so script button n is index n - 1.
    for (int code : {KEY_RIGHT, KEY_PAGE_UP, KEY_F1 + 11}) keyboardManager->keys[code] = true;
    mouseScenePosition = Int2(12, 34);
    mouseButtons[2] = true;
    EXPECT_EQ(call("keys"),
              "lua print: 0\nlua print: 1\nlua print: 0\nlua print: 0\nlua print: 1\nlua print: 0\nlua print: 0\n"
              "lua print: 1\nlua print: 12\nlua print: 34\nlua print: 0\nlua print: 0\nlua print: 1\n");
}

TEST_F(ScriptGameFuncsTest, SoundsStopLoopAndChangeVolume) {
    run("s = loadSound('sound/walk.wav')\n"
        "function loud() setSoundLooping(s, 1) setSoundVolume(s, 0.25) playSound(s) end\n"
        "function quiet() setSoundLooping(s, 0) setSoundVolume(s, 1) stopSound(s) end\n");
    // The sound manager is shared with the host, so this looks up the very source the script
    // loaded by its path.
    Sound_OpenAL* sound = static_cast<Sound_OpenAL*>(testSoundManager()->sounds.at("sound/walk.wav"));
    // Looping, gain, playing.
    const auto state = [sound]() {
        // Starting at -1 makes a failed OpenAL query show up as a mismatch rather than as a
        // plausible value.
        ALint looping = -1;
        float gain = -1.f;
        alGetSourcei(sound->source, AL_LOOPING, &looping);
        alGetSourcef(sound->source, AL_GAIN, &gain);
        return std::make_tuple(looping, gain, sound->isPlaying());
    };
    call("loud");
    EXPECT_EQ(state(), std::make_tuple(AL_TRUE, 0.25f, true));
    // quiet must undo every part of loud: looping off, full gain, and stopped.
    call("quiet");
    EXPECT_EQ(state(), std::make_tuple(AL_FALSE, 1.f, false));
}

TEST_F(ScriptGameFuncsTest, WindowTitle) {
    run("setWindowTitle('Gem hunt')\n");
    EXPECT_EQ(windowTitle, "Gem hunt");
    // The title is a global; clearing it keeps later tests from seeing "Gem hunt".
    setWindowTitle("");
}

// Messages give the count with a singular or plural noun. They also give the given values as the
// script passed them: strings quoted, nil as nil, a table as "table". World.lua:3 is the first
// line after the two entry functions. Some expected messages stop before the location; HasSubstr
// still matches them.
TEST_F(ScriptGameFuncsDeathTest, BadArgumentsNameTheFunctionAndTheLine) {
    struct Case {
        const char* script;
        const char* condition;
        const char* message;
    };
    const Case cases[] = {
        {"useStandardLibraries(1)", "argc == 0", "useStandardLibraries: 1 argument, expected 0 (world.lua:3)"},
        {"rotate3D(1, 2, 3)", "argc == 4", "rotate3D: 3 arguments, expected 4 (world.lua:3)"},
        {"scale3D()", "argc == 3", "scale3D: 0 arguments, expected 3 (world.lua:3)"},
        {"getSpecialKey('f13')", "code >= 0", "getSpecialKey: check failed, given (\"f13\") (world.lua:3)"},
        {"getSpecialKey(1)", "lua_type(lua, 1) == LUA_TSTRING", "getSpecialKey: check failed, given (1)"},
        {"getMousePosition(1)", "argc == 0", "getMousePosition: 1 argument, expected 0"},
        {"getMouseButton(4)", "n == 1 || n == 2 || n == 3", "getMouseButton: check failed, given (4)"},
        {"stopSound(nil)", "isSound", "stopSound: check failed, given (nil)"},
        {"setSoundLooping(loadSound('sound/walk.wav'), 'yes')", "lua_isnumber(lua, 2) || lua_isboolean(lua, 2)",
         "setSoundLooping: check failed"},
        {"setSoundVolume(loadSound('sound/walk.wav'), 1.5)", "volume >= 0 && volume <= 1",
         "setSoundVolume: check failed"},
        {"setWindowTitle({})", "lua_isstring(lua, 1)", "setWindowTitle: check failed, given (table)"},
    };
    // EXPECT_EXIT runs run in a child process, so each case builds its own host there and must end
    // with exit code 1.
    for (const Case& c : cases)
        EXPECT_EXIT(run(c.script), testing::ExitedWithCode(1),
                    testing::AllOf(testing::HasSubstr(std::string("Condition: ") + c.condition),
                                   testing::HasSubstr(std::string("Message: ") + c.message)))
            << c.script;
}
