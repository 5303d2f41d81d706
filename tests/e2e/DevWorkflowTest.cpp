/*
 * Drives the built engine binary end to end in two ways: runEngine runs it through a shell with no
 * display and splits what it prints into standard output, standard error and exit status, while
 * EngineRun starts it in a window the test can send keys to, take screenshots of and wait on.
 * startBreakable writes a game folder around BREAKABLE_SCRIPT and returns once the first frame is
 * drawn. windowPart cuts the engine window out of a whole-screen screenshot, and largestDifference
 * compares two such cuts channel by channel. Tests that rewrite world.lua wait for the window
 * before pressing F5, and the sleeps let frames reach the screen before a screenshot.
 */
#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// A game author's loop: the command line, F5 reloading world.lua, development mode keeping the
// program alive through script errors, F12 screenshots, make install and --new.

namespace {

// Wraps s in single quotes so the shell reads it as one word; each quote inside becomes '\''
// (close, escaped quote, reopen), so it's turns into 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct CommandResult {
    std::string out, err;
    int exitCode;
};

// Runs the engine binary with arguments and no display: a window it tried to open would fail.
CommandResult runEngine(const std::string& arguments, const std::string& binary = CUBIST_BINARY,
                        const std::string& folder = "/tmp") {
    // Standard error goes to a file named after this test process's pid, so it can be read back
    // apart from the captured standard output.
    const std::string err = "/tmp/cubist-e2e-stderr-" + std::to_string(::getpid());
    // The arguments are deliberately not quoted, so the shell splits them into words; echo appends
    // "exit=" and the engine's status after whatever the engine printed.
    const std::string out = runCommand("cd " + shellQuote(folder) + " && env -u DISPLAY " + shellQuote(binary) + " " +
                                       arguments + " 2>" + err + "; echo \"exit=$?\"");
    CommandResult result;
    // rfind takes the last "exit=", so engine output that happens to contain the same text does
    // not move the split; mark + 5 skips the five characters of "exit=".
    const size_t mark = out.rfind("exit=");
    result.out = out.substr(0, mark);
    result.exitCode = std::stoi(out.substr(mark + 5));
    // The stderr file is read and then deleted in the same shell command.
    result.err = runCommand("cat " + err + "; rm -f " + err);
    return result;
}

// The engine window's pixels from a whole-screen picture.
Picture windowPart(const EngineRun& engine, const Picture& screen) {
    // xwininfo prints the upper-left X and Y before Width and Height, and sed -n prints only the
    // value after each label, so the stream yields x, y, width, height in the order read below.
    std::istringstream info(runCommand("xwininfo -id " + std::to_string(engine.windowId()) +
                                       " | sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*Width: *//p; "
                                       "s/.*Height: *//p'"));
    int x = 0, y = 0;
    Picture part;
    info >> x >> y >> part.width >> part.height;
    for (int row = 0; row < part.height; ++row)
        for (int column = 0; column < part.width; ++column) {
            int p[3];
            screen.pixel(x + column, y + row, p);
            // Off the screen (the window may start at -1) counts as black.
            for (int c : p) part.rgb.push_back(static_cast<unsigned char>(std::max(c, 0)));
        }
    return part;
}

// The largest difference of one colour channel; -1 when the sizes differ.
int largestDifference(const Picture& a, const Picture& b) {
    // Two empty pictures also give -1 rather than 0, so a test expecting 0 only passes on real,
    // equal pixels.
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return -1;
    int largest = 0;
    // The channel bytes are promoted to int before subtracting, so a negative difference reaches
    // std::abs intact.
    for (size_t i = 0; i < a.rgb.size(); ++i) largest = std::max(largest, std::abs(a.rgb[i] - b.rgb[i]));
    return largest;
}

// A still picture: the fog colour and one line of text; E held calls a function that does not exist.
const char* const BREAKABLE_SCRIPT =
    "function lua_onInitGame() setFogColor(30, 60, 90) print('init') end\n"
    "function lua_onUninitGame() end\n"
    "function lua_getNbObjects() return 0 end\n"
    "function lua_loop()\n"
    "  clearBackground()\n"
    "  drawText('Still picture', 100, 100)\n"
    "  if getKey('e') == 1 then broken() end\n"
    "end\n";

