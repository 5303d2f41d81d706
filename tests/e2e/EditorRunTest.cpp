#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// A key held while others are typed must be down before they arrive and up only after the
// engine has handled them: the engine reads held keys after a frame's events are dispatched, so
// a release in the same frame would hide the hold.
void withHeld(EngineRun& engine, const char* held, const std::function<void()>& typing) {
    engine.keyDown(held);
    runCommand("sleep 0.3");
    typing();
    runCommand("sleep 0.5");
    engine.keyUp(held);
}

}  // namespace

TEST(EditorRun, BuildSaveAddTypeAndSurviveAMissingWorld) {
    EngineRun engine;
    writeEditorGame(engine);
    ASSERT_TRUE(startEditorGame(engine)) << engine.errors();

    // A: editor mode; an aggregate from (0, 0, 0) to (1, 1, 1); S saves it.
    for (const char* key : {"a", "space", "Left", "Up", "Prior", "space", "s"}) engine.key(key);
    ASSERT_TRUE(engine.waitForOutput("==== World saved to file\n")) << engine.output();
    const std::string saved = engine.readFile("world.dat");
    const std::string tenCube =
        leFloat(5.f) + leFloat(5.f) + leFloat(5.f) + leFloat(10.f) + leFloat(10.f) + leFloat(10.f);
    EXPECT_NE(saved.find(tenCube), std::string::npos) << saved.size();

    // F3 + Q: the dialog, with a texture that exists.
    writeCubeTexture(engine.folder(), "b.png", 0, 0, 200);
    withHeld(engine, "F3", [&] { engine.key("q"); });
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

// Commands that used to end the program over something the user can fix are refused with one
// line: the engine keeps running and a later S saves the world with the edits made before.
TEST(EditorRun, RefusedCommandsKeepTheEditsAndTheEngine) {
    EngineRun engine;
    writeEditorGame(engine);
    // A picture in the first folder only, and a file that is not a picture in both.
    writeCubeTexture(engine.folder(), "half.png", 0, 200, 0);
    std::remove((engine.folder() + "/cube_shadowed_textures/half.png").c_str());
    engine.writeFile("cube_textures/text.png", "not a picture");
    engine.writeFile("cube_shadowed_textures/text.png", "not a picture");
    ASSERT_TRUE(startEditorGame(engine)) << engine.errors();

    // An aggregate from (0, 0, 0) to (1, 1, 1), not saved yet.
    for (const char* key : {"a", "space", "Left", "Up", "Prior", "space"}) engine.key(key);

    // F3 + Q and F3 + M with pictures that cannot be loaded.
    auto dialog = [&](const char* letter, const std::string& name) {
        withHeld(engine, "F3", [&] { engine.key(letter); });
        for (char c : name) engine.key(c == '.' ? "period" : std::string(1, c));
        for (int i = 0; i < 6; ++i) engine.key("Return");
        for (const char* key : {"n", "n", "n", "y"}) engine.key(key);
    };
    dialog("q", "half.png");
    EXPECT_TRUE(engine.waitForOutput(
        "Could not create new cube aggregate type, missing file : cube_shadowed_textures/half.png\n"))
        << engine.output();
    dialog("m", "text.png");
    EXPECT_TRUE(engine.waitForOutput("Could not modify cube aggregate type, unreadable file : cube_textures/text.png"))
        << engine.output();

    // An aggregate from the origin to one cube past 127 regions on every axis (F2 + arrows move a
    // region), so that its last cube lies in region 127. X would do the same with an object type.
    for (const char* key : {"i", "space"}) engine.key(key);
    withHeld(engine, "F2", [&] {
        for (int i = 0; i < 127; ++i)
            for (const char* key : {"Left", "Prior", "Up"}) engine.key(key);
    });
    for (const char* key : {"Left", "Prior", "Up", "space"}) engine.key(key);
    EXPECT_TRUE(
        engine.waitForOutput("Refused: the region table would need 129 x 129 x 129 regions, beyond its "
                             "limit of 2097152\n",
                             60.0))
        << engine.output();

    engine.key("s");
    ASSERT_TRUE(engine.waitForOutput("==== World saved to file\n")) << engine.output();
    EXPECT_TRUE(engine.isRunning());
    const std::string tenCube =
        leFloat(5.f) + leFloat(5.f) + leFloat(5.f) + leFloat(10.f) + leFloat(10.f) + leFloat(10.f);
    EXPECT_NE(engine.readFile("world.dat").find(tenCube), std::string::npos);
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
}
