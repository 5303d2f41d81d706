// Saves that cannot complete: a read-only game folder and a full disk. Neither the world file nor
// a saved game may be left cut short, and a good file is never replaced by a bad one. The disk is
// a small tmpfs the test mounts, so the full-disk cases (and the read-only one, which a root
// process would otherwise write through) need root and are skipped without it.
#include "CaptureOutput.h"
#include "FatalReportCatcher.h"
#include "Font.h"
#include "GLTestContext.h"
#include "IndexedWorld.h"
#include "SavedGame.h"
#include "ScriptState.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "World.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

enum Fault { READ_ONLY_FOLDER, FULL_DISK, ONE_PAGE_LEFT };

struct FaultCase {
    const char* name;
    Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// A game folder on its own small tmpfs, with a world and a saved game large enough to need
// several pages, both written while the disk was still fine.
class SaveFaultTest : public testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting the small disk needs root";
        char name[] = "/tmp/cubist-disk-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        mountPoint = name;
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
            rmdir(mountPoint.c_str());
            mountPoint.clear();
            GTEST_SKIP() << "tmpfs cannot be mounted here";
        }
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previousFolder = cwd;
        ASSERT_EQ(chdir(mountPoint.c_str()), 0);
        ensureGLContext();
        writeGameFolder(".");
        CaptureStdout quiet;
        font_ = new Font();
        world = new World(font_, testSoundManager());
        for (int i = 0; i < 200; ++i)
            world->indexedWorld.addCubeZone(Float3(5.f + 10.f * (i % 30), 5.f, 5.f + 10.f * (i / 30)),
                                            Float3(10.f, 10.f, 10.f), 0);
        world->indexedWorld.saveWorld();
        // Like the world, more than a page.
        for (int i = 0; i < 300; ++i) globalVars["variable " + std::to_string(i)] = i;
        std::string why;
        ASSERT_TRUE(writeSavedGame("game.sav", *world->player, why)) << why;
        goodWorld = readFileBytes("world.dat");
        goodGame = readFileBytes("game.sav");
        ASSERT_GT(goodWorld.size(), 8192u);
        ASSERT_GT(goodGame.size(), 4096u);
    }
    void TearDown() override {
        if (mountPoint.empty()) return;
        {
            CaptureStdout quiet;
            delete world;
            delete font_;
        }
        globalVars.clear();
        EXPECT_EQ(chdir(previousFolder.c_str()), 0);
        umount2(mountPoint.c_str(), MNT_DETACH);
        rmdir(mountPoint.c_str());
    }

    void applyFault(Fault fault) {
        if (fault == READ_ONLY_FOLDER) {
            ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
            return;
        }
        struct statvfs disk;
        ASSERT_EQ(statvfs(".", &disk), 0);
        const size_t page = disk.f_bsize;
        size_t left = static_cast<size_t>(disk.f_bavail) * page - (fault == ONE_PAGE_LEFT ? page : 0);
        FILE* filler = std::fopen("filler", "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(page, 'x');
        for (; left >= page; left -= page)
            if (std::fwrite(block.data(), 1, page, filler) != page) break;
        std::fclose(filler);
        ASSERT_EQ(statvfs(".", &disk), 0);
        ASSERT_LE(disk.f_bavail, fault == ONE_PAGE_LEFT ? 1u : 0u);
    }

    void removeFault(Fault fault) {
        if (fault == READ_ONLY_FOLDER)
            ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT, "size=1m"), 0);
        else
            std::remove("filler");
    }

    std::string mountPoint, previousFolder;
    Font* font_ = nullptr;
    World* world = nullptr;
    std::string goodWorld, goodGame;
};

TEST_P(SaveFaultTest, FailedSavesKeepThePreviousFiles) {
    const Fault fault = GetParam().fault;
    applyFault(fault);
    const std::vector<std::string> before = folderEntries(".");

    std::optional<std::string> report;
    {
        CaptureStdout quiet;
        report = catchFatalReport([&] { world->indexedWorld.saveWorld(); });
    }
    ASSERT_TRUE(report.has_value()) << "the world was saved on a " << GetParam().name;
    EXPECT_NE(report->find("World file 'world.dat'"), std::string::npos) << *report;
    EXPECT_EQ(readFileBytes("world.dat"), goodWorld);

    globalVars["variable 0"] = -1;
    std::string why;
    EXPECT_FALSE(writeSavedGame("game.sav", *world->player, why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(readFileBytes("game.sav"), goodGame);
    EXPECT_EQ(folderEntries("."), before);  // no temporary left beside either file

    // Once there is room again, both saves go through and the world loads back.
    removeFault(fault);
    CaptureStdout quiet;
    world->indexedWorld.saveWorld();
    EXPECT_TRUE(writeSavedGame("game.sav", *world->player, why)) << why;
    EXPECT_NE(readFileBytes("game.sav"), goodGame);
    EXPECT_TRUE(world->indexedWorld.loadWorld(&why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest,
                         testing::Values(FaultCase{"ReadOnlyFolder", READ_ONLY_FOLDER},
                                         FaultCase{"FullDisk", FULL_DISK}, FaultCase{"OnePageLeft", ONE_PAGE_LEFT}),
                         [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
