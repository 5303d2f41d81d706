#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const char* const DRAWING_SCRIPT =
    "function lua_onInitGame() end\n"
    "function lua_onUninitGame() end\n"
    "function lua_getNbObjects() return 0 end\n"
    "function lua_loop() clearBackground() draw3DWorld() draw2DWorld() print('frame') end\n";

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(EditorRun, BuildSaveAddTypeAndSurviveAMissingWorld) {
    EngineRun engine;
    writeCubeTexture(engine.folder(), "red.png", 200, 0, 0);
    writeGameFolder(engine.folder(), worldFileBytes({"red.png"}), DRAWING_SCRIPT);
    engine.start();
    ASSERT_TRUE(engine.waitForOutput("lua print: frame")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());

    // A: editor mode; an aggregate from (0, 0, 0) to (1, 1, 1); S saves it.
    for (const char* key : {"a", "space", "Left", "Up", "Prior", "space", "s"}) engine.key(key);
    ASSERT_TRUE(engine.waitForOutput("==== World saved to file\n")) << engine.output();
    const std::string saved = engine.readFile("world.dat");
    const std::string tenCube =
        leFloat(5.f) + leFloat(5.f) + leFloat(5.f) + leFloat(10.f) + leFloat(10.f) + leFloat(10.f);
    EXPECT_NE(saved.find(tenCube), std::string::npos) << saved.size();

    // F3 + Q: the dialog, with a texture that exists.
    writeCubeTexture(engine.folder(), "b.png", 0, 0, 200);
    engine.keyDown("F3");
    engine.key("q");
    engine.keyUp("F3");
    for (const char* key : {"b", "period", "p", "n", "g"}) engine.key(key);
    for (int i = 0; i < 6; ++i) engine.key("Return");
    for (const char* key : {"y", "n", "y", "y"}) engine.key(key);
    EXPECT_TRUE(engine.waitForOutput("Add cube type with b.png, etc. and collidable = 1\n")) << engine.output();

    // L with the world file gone: one line, and the editor goes on.
    std::remove((engine.folder() + "/world.dat").c_str());
    engine.key("l");
    EXPECT_TRUE(engine.waitForOutput("Could not load the world, which stays as it was: World file 'world.dat': "))
        << engine.output();
    engine.key("s");  // the world in memory is still whole: it saves again
    for (int wait = 0; wait < 100 && occurrences(engine.output(), "==== World saved to file\n") < 2; ++wait)
        runCommand("sleep 0.1");
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
    EXPECT_NE(engine.readFile("world.dat").find(tenCube), std::string::npos);
}