// The breakable game started with the arguments, its window found and its frames on the screen.
bool startBreakable(EngineRun& engine, const std::vector<std::string>& arguments = {}) {
    // The world file has no cube types, so the picture is only the fog colour and the text the
    // script draws.
    writeGameFolder(engine.folder(), worldFileBytes({}), BREAKABLE_SCRIPT);
    engine.startWith(arguments);
    // Both the console line and the window must appear; returning false lets the caller's ASSERT
    // fail and show standard error.
    if (!engine.waitForOutput("================ Initialized, first draw ...\n") || !engine.waitForWindow())
        return false;
    // Past the loading screen.
    runCommand("sleep 0.5");
    return true;
}

}  // namespace

TEST(CommandLineRun, HelpVersionAndWrongArguments) {
    const CommandResult help = runEngine("--help");
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 only matches at index 0, which makes this a prefix test: the usage
    // line must come first.
    EXPECT_EQ(help.out.rfind("Usage: cubist [--dev] [GAME_FOLDER]\n", 0), 0u) << help.out;
    for (const char* part : {"F5", "F12", "world.dat", "world.lua"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;

    const CommandResult version = runEngine("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("cubist ", 0), 0u) << version.out;

    struct Case {
        const char* arguments;
        const char* line;
    };
    const Case cases[] = {
        {"--fast", "cubist: unknown option '--fast' (cubist --help shows the usage)\n"},
        {"no-such-game", "cubist: there is no game folder 'no-such-game'\n"},
        {"--dev no-such-game", "cubist: there is no game folder 'no-such-game'\n"},
    };
    // Each wrong command line must end with exit code 2, exactly that one line on standard error
    // and nothing on standard output; with --dev in front, the missing folder is still what gets
    // reported.
    for (const Case& c : cases) {
        const CommandResult wrong = runEngine(c.arguments);
        EXPECT_EQ(wrong.exitCode, 2) << c.arguments;
        EXPECT_EQ(wrong.err, c.line);
        EXPECT_EQ(wrong.out, "");
    }
}

TEST(CommandLineRun, GameFolderArgumentRunsTheGameThere) {
    EngineRun engine;
    runCommand("mkdir " + shellQuote(engine.folder() + "/mygame"));
    writeGameFolder(engine.folder() + "/mygame", worldFileBytes({}), BREAKABLE_SCRIPT);
    engine.startWith({"mygame"});
    ASSERT_TRUE(engine.waitForOutput("================ Initialized, first draw ...\n")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0);
    // extensions.txt appears inside mygame and not in the starting folder, which shows the engine
    // ran inside the folder it was given.
    EXPECT_TRUE(engine.hasFile("mygame/extensions.txt"));
    EXPECT_FALSE(engine.hasFile("extensions.txt"));
}

TEST(DevWorkflow, F5ReloadsTheScriptAndKeepsThePlayerAndTheGlobalVariables) {
    EngineRun engine;
    writeGameFolder(engine.folder(), worldFileBytes({}),
                    "frame = 0\n"
                    "function lua_onInitGame() setPlayerMovementNone() print('init v1') end\n"
                    "function lua_onUninitGame() print('uninit v1') end\n"
                    "function lua_getNbObjects() return 0 end\n"
                    "function lua_loop()\n"
                    "  frame = frame + 1\n"
                    "  clearBackground() draw3DWorld() draw2DWorld()\n"
                    "  if frame == 3 then setPlayerPosition(100, 50, 200) setGlobalVar('coins', 7) print('ready') end\n"
                    "end\n");
    engine.start();
    ASSERT_TRUE(engine.waitForOutput("lua print: ready\n")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());
    // The new script defines no frame variable, so printing "frame starts again" shows the reload
    // started from a fresh Lua state instead of keeping the old globals.
    engine.writeFile("world.lua",
                     "function lua_onInitGame() print('init v2') setGlobalVar('coins', 0) setGlobalVar('fresh', 1) end\n"
                     "function lua_onUninitGame() end\n"
                     "function lua_getNbObjects() return 0 end\n"
                     "function lua_loop()\n"
                     "  clearBackground() draw3DWorld() draw2DWorld()\n"
                     "  if not shown then\n"
                     "    shown = 1\n"
                     "    local x, y, z = getPlayerPosition()\n"
                     "    print('v2 at ' .. x .. ' ' .. y .. ' ' .. z)\n"
                     "    print('coins ' .. getGlobalVar('coins') .. ' fresh ' .. getGlobalVar('fresh'))\n"
                     "    if frame == nil then print('frame starts again') end\n"
                     "  end\n"
                     "end\n");
    engine.key("F5");
    ASSERT_TRUE(engine.waitForOutput("frame starts again\n")) << engine.output() << engine.errors();
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0);
    const std::string out = engine.output();
    // The order is fixed: the old script's uninit runs, then the new file loads, then the new
    // init, and only then is the reload announced.
    EXPECT_NE(out.find("==== Reload script file\nlua print: uninit v1\n"
                       "Loading script 'world.lua' ... done.\nlua print: init v2\n==== Script file reloaded\n"),
              std::string::npos)
        << out;
    // coins keeps the 7 set before the reload even though init v2 sets it to 0, while fresh, which
    // did not exist before, keeps init's 1; the player also stays at 100 50 200.
    EXPECT_NE(out.find("lua print: v2 at 100 50 200\nlua print: coins 7 fresh 1\n"), std::string::npos) << out;
}

TEST(DevWorkflow, DevModeShowsTheErrorAndF5BringsTheGameBack) {
    EngineRun engine;
    ASSERT_TRUE(startBreakable(engine, {"--dev"})) << engine.errors();
    const Picture running = windowPart(engine, engine.screenshot("running"));

    // The script reads E as held within a frame, so the key stays down until the error line
    // appears and is released afterwards.
    engine.keyDown("e");
    const bool stopped = engine.waitForOutput("==== Script stopped by an error; F5 reloads it\n");
    engine.keyUp("e");
    ASSERT_TRUE(stopped) << engine.output() << engine.errors();
    // The error screen is drawn in that frame and shown by the next one.
    runCommand("sleep 0.3");
    EXPECT_NE(engine.errors().find("Script stopped: lua ('calling function lua_loop'): world.lua:7: attempt to "
                                   "call global 'broken' (a nil value)\n"),
              std::string::npos)
        << engine.errors();
    const Picture failed = windowPart(engine, engine.screenshot("failed"));
    // A channel difference above 40 shows the error screen replaced the still picture.
    EXPECT_GT(largestDifference(running, failed), 40);
    EXPECT_TRUE(engine.isRunning());

    // A opens the editor and closes it again; the program stays.
    engine.key("a");
    engine.key("a");
    EXPECT_TRUE(engine.isRunning());

    engine.writeFile("world.lua", std::string(BREAKABLE_SCRIPT) + "print('fixed')\n");
    engine.key("F5");
    ASSERT_TRUE(engine.waitForOutput("lua print: fixed\n")) << engine.output();
    ASSERT_TRUE(engine.waitForOutput("==== Script file reloaded\n"));
    // Two frames for the fixed script's picture to reach the screen.
    runCommand("sleep 0.5");
    const Picture back = windowPart(engine, engine.screenshot("back"));
    // A difference of exactly 0 means the fixed script draws the same picture as before the error.
    EXPECT_EQ(largestDifference(running, back), 0);
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0);
}

TEST(DevWorkflow, WithoutDevModeTheSameErrorEndsInTheReport) {
    EngineRun engine;
    ASSERT_TRUE(startBreakable(engine)) << engine.errors();
    engine.keyDown("e");
    // E stays held while waiting, so the exit comes from the script error.
    const int code = engine.waitForExit();
    engine.keyUp("e");
    EXPECT_EQ(code, 1);
    EXPECT_NE(engine.errors().find("ERROR : The program aborted unexpectedly."), std::string::npos);
    EXPECT_NE(engine.errors().find("\nMessage: lua ('calling function lua_loop'): world.lua:7: attempt to call "
                                   "global 'broken' (a nil value)\n"),
              std::string::npos)
        << engine.errors();
}

TEST(DevWorkflow, DevModeFromTheEnvironmentOutlivesAnErrorInTheFile) {
    EngineRun engine;
    writeGameFolder(engine.folder(), worldFileBytes({}), "function lua_onInitGame(\n");
    // CUBIST_DEV=1 in the environment turns on dev mode without --dev, and the script's syntax
    // error is caught while loading, before any frame runs.
    engine.startWith({}, {"CUBIST_DEV=1"});
    ASSERT_TRUE(engine.waitForOutput("==== Script stopped by an error; F5 reloads it\n")) << engine.errors();
    EXPECT_NE(engine.output().find("Loading script 'world.lua' ... failed.\n"), std::string::npos);
    EXPECT_NE(engine.errors().find("Script stopped: lua ('in file world.lua'): world.lua:"), std::string::npos);
    ASSERT_TRUE(engine.waitForWindow());
    engine.writeFile("world.lua", BREAKABLE_SCRIPT);
    engine.key("F5");
    ASSERT_TRUE(engine.waitForOutput("lua print: init\n")) << engine.output();
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0);
}

