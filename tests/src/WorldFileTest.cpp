#include "CaptureOutput.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "GLTestContext.h"
#include "IndexedWorld.h"
#include "Region.h"
#include "Scene3D.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "TestPictures.h"
#include "WorldIndexator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A world file with no cube types and a region section of the given place and size, every
// region empty unless `firstRegion` replaces the first record.
std::string worldBytes(Int3 min, Int3 size, const std::string& firstRegion = "") {
    std::string bytes = "WORLD" + le32(1) + le32(0);
    for (int i = 0; i < 3; ++i) bytes += le32(min[i]);
    for (int i = 0; i < 3; ++i) bytes += le32(size[i]);
    const int regions = size.x() * size.y() * size.z();
    for (int r = 0; r < regions; ++r)
        bytes += r == 0 && !firstRegion.empty() ? firstRegion : le32(0) + le32(0) + le32(0) + le32(0);
    return bytes;
}

class WorldFileTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        writeGameFolder(".");
    }
    IndexedWorld* open(const std::string& bytes) {
        writeFileBytes("world.dat", bytes);
        CaptureStdout quiet;
        return new IndexedWorld(nullptr, nullptr);
    }
    void save(IndexedWorld* world) {
        CaptureStdout quiet;
        world->saveWorld();
    }
    TempFolder folder;
};

}  // namespace

TEST_F(WorldFileTest, NewWorldIs165Bytes) {
    const std::string fresh = worldBytes(Int3(-1, -1, -1), Int3(2, 2, 2));
    ASSERT_EQ(fresh.size(), 165u);
    writeFileBytes("world.dat", fresh);
    CaptureStdout lines;
    IndexedWorld* world = new IndexedWorld(nullptr, nullptr);
    world->saveWorld();
    EXPECT_EQ(lines.take(),
              "==== Loading world from file 'world.dat'\n==== Loading world done\n"
              // The water comes after the world file.
              "Loading image 'water.png'\n"
              "==== Saving world to file 'world.dat'\n==== World saved to file\n");
    EXPECT_EQ(readFileBytes("world.dat"), fresh);
    delete world;
    EXPECT_EQ(cubeTypeManager, nullptr);
    EXPECT_EQ(worldIndexator, nullptr);
}

