/*
 * Runs the engine as its own process on a generated game folder and checks its console output, its
 * exit code and the files it saves. Each test writes a world file and a Lua script, starts the
 * engine, and then waits for output, a window or the exit, pressing keys in between where needed.
 * The script drives saving, loading and quitting by counting frames in a global.
 */
#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The frame counter lives in a script global; each frame does what `frames` says for its number.
std::string scriptWithFrames(const std::string& frames) {
    // Every script built here defines the init, uninit, object-count and loop functions. The loop
    // bumps the counter before `frames` runs, so the first loop call sees frame 1.
    return "frame = 0\n"
           "function lua_onInitGame() print('init') end\n"
           "function lua_onUninitGame() print('uninit') end\n"
           "function lua_getNbObjects() return 0 end\n"
           "function lua_loop()\n"
           "  frame = frame + 1\n"
           "  clearBackground() draw3DWorld() draw2DWorld()\n" +
           frames + "end\n";
}

// Four bytes, lowest first, the way the save files hold each integer: le(2) is the bytes 2, 0, 0,
// 0.
std::string le(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

}  // namespace

TEST(ScriptRun, SavedGamesAreServedLoadFirst) {
    EngineRun engine;
    // Frame 4 asks for a save and then a load in the same frame. The checks below show the load is
    // carried out first, so late.sav holds the loaded variables and frame 5 prints 1, not 5. Frame
    // 6 quits, so frame 7 never runs.
    writeGameFolder(
        engine.folder(), worldFileBytes({}),
        scriptWithFrames("  if frame == 2 then saveGame('empty.sav') end\n"
                         "  if frame == 3 then setGlobalVar('b', 2) setGlobalVar('a', 1) saveGame('two.sav') end\n"
                         "  if frame == 4 then setGlobalVar('a', 5) saveGame('late.sav') loadGame('two.sav') end\n"
                         "  if frame == 5 then print(getGlobalVar('a')) saveGame('nofolder/x.sav') loadGame('afolder') end\n"
                         "  if frame == 6 then loadGame('missing.sav') quitGame() end\n"
                         "  if frame == 7 then print('never') end\n"));
    engine.writeFile("afolder/file", "");  // a folder opens like a file on Linux: not loaded
    engine.start();
    EXPECT_EQ(engine.waitForExit(30), 0) << engine.errors();
    const std::string out = engine.output();
    EXPECT_NE(out.find("Loading script 'world.lua' ... done.\n"), std::string::npos) << out;
    const size_t loading = out.find("Loading game from file two.sav\n");
    const size_t saving = out.find("Saving game into file late.sav\n");
    EXPECT_NE(loading, std::string::npos) << out;
    // The load of two.sav is reported before the save of late.sav, although the script asked for
    // the save first.
    EXPECT_LT(loading, saving);
    // A save into a folder that does not exist is reported and the run goes on; the print of frame
    // 5 comes just before it.
    EXPECT_NE(out.find("lua print: 1\nSaving game into file nofolder/x.sav\n"
                       "Could not save game into file nofolder/x.sav: "),
              std::string::npos)
        << out;
    // Loading a missing file or a folder leaves no line at all in the output.
    EXPECT_EQ(out.find("missing.sav"), std::string::npos);
    EXPECT_EQ(out.find("afolder"), std::string::npos);
    EXPECT_EQ(out.find("never"), std::string::npos);
    EXPECT_NE(out.find("lua print: uninit\n"), std::string::npos);

    const std::string empty = engine.readFile("empty.sav");
    // A save with no variables is 28 bytes, and its last four hold a count of 0.
    EXPECT_EQ(empty.size(), 28u);
    EXPECT_EQ(empty.substr(24), le(0));
    const std::string two = engine.readFile("two.sav");
    // After the first 24 bytes come a count of 2 and then, for each variable, a length, its name
    // and its value, with 'a' ahead of 'b' although 'b' was set first.
    EXPECT_EQ(two.substr(24), le(2) + le(1) + "a" + le(1) + le(1) + "b" + le(2));
    // The later save holds what the load of the same frame brought back.
    EXPECT_EQ(engine.readFile("late.sav").substr(24), two.substr(24));
}

TEST(ScriptRun, MissingEntryFunctionIsFatal) {
    EngineRun engine;
    // Only lua_loop is defined, so calling lua_onInitGame fails and the engine exits with 1.
    writeGameFolder(engine.folder(), worldFileBytes({}), "function lua_loop() end\n");
    engine.start();
    EXPECT_EQ(engine.waitForExit(), 1);
    EXPECT_NE(engine.errors().find("Message: lua ('calling function lua_onInitGame'): "), std::string::npos)
        << engine.errors();
}

// Keys reach the script; Escape ends the run after the frame, unloading the object types.
TEST(ScriptRun, KeysObjectsAndShutdown) {
    EngineRun engine;
    const std::string script =
        "function lua_onInitGame() end\n"
        "function lua_onUninitGame() print('uninit') end\n"
        "function lua_getNbObjects() return 1 end\n"
        "function lua_load_0() print('load 0') end\n"
        "function lua_manage_0() end\n"
        "function lua_draw_0() end\n"
        "function lua_unload_0() print('unload 0') end\n"
        "function lua_loop()\n"
        "  clearBackground() draw3DWorld() draw2DWorld()\n"
        "  if getKey('q') == 1 then print('q held') end\n"
        "end\n";
    // The world places one object of type 0 at (5, 5, 5), and the script reports one object type,
    // whose load function prints at start.
    writeGameFolder(engine.folder(), worldFileBytes({}, {}, {{{5.f, 5.f, 5.f}, 0}}), script);
    engine.start();
    // The load print is awaited before the window, so keys are only sent once the script is
    // running.
    ASSERT_TRUE(engine.waitForOutput("lua print: load 0\n")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());
    // The key stays held until a frame has seen it; getKey returns 1 while it is down.
    engine.keyDown("q");
    EXPECT_TRUE(engine.waitForOutput("lua print: q held\n"));
    engine.keyUp("q");
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
    const std::string out = engine.output();
    // The script's uninit function runs before the object type's unload function.
    EXPECT_NE(out.find("lua print: uninit\nlua print: unload 0\n"), std::string::npos) << out;
}