TEST(DevWorkflow, F12SavesThePictureTheUserSees) {
    EngineRun engine;
    ASSERT_TRUE(startBreakable(engine)) << engine.errors();
    engine.key("F12");
    // The screenshot message ends with ".png" and a newline, so waiting for that suffix waits for
    // the file to be written.
    ASSERT_TRUE(engine.waitForOutput(".png\n"));
    const Picture outside = windowPart(engine, engine.screenshot("outside"));
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0);

    const std::string out = engine.output();
    const std::string prefix = "Screenshot saved into file ";
    const size_t at = out.find(prefix + "screenshots/");
    ASSERT_NE(at, std::string::npos) << out;
    // The name runs from just after the prefix to the end of that line, so it is a path relative
    // to the game folder beginning with screenshots/.
    const std::string name = out.substr(at + prefix.size(), out.find('\n', at) - at - prefix.size());
    const Picture shot = readPicture(engine.folder() + "/" + name);
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
    // The saved file must match, pixel for pixel, what was on screen inside the window.
    EXPECT_EQ(largestDifference(shot, outside), 0) << name;
}

TEST(DevWorkflow, InstalledEngineMakesAndRunsANewGame) {
    EngineRun engine;
    const std::string stage = engine.folder() + "/stage";
    // The build folder is the binary's directory; tr removes dirname's trailing newline so the
    // path can be quoted and reused.
    const std::string buildDir = runCommand("dirname " + shellQuote(CUBIST_BINARY) + " | tr -d '\\n'");
    // DESTDIR puts the install under the test's stage folder, so the find below looks for the
    // staged binary there.
    runCommand("DESTDIR=" + shellQuote(stage) + " cmake --install " + shellQuote(buildDir) + " > /dev/null");
    const std::string installed = runCommand("find " + shellQuote(stage) + " -path '*/bin/cubist' | tr -d '\\n'");
    ASSERT_NE(installed, "");
    // The staged path should show the default /usr/local prefix.
    EXPECT_NE(installed.find("/usr/local/bin/cubist"), std::string::npos) << installed;

    const CommandResult made = runEngine("--new mygame", installed, engine.folder());
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(engine.hasFile("mygame/world.lua"));
    EXPECT_TRUE(engine.hasFile("mygame/world.dat"));
    EXPECT_EQ(engine.readFile("mygame/world.lua"), readFileBytes(CUBIST_SOURCE_DIR "/games/empty/world.lua"));
    // Running --new again with the same name must fail and say the folder already exists, so the
    // existing game is not overwritten.
    const CommandResult again = runEngine("--new mygame", installed, engine.folder());
    EXPECT_NE(again.exitCode, 0);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;

    // The game made by the installed binary is started with that same binary.
    engine.startWith({"mygame"}, {}, installed);
    ASSERT_TRUE(engine.waitForOutput("================ Initialized, first draw ...\n")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
}