TEST_F(WorldFileTest, SaveAndLoadKeepEverything) {
    IndexedWorld* world = open(worldBytes(Int3(-1, -1, -1), Int3(2, 2, 2)));
    const std::string names[6] = {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"};
    const bool repeat[3] = {true, false, true};
    CaptureStdout added;
    EXPECT_EQ(world->addCubeType(names, repeat, true), 0);
    EXPECT_EQ(added.take().rfind("Add cube type with a.png, etc. and collidable = 1\n", 0), 0u);
    ASSERT_TRUE(world->addCubeZone(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 0));
    ASSERT_TRUE(world->addCubeZone(Float3(705.f, -5.f, 5.f), Float3(10.f, 10.f, 10.f), 0));
    EXPECT_FALSE(world->addCubeZone(Float3(320.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 0));  // spans two regions
    Region* region = worldIndexator->getRegion(worldIndexator->regionIndexOf(Float3(5.f, 5.f, 5.f)));
    CubeZone& zone = region->zones[0];
    zone.reserved = 77;
    zone.shadowTriangles[1] = {Float3(1.f, 2.f, 3.f), Float3(4.f, 5.f, 6.f), Float3(7.f, 8.f, 9.f)};
    zone.faceShadowed[2] = true;
    zone.shadowTriangles[2] = {Float3(1.f, 1.f, 1.f), Float3(1.f, 1.f, 1.f), Float3(1.f, 1.f, 1.f)};
    world->addCustomObject(Float3(-50.f, 3.f, 2.f), 4);
    region = worldIndexator->getRegion(worldIndexator->regionIndexOf(Float3(-50.f, 3.f, 2.f)));
    region->objects[0].localVariable1 = 9.f;
    save(world);
    const std::string saved = readFileBytes("world.dat");
    delete world;

    world = open(saved);
    ASSERT_EQ(world->getNbCubeType(), 1);
    CubeType* type = world->getCubeType(0);
    EXPECT_EQ(type->faceTextureNames[5], "f.png");
    EXPECT_TRUE(type->textureRepeat[0]);
    EXPECT_FALSE(type->textureRepeat[1]);
    EXPECT_TRUE(type->isCollidable);
    const Region* back = worldIndexator->getRegion(worldIndexator->regionIndexOf(Float3(5.f, 5.f, 5.f)));
    ASSERT_EQ(back->zones.size(), 1u);
    EXPECT_EQ(back->zones[0].reserved, 77);
    EXPECT_EQ(back->zones[0].shadowTriangles[1].size(), 3u);
    EXPECT_EQ(back->zones[0].shadowTriangles[1][2], Float3(7.f, 8.f, 9.f));
    EXPECT_TRUE(back->zones[0].faceShadowed[2]);
    EXPECT_TRUE(back->zones[0].shadowTriangles[2].empty());
    const Region* objects = worldIndexator->getRegion(worldIndexator->regionIndexOf(Float3(-50.f, 3.f, 2.f)));
    ASSERT_EQ(objects->objects.size(), 1u);
    EXPECT_EQ(objects->objects[0].id, 4);
    EXPECT_EQ(objects->objects[0].localVariable1, 0.f);
    EXPECT_EQ(worldIndexator->tableRegionSize, Int3(4, 2, 2));
    save(world);
    EXPECT_EQ(readFileBytes("world.dat"), saved);  // byte for byte
    delete world;
}

TEST_F(WorldFileTest, RegionSectionsAndMerging) {
    // A zone list with 8 extra bytes after its items; the table of the file starts at (0, 0, 0).
    const std::string zone = le32(0) + le32(0) + le32(0) + le32(0x41200000) + le32(0x41200000) + le32(0x41200000) +
                             le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    const std::string region = le32(1) + le32(8) + zone + "12345678" + le32(0) + le32(0);
    IndexedWorld* world = open(worldBytes(Int3(0, 0, 0), Int3(1, 1, 1), region));
    EXPECT_EQ(worldIndexator->minIndex, Int3(-1, -1, -1));
    EXPECT_EQ(worldIndexator->getRegion(Int3(1, 1, 1))->zones.size(), 1u);

    writeFileBytes("world2.dat", worldBytes(Int3(-3, 0, 0), Int3(1, 1, 1), region));
    world->importWorldFile();
    world->importWorldFile();
    EXPECT_EQ(worldIndexator->minIndex, Int3(-3, -1, -1));  // grown downward
    EXPECT_EQ(worldIndexator->getRegion(Int3(0, 1, 1))->zones.size(), 2u);
    EXPECT_EQ(world->getNbCubeType(), 0);
    delete world;
}

// A face count other than -1 is a face without shadow whose points are read only when the count
// is positive; the extra bytes of a list are skipped only when their length is positive.
TEST_F(WorldFileTest, CountsTheFormatAllowsLoad) {
    auto zoneWithFaces = [](int32_t first, int32_t others) {
        std::string zone = leFloat(5.f) + leFloat(5.f) + leFloat(5.f) + leFloat(10.f) + leFloat(10.f) + leFloat(10.f) +
                           le32(0) + le32(0) + le32(first);
        for (int face = 1; face < 6; ++face) zone += le32(others);
        return zone;
    };
    struct Case {
        const char* what;
        std::string region;
        size_t nbZones;
    };
    const Case cases[] = {
        {"face counts -2 and below", le32(1) + le32(0) + zoneWithFaces(-2, INT32_MIN) + le32(0) + le32(0), 1},
        {"extra length -1 on both lists", le32(1) + le32(-1) + zoneWithFaces(0, 0) + le32(0) + le32(-1), 1},
        {"extra length far below zero", le32(0) + le32(INT32_MIN) + le32(0) + le32(-8), 0},
    };
    for (const Case& c : cases) {
        IndexedWorld* world = open(worldBytes(Int3(0, 0, 0), Int3(1, 1, 1), c.region));
        const Region* region = worldIndexator->getRegion(Int3(1, 1, 1));
        ASSERT_EQ(region->zones.size(), c.nbZones) << c.what;
        for (const CubeZone& zone : region->zones)
            for (int face = 0; face < 6; ++face) {
                EXPECT_FALSE(zone.faceShadowed[face]) << c.what;
                EXPECT_TRUE(zone.shadowTriangles[face].empty()) << c.what;
            }
        // The editor's reload takes the file as well.
        std::string why;
        CaptureStdout quiet;
        EXPECT_TRUE(world->loadWorld(&why)) << c.what << ": " << why;
        delete world;
    }
}

// A reload clears the cube types before it makes the file's: the shadow picture they all share is
// freed with the last old type and loaded again for the first new one, between the two lines.
TEST_F(WorldFileTest, ReloadFreesTheOldTypesBeforeMakingTheNew) {
    IndexedWorld* world = open(worldFileBytes({"old.png", "old.png"}));
    writeFileBytes("world.dat", worldFileBytes({"new.png"}));
    const std::string expected =
        "==== Loading world from file 'world.dat'\n"
        "Freeing image 'black_semi_transparent.png'\n"
        "Loading image 'black_semi_transparent.png'\n"
        "==== Loading world done\n";
    for (bool editor : {true, false}) {
        CaptureStdout out;
        std::string why;
        EXPECT_TRUE(editor ? world->loadWorld(&why) : world->loadWorld()) << why;
        EXPECT_EQ(out.take(), expected) << (editor ? "the editor's reload" : "the plain load");
        EXPECT_EQ(world->getCubeType(0)->faceTextureNames[0], "new.png");
    }
    delete world;
}

// Merging a second file discards the vertex batches of the regions the file holds, and only
// those: the next frame builds one region again.
TEST_F(WorldFileTest, MergeRebuildsOnlyTheFileRegions) {
    writeCubeTexture(".", "same.png", 100, 100, 100);
    IndexedWorld* world = open(worldFileBytes(
        {"same.png"}, {{{-15.f, 5.f, 5.f}, {10.f, 10.f, 10.f}, 0, 0}, {{5.f, 5.f, 5.f}, {10.f, 10.f, 10.f}, 0, 0}}));
    scene3D->camera.position() = Float3(5.f, 5.f, 5.f);
    worldIndexator->viewDistance = 1500.f;
    auto addedLine = [] {
        CaptureStdout out;
        worldIndexator->drawRegions(false);
        const std::string text = out.take();
        const size_t at = text.find("Added ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_THAT(addedLine(), testing::StartsWith("Added 2 regions"));
    const std::string zone = leFloat(25.f) + leFloat(5.f) + leFloat(5.f) + leFloat(10.f) + leFloat(10.f) +
                             leFloat(10.f) + le32(0) + le32(0) + std::string(24, '\0');
    writeFileBytes("world2.dat", worldBytes(Int3(0, 0, 0), Int3(1, 1, 1), le32(1) + le32(0) + zone + le32(0) + le32(0)));
    std::string why;
    ASSERT_TRUE(world->importWorldFile(&why)) << why;
    EXPECT_EQ(addedLine(), "Added 1 regions (1 VBO, 48 vertices)");
    delete world;
}

TEST_F(WorldFileTest, DamagedFilesAreFatal) {
    const std::string good = worldBytes(Int3(-1, -1, -1), Int3(2, 2, 2));
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::string hugeCount = good;
    hugeCount.replace(9, 4, le32(1000000));
    std::string negativeSize = good;
    negativeSize.replace(25, 4, le32(-2));
    std::string hugeZones = good;
    hugeZones.replace(37, 4, le32(0x7FFFFFFF));
    const std::string badZone =
        le32(1) + le32(0) + std::string(24, '\0') + le32(-4) + std::string(28, '\0') + le32(0) + le32(0);
    const std::string nanCentre = le32(1) + le32(0) + le32(0x7FC00000) + std::string(52, '\0') + le32(0) + le32(0);
    const Case cases[] = {
        {"not a world", "HELLO" + good.substr(5), "Condition: std::string(buf) == std::string(\"WORLD\")"},
        {"version 2", good.substr(0, 5) + le32(2) + good.substr(9), "Condition: versionFile == 1"},
        {"cut in the table", good.substr(0, 30), "ends inside a number"},
        {"cut in the regions", good.substr(0, 100), "ends inside a number"},
        {"cube type count past the file", hugeCount, "cube type count 1000000 exceeds"},
        {"table size not positive", negativeSize, "region table size -2 is not positive"},
        {"zone count past the file", hugeZones, "zone count 2147483647 exceeds"},
        {"negative cube type", worldBytes(Int3(-1, -1, -1), Int3(1, 1, 1), badZone), "a zone of cube type -4"},
        {"NaN centre", worldBytes(Int3(-1, -1, -1), Int3(1, 1, 1), nanCentre), "not a finite number"},
        {"huge table",
         worldBytes(Int3(0, 0, 0), Int3(1, 1, 1)).substr(0, 25) + le32(100000) + le32(100000) + le32(100000),
         "larger than the engine's limit"},
        // 2^22 along each axis: the product of the three overflows 64 bits.
        {"table sizes whose product overflows",
         worldBytes(Int3(0, 0, 0), Int3(1, 1, 1)).substr(0, 25) + le32(1 << 22) + le32(1 << 22) + le32(1 << 22),
         "larger than the engine's limit"},
    };
    for (const Case& c : cases) {
        writeFileBytes("world.dat", c.bytes);
        EXPECT_EXIT(new IndexedWorld(nullptr, nullptr), testing::ExitedWithCode(1), testing::HasSubstr(c.message))
            << c.what;
    }
    // Cut in the header: the magic is compared as text with what was read, and the version is
    // read over its preset of -1, so a cut magic fails the magic and a cut version the version.
    for (size_t length = 0; length < 9; ++length) {
        writeFileBytes("world.dat", good.substr(0, length));
        EXPECT_EXIT(new IndexedWorld(nullptr, nullptr), testing::ExitedWithCode(1),
                    testing::HasSubstr(length < 5 ? "Condition: std::string(buf) == std::string(\"WORLD\")"
                                                  : "Condition: versionFile == 1\nMessage: World file 'world.dat'"))
            << length << " bytes";
    }
    EXPECT_EXIT(new IndexedWorld(nullptr, nullptr), testing::ExitedWithCode(1), testing::HasSubstr("ERROR : "));
}

// Shadow points are checked a list at a time: a non-finite value anywhere in a list, in either
// half of a pair of floats or in the odd last one, is refused; the largest finite values load.
TEST_F(WorldFileTest, ShadowPointsMustBeFinite) {
    auto zoneWithPoints = [](const std::vector<uint32_t>& words) {
        std::string zone = std::string(24, '\0') + le32(0) + le32(0) + le32(static_cast<int32_t>(words.size() / 3));
        for (uint32_t w : words) zone += le32(static_cast<int32_t>(w));
        zone += le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
        return worldBytes(Int3(-1, -1, -1), Int3(1, 1, 1), le32(1) + le32(0) + zone + le32(0) + le32(0));
    };
    const std::vector<uint32_t> largest = {0x7f7fffff, 0xff7fffff, 0x00000001, 0x7f7fffff, 0x80000000, 0x3f800000};
    writeFileBytes("world.dat", zoneWithPoints(largest));
    {
        CaptureStdout quiet;
        delete new IndexedWorld(nullptr, nullptr);
    }
    for (size_t nbWords : {3u, 6u})
        for (size_t at = 0; at < nbWords; ++at)
            for (uint32_t bad : {0x7f800000u, 0xff800000u, 0x7fc00001u}) {
                if (bad != 0x7f800000u && at != nbWords - 1) continue;  // every place once, every kind at the end
                std::vector<uint32_t> words(largest.begin(), largest.begin() + nbWords);
                words[at] = bad;
                writeFileBytes("world.dat", zoneWithPoints(words));
                EXPECT_EXIT(new IndexedWorld(nullptr, nullptr), testing::ExitedWithCode(1),
                            testing::HasSubstr("not a finite number"))
                    << nbWords << " words, bad at " << at;
            }
}

TEST_F(WorldFileTest, FailedSaveKeepsTheOldFile) {
    const std::string fresh = worldBytes(Int3(-1, -1, -1), Int3(2, 2, 2));
    IndexedWorld* world = open(fresh);
    world->addCustomObject(Float3(1.f, 1.f, 1.f), 1);
    save(world);
    EXPECT_EQ(readFileBytes("world.dat").size(), fresh.size() + 16u);

    // A write that fails part way through a large file (the file size limit stands in for a
    // full disk) is reported, and neither the old file nor a partial temporary stays damaged.
    const std::string before = readFileBytes("world.dat");
    for (int i = 0; i < 3000; ++i) world->addCubeZone(Float3(5.f, 5.f, 5.f), Float3(1.f, 1.f, 1.f), 0);
    for (CubeZone& zone : worldIndexator->regionAt(Float3(5.f, 5.f, 5.f))->zones)
        zone.shadowTriangles[3].assign(24, Float3(1.f, 2.f, 3.f));
    auto saveWithSmallLimit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{300000, 300000};
        setrlimit(RLIMIT_FSIZE, &limit);
        save(world);
    };
    EXPECT_EXIT(saveWithSmallLimit(), testing::ExitedWithCode(1),
                testing::HasSubstr("World file 'world.dat': cannot be written"));
    EXPECT_EQ(readFileBytes("world.dat"), before);
    for (const std::string& name : folder.entries())
        EXPECT_TRUE(name == "world.dat" || name.find("world.dat") == std::string::npos) << "left behind: " << name;
    delete world;
}

// Every truncation of a world with zones, shadows and objects ends in the report (exit code 1);
// each variant is read in a forked child: loading touches no GL while the file has no cube types.
TEST_F(WorldFileTest, EveryTruncationIsReportedAndNoDamageCrashes) {
    IndexedWorld* world = open(worldBytes(Int3(-1, -1, -1), Int3(2, 2, 2)));
    world->addCubeZone(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 0);
    Region* region = worldIndexator->getRegion(worldIndexator->regionIndexOf(Float3(5.f, 5.f, 5.f)));
    region->zones[0].shadowTriangles[3] = {Float3(1.f, 2.f, 3.f), Float3(4.f, 5.f, 6.f), Float3(7.f, 8.f, 9.f)};
    region->zones[0].faceShadowed[0] = true;
    world->addCustomObject(Float3(-5.f, 1.f, 1.f), 2);
    save(world);
    delete world;
    const std::string whole = readFileBytes("world.dat");
    // Exit code of loading the bytes in a forked child: 0 loaded, 1 reported, other = crashed.
    auto load = [](const std::string& bytes) {
        writeFileBytes("world.dat", bytes);
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            // The report's exit must not run the parent's GL and X exit handlers in this child.
            std::atexit([] { _exit(1); });
            IndexedWorld loaded(nullptr, nullptr);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_EQ(load(whole.substr(0, length)), 1) << "truncated at " << length;
    // Damaged bytes anywhere load or are reported, never crash (valid variants have no types).
    for (size_t offset = 9; offset < whole.size(); ++offset) {
        std::string damaged = whole;
        damaged[offset] = '\xFF';
        int code = load(damaged);
        EXPECT_TRUE(code == 0 || code == 1) << "byte " << offset << ": exit " << code;
    }
}
