/*
 * Starts the engine in generated game folders and checks its start-up through its output and
 * window: an 800 x 600 window, exit code 0 on Escape, the order of the start-up lines, the switch
 * to full screen with B and back with V, and that an extensions.txt that cannot be opened does not
 * stop it. Each test waits for the first draw and the window before it sends keys.
 */
#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

static const char* const startUpLines =
    "================ Initializing ...\n"
    "glutGet(GLUT_WINDOW_BUFFER_SIZE): ";

TEST(EngineStart, OpensWindowAndEscapeEndsWithZero) {
    EngineRun engine;
    writeGameFolder(engine.folder());
    engine.start();
    ASSERT_TRUE(engine.waitForOutput("================ Initialized, first draw ...\n")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());
    std::string geometry = runCommand("xdotool getwindowgeometry " + std::to_string(engine.windowId()));
    EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;

    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();

    const std::string out = engine.output();
    // rfind(text, 0) == 0 holds only when the output begins with these lines; the value printed
    // after the colon is not checked.
    EXPECT_EQ(out.rfind(startUpLines, 0), 0u) << out;
    size_t reload = out.find("==== Reload script file\n");
    size_t reloaded = out.find("==== Script file reloaded\n");
    size_t initialized = out.find("================ Initialized, first draw ...\n");
    // A missing line gives npos, the largest value, so any of the three lines missing or out of
    // order fails at least one of these comparisons.
    EXPECT_LT(reload, reloaded);
    EXPECT_LT(reloaded, initialized);
    EXPECT_EQ(engine.readFile("extensions.txt").rfind("supported:", 0), 0u);
    EXPECT_EQ(engine.errors(), "");
}

TEST(EngineStart, FullScreenOnBAndBackOnV) {
    EngineRun engine;
    writeGameFolder(engine.folder());
    engine.start();
    ASSERT_TRUE(engine.waitForWindow());
    ASSERT_TRUE(engine.waitForOutput("Initialized, first draw"));

    engine.key("b");
    EXPECT_TRUE(engine.waitForOutput("Rescaling to (1024,768)\n", 10));
    // The second B and the second V must print nothing, which the count of Rescaling lines at the
    // end checks.
    engine.key("b");  // already full screen: nothing more
    engine.key("v");
    EXPECT_TRUE(engine.waitForOutput("Rescaling to (800,600)\n", 10));
    engine.key("v");  // already windowed: nothing more
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0);

    const std::string out = engine.output();
    size_t first = out.find("Rescaling to (");
    // Passes only when no third Rescaling line follows the second; the two waits above have
    // already required one for each switch.
    EXPECT_EQ(out.find("Rescaling to (", out.find("Rescaling to (", first + 1) + 1), std::string::npos) << out;
}

TEST(EngineStart, UnwritableExtensionsFileDoesNotStopIt) {
    EngineRun engine;
    writeGameFolder(engine.folder());
    // Opening a directory as a file for writing fails whatever its permissions are.
    runCommand("mkdir " + engine.folder() + "/extensions.txt");  // cannot be opened as a file, even by root
    engine.start();
    ASSERT_TRUE(engine.waitForWindow());
    ASSERT_TRUE(engine.waitForOutput("Initialized, first draw"));
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
}
