#include "CaptureOutput.h"
#include "Font.h"
#include "GLTestContext.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "World.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.h>

#include <fstream>
#include <string>

namespace {

// Development mode: a script error is kept by the host instead of ending the program.
class ScriptDevModeTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        ScriptHost::keepsErrors = true;
    }
    void TearDown() override {
        CaptureStdout quiet;
        delete host;
        delete world;
        delete font;
        currentWorld = nullptr;
        globalVars.clear();
        ScriptHost::keepsErrors = false;
    }
    // Makes the host on the script (and the world, the first time); returns what it printed.
    std::string start(const std::string& script) {
        if (!world) {
            writeGameFolder(".", worldFileBytes({}), script);
            CaptureStdout quiet;
            font = new Font();
            world = new World(font, testSoundManager());
            currentWorld = world;
        }
        std::ofstream("world.lua") << script;
        CaptureStdout out;
        delete host;
        host = new ScriptHost(testSoundManager(), font);
        return out.take();
    }
    std::string call(const char* name) {
        CaptureStdout out;
        host->callScriptFunction(name);
        return out.take();
    }
    TempFolder folder;
    Font* font = nullptr;
    World* world = nullptr;
    ScriptHost* host = nullptr;
};

}  // namespace

TEST_F(ScriptDevModeTest, ErrorInTheFileIsKept) {
    EXPECT_EQ(start("print('top')\nthis is not lua\n"), "Loading script 'world.lua' ... failed.\n");
    EXPECT_EQ(host->failure.rfind("lua ('in file world.lua'): world.lua:2:", 0), 0u) << host->failure;
    // A stopped script is not called again.
    EXPECT_EQ(call("lua_onInitGame"), "");
    EXPECT_EQ(host->getNbObjects(), 0);
}

TEST_F(ScriptDevModeTest, ErrorInACallIsKeptAndTheScriptStops) {
    const int height = [&] {
        start("n = 0\n"
              "function lua_loop() n = n + 1 print(n) if n == 2 then nope() end end\n"
              "function lua_getNbObjects() return 3 end\n");
        return lua_gettop(host->lua);
    }();
    EXPECT_EQ(call("lua_loop"), "lua print: 1\n");
    EXPECT_FALSE(host->hasFailed());
    EXPECT_EQ(call("lua_loop"), "lua print: 2\n");
    EXPECT_EQ(host->failure,
              "lua ('calling function lua_loop'): world.lua:2: attempt to call global 'nope' (a nil value)");
    EXPECT_EQ(call("lua_loop"), "");
    EXPECT_EQ(host->getNbObjects(), 0);
    EXPECT_EQ(lua_gettop(host->lua), height);
}

// An error in a function the engine calls from inside a script function names that inner
// function, and the script code after the outer call does not run.
TEST_F(ScriptDevModeTest, NestedErrorNamesTheInnerFunctionAndStopsTheCaller) {
    start("function lua_loop() print('before') draw2DWorld() print('went on') end\n"
          "function lua_getNbObjects() return nope() end\n");
    EXPECT_EQ(call("lua_loop"), "lua print: before\n");
    EXPECT_EQ(host->failure,
              "lua ('calling function lua_getNbObjects'): world.lua:2: attempt to call global 'nope' (a nil value)");
}

TEST_F(ScriptDevModeTest, ObjectCountThatIsNotANumberIsKept) {
    start("function lua_getNbObjects() return nil end\n");
    EXPECT_EQ(host->getNbObjects(), 0);
    EXPECT_EQ(host->failure, "Condition: lua_isnumber(lua, -1)");
}

// A failed check of a script function is an error of the script, at its place in the file; the
// engine's own checks stay fatal.
TEST_F(ScriptDevModeTest, FailedChecksOfScriptFunctionsAreKept) {
    struct Case {
        const char* call;
        const char* failure;
    };
    const Case cases[] = {
        {"drawText('x')",
         "lua ('calling function lua_loop'): world.lua:1: Condition: argc == 3 Message: drawText: 1 argument, "
         "expected 3 (world.lua:1)"},
        {"assert(0)",
         "lua ('calling function lua_loop'): world.lua:1: Condition: lua_tointeger(lua, 1) Message: An assert "
         "condition into lua script was false."},
        {"print(true)",
         "lua ('calling function lua_loop'): world.lua:1: Message: Script function print: argument 1 is not a text"},
        {"rotate3D(1, 2, 3)",
         "lua ('calling function lua_loop'): world.lua:1: Condition: argc == 4 Message: rotate3D: 3 arguments, "
         "expected 4 (world.lua:1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        start(std::string("function lua_loop() ") + c.call + " print('went on') end\n");
        EXPECT_EQ(call("lua_loop"), "");
        EXPECT_EQ(host->failure, c.failure);
    }
}
