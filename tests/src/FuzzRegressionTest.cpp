// Inputs the fuzz targets found, fed through the same roads (the fatal report caught in-process
// through its hook). Each case is what the input did before its fix.
#include "CaptureOutput.h"
#include "FatalReportCatcher.h"
#include "Font.h"
#include "GLTestContext.h"
#include "IndexedWorld.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "World.h"
#include "WorldIndexator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A world file without cube types whose region section has the given place and size, all its
// regions empty; `regions` overrides how many records follow.
std::string regionSection(Int3 min, Int3 size, int regions = -1) {
    std::string bytes = "WORLD" + le32(1) + le32(0);
    for (int i = 0; i < 3; ++i) bytes += le32(min[i]);
    for (int i = 0; i < 3; ++i) bytes += le32(size[i]);
    if (regions < 0) regions = size.x() * size.y() * size.z();
    for (int r = 0; r < regions; ++r) bytes += le32(0) + le32(0) + le32(0) + le32(0);
    return bytes;
}

class FuzzRegressionTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        writeGameFolder(".");
    }
    TempFolder folder;
};

// Files the editor's reload or merge once answered with the region table's fatal report (with
// the fresh table the file's regions outgrow the limit), or with a million regions allocated
// before the file was found too short. Each road now refuses them with the reason and keeps the
// world; the start-up load ends in the report naming the file.
TEST_F(FuzzRegressionTest, WorldFilesTheTableCannotHold) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"one region far along z", regionSection(Int3(0, 0, 589823), Int3(1, 1, 1)),
         "its regions and the table's together exceed the engine's limit of 2097152 regions"},
        {"one region far below on x", regionSection(Int3(-1048576, 0, 0), Int3(1, 1, 1)),
         "its regions and the table's together exceed"},
        {"a million regions in a few bytes", regionSection(Int3(0, 0, 0), Int3(100, 100, 100), 2),
         "the file ends inside a number: its 1000000 regions need 16000000 bytes, 32 are left"},
    };
    CaptureStdout quiet;
    IndexedWorld world(nullptr, nullptr);
    for (const Case& c : cases) {
        writeFileBytes("world.dat", c.bytes);
        writeFileBytes("world2.dat", c.bytes);
        std::string why;
        EXPECT_FALSE(world.loadWorld(&why)) << c.what;
        EXPECT_NE(why.find(std::string("World file 'world.dat': ") + c.reason), std::string::npos)
            << c.what << ": " << why;
        why.clear();
        EXPECT_FALSE(world.importWorldFile(&why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(worldIndexator->tableRegionSize, Int3(2, 2, 2)) << c.what;
        EXPECT_EQ(worldIndexator->minIndex, Int3(-1, -1, -1)) << c.what;

        const std::optional<std::string> report = catchFatalReport([&] { world.loadWorld(); });
        ASSERT_TRUE(report.has_value()) << c.what;
        EXPECT_NE(report->find(std::string("Message: World file 'world.dat': ") + c.reason), std::string::npos)
            << *report;
    }
}

// A merge whose file fits the engine alone, as does the world, but not both together.
TEST_F(FuzzRegressionTest, MergeBeyondTheTableLimitKeepsTheWorld) {
    writeFileBytes("world.dat", regionSection(Int3(-300000, -1, -1), Int3(1, 1, 1)));
    writeFileBytes("world2.dat", regionSection(Int3(300000, -1, -1), Int3(1, 1, 1)));
    CaptureStdout quiet;
    IndexedWorld world(nullptr, nullptr);
    const Int3 size = worldIndexator->tableRegionSize;
    ASSERT_EQ(size, Int3(300001, 2, 2));
    std::string why;
    EXPECT_FALSE(world.importWorldFile(&why));
    EXPECT_EQ(why,
              "World file 'world2.dat': its regions and the world's together exceed the engine's limit of 2097152 "
              "regions");
    EXPECT_EQ(worldIndexator->tableRegionSize, size);
    const std::optional<std::string> report = catchFatalReport([&] { world.importWorldFile(); });
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("Message: " + why), std::string::npos) << *report;
}

// Script calls that once overflowed 32-bit arithmetic further down (seen by the sanitizer
// build): pixel positions beyond any screen.
TEST_F(FuzzRegressionTest, ScriptArgumentsFarOffTheScreen) {
    const char* const snippets[] = {
        "local s = load2DSprite('logo.png') draw2DSprite(s, 021474836489, 10) draw2DSprite(s, -1e300, 1e300)",
        "drawText('far', 2147483647, 2147483647) drawText('far', -2147483648, -1e20)",
    };
    CaptureStdout quiet;
    Font gameFont;
    World world(&gameFont, testSoundManager());
    currentWorld = &world;
    for (const char* snippet : snippets) {
        writeFileBytes("world.lua",
                       std::string("function lua_onInitGame() end\nfunction lua_onUninitGame() end\n") + snippet);
        ScriptHost* host = nullptr;
        const std::optional<std::string> report =
            catchFatalReport([&] { host = new ScriptHost(testSoundManager(), &gameFont); });
        EXPECT_FALSE(report.has_value()) << snippet << "\n" << *report;
        delete host;
    }
    currentWorld = nullptr;
    globalVars.clear();
}

}  // namespace
