#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <string>

// The committed starting game: the author edits at once, and Delete on a one-cube box built there
// removes it from the saved world.
TEST(EmptyGame, BuildADeleteAndSave) {
    EngineRun engine;
    ASSERT_TRUE(engine.startCommittedGame("empty")) << engine.output() << engine.errors();
    const std::string floorZone =
        leFloat(25.f) + leFloat(-5.f) + leFloat(25.f) + leFloat(50.f) + leFloat(10.f) + leFloat(50.f);
    const std::string oneCube =
        leFloat(5.f) + leFloat(5.f) + leFloat(5.f) + leFloat(10.f) + leFloat(10.f) + leFloat(10.f);
    ASSERT_NE(engine.readFile("world.dat").find(floorZone), std::string::npos);

    // A box from (0, 0, 0) to (1, 1, 1), saved.
    for (const char* key : {"a", "space", "Left", "Up", "Prior", "space", "s"}) engine.key(key);
    ASSERT_TRUE(engine.waitForOutput("==== World saved to file\n")) << engine.output();
    ASSERT_NE(engine.readFile("world.dat").find(oneCube), std::string::npos);
    engine.screenshot("editor");

    // Delete with the cursor at its lowest corner: its centre is off the grid, the box goes.
    engine.key("i");
    engine.key("Delete");
    ASSERT_TRUE(engine.waitForOutput("Deleted a box of 1 x 1 x 1 cubes (cube type 1) from (0, 0, 0)\n"))
        << engine.output();
    const size_t savedBefore = engine.output().rfind("==== World saved to file\n");
    engine.key("s");
    for (int wait = 0; wait < 100 && engine.output().rfind("==== World saved to file\n") == savedBefore; ++wait)
        runCommand("sleep 0.1");
    const std::string saved = engine.readFile("world.dat");
    EXPECT_EQ(saved.find(oneCube), std::string::npos);
    EXPECT_NE(saved.find(floorZone), std::string::npos);

    // Delete again: nothing there, said in one line.
    engine.key("Delete");
    EXPECT_TRUE(engine.waitForOutput("Nothing to delete at (0, 0, 0)\n")) << engine.output();
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
}
