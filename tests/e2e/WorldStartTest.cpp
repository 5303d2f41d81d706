#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

// The world is loaded after the loading screen and before the script; the player comes after
// the world file, and the world is deleted in the orderly shutdown (its textures are freed).
TEST(WorldStart, LoadsTheWorldThenThePlayer) {
    EngineRun engine;
    writeCubeTexture(engine.folder(), "red.png", 200, 0, 0);
    writeGameFolder(engine.folder(), worldFileBytes({"red.png"}, {{{5.f, 5.f, 5.f}, {10.f, 10.f, 10.f}, 0, 0}}));
    engine.start();
    ASSERT_TRUE(engine.waitForOutput("================ Initialized, first draw ...\n")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();

    const std::string out = engine.output();
    const char* const inOrder[] = {"Freeing image 'logo.png'\n",     "==== Loading world from file 'world.dat'\n",
                                   "==== Loading world done\n",      "Loading image 'water.png'\n",
                                   "==== Loading player\n",          "==== Player loaded\n",
                                   "Loading image 'blue_sky.png'\n", "==== Reload script file\n",
                                   "Freeing image 'water.png'\n"};
    size_t at = 0;
    for (const char* line : inOrder) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << out;
        at = found;
    }
    // Types read from the file are not announced as added.
    EXPECT_EQ(out.find("Add cube type"), std::string::npos);
    EXPECT_EQ(engine.errors(), "");
}

TEST(WorldStart, MissingWorldFileIsFatal) {
    EngineRun engine;
    writeGameFolder(engine.folder());
    runCommand("rm " + engine.folder() + "/world.dat");
    engine.start();
    EXPECT_EQ(engine.waitForExit(), 1);
    EXPECT_NE(engine.errors().find("ERROR : "), std::string::npos);
    EXPECT_NE(engine.errors().find("fd != NULL"), std::string::npos) << engine.errors();
}

// The committed games hold everything the engine loads, and their scripts run.
TEST(WorldStart, CommittedGamesStart) {
    for (const char* game : {"demo", "empty"}) {
        EngineRun engine;
        ASSERT_TRUE(engine.startCommittedGame(game)) << game << engine.errors();
        engine.key("Escape");
        EXPECT_EQ(engine.waitForExit(), 0) << game << engine.errors();
        EXPECT_NE(engine.output().find("Loading script 'world.lua' ... done.\n"), std::string::npos) << game;
    }
}
