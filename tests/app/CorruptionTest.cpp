// Every single-byte corruption and every truncation of a small world file and of a saved game,
// read in-process through the fatal report's hook: a world file either loads or ends in the one
// report naming it, a saved game always loads what it can. The sanitizer build runs the same
// variants with address and undefined-behaviour checks.
#include "Animated3DModel.h"
#include "CaptureOutput.h"
#include "FatalReportCatcher.h"
#include "Font.h"
#include "GLTestContext.h"
#include "IndexedWorld.h"
#include "Player.h"
#include "SavedGame.h"
#include "ScriptState.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "World.h"
#include "WorldIndexator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

std::string floats(std::initializer_list<float> values) {
    std::string bytes;
    for (float v : values) bytes += leFloat(v);
    return bytes;
}

// Two cube types, one region holding three zones (shadow points on two faces, a shadowed face)
// and two custom objects: 393 bytes.
std::string smallWorld() {
    std::string bytes = "WORLD" + le32(1) + le32(2);
    for (const char* name : {"a", "b"}) {
        for (int face = 0; face < 6; ++face) bytes += le32(1) + name;
        bytes += std::string("\1\0\1\1", 4);
    }
    bytes += le32(0) + le32(0) + le32(0) + le32(1) + le32(1) + le32(1);
    const std::string triangle = le32(3) + floats({0.f, 0.f, 0.f, 5.f, 0.f, 0.f, 0.f, 5.f, 0.f});
    const std::string open = le32(0);
    bytes += le32(3) + le32(0);
    bytes += floats({15.f, 5.f, 15.f, 10.f, 10.f, 10.f}) + le32(0) + le32(0) + triangle + le32(-1) + open + open +
             open + open;
    bytes +=
        floats({45.f, 5.f, 15.f, 30.f, 10.f, 10.f}) + le32(1) + le32(0) + open + open + open + le32(-1) + open + open;
    bytes +=
        floats({15.f, 25.f, 15.f, 10.f, 10.f, 10.f}) + le32(1) + le32(7) + open + open + open + open + open + triangle;
    bytes += le32(2) + le32(0) + floats({5.f, 5.f, 5.f}) + le32(0) + floats({300.f, 10.f, 300.f}) + le32(1);
    return bytes;
}

class CorruptionTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        writeGameFolder(".");
    }
    TempFolder folder;
};

// The variants of one stretch of the file's bytes (the truncations with the last stretch). A
// changed byte of the region table's first index can move the file's regions far from the fresh
// table, which then spans up to the engine's limit of regions, each allocated: those stretches
// are the slow ones and run as tests of their own.
struct ByteStretch {
    const char* name;
    size_t begin, end;
};

void PrintTo(const ByteStretch& stretch, std::ostream* out) { *out << stretch.name; }

class WorldCorruptionTest : public CorruptionTest, public testing::WithParamInterface<ByteStretch> {};

TEST_P(WorldCorruptionTest, EveryDamagedWorldFileLoadsOrEndsInTheReport) {
    const std::string good = smallWorld();
    ASSERT_EQ(good.size(), 393u);
    const ByteStretch stretch = GetParam();
    writeFileBytes("world.dat", good);
    CaptureStdout quiet;
    IndexedWorld world(nullptr, nullptr);
    ASSERT_EQ(world.getNbCubeType(), 2);

    int loads = 0, reports = 0;
    std::string unexpected;  // the first report that does not name the file
    auto load = [&](const std::string& what) {
        const std::optional<std::string> report = catchFatalReport([&] { world.loadWorld(); });
        if (!report) {
            ++loads;
            return;
        }
        ++reports;
        const bool namesFile =
            report->find("World file 'world.dat'") != std::string::npos ||
            report->find("Condition: std::string(buf) == std::string(\"WORLD\")") != std::string::npos ||
            report->find("Condition: versionFile == 1") != std::string::npos;
        if (!namesFile && unexpected.empty()) unexpected = what + ":\n" + *report;
    };

    // One descriptor for all the variants: the byte is changed in place and put back.
    const int fd = ::open("world.dat", O_WRONLY);
    ASSERT_GE(fd, 0);
    for (size_t offset = stretch.begin; offset < stretch.end; ++offset) {
        for (int value = 0; value < 256; ++value) {
            const unsigned char byte = static_cast<unsigned char>(value);
            ASSERT_EQ(pwrite(fd, &byte, 1, static_cast<off_t>(offset)), 1);
            load("byte " + std::to_string(offset) + " = " + std::to_string(value));
        }
        ASSERT_EQ(pwrite(fd, &good[offset], 1, static_cast<off_t>(offset)), 1);
    }
    const bool withCuts = stretch.end == good.size();
    for (size_t length = 0; withCuts && length < good.size(); ++length) {
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(length)), 0);
        load("cut at " + std::to_string(length));
    }
    ::close(fd);
    quiet.take();

    const size_t bytes = stretch.end - stretch.begin;
    EXPECT_EQ(static_cast<size_t>(loads + reports), bytes * 256 + (withCuts ? good.size() : 0));
    EXPECT_TRUE(unexpected.empty()) << unexpected;
    // The untouched value at each offset loads, and every cut ends in the report.
    EXPECT_GE(static_cast<size_t>(loads), bytes);
    if (withCuts) {
        EXPECT_GE(static_cast<size_t>(reports), good.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Stretches, WorldCorruptionTest,
                         testing::Values(ByteStretch{"HeaderAndCubeTypes", 0, 81}, ByteStretch{"FirstIndexX", 81, 85},
                                         ByteStretch{"FirstIndexY", 85, 89}, ByteStretch{"FirstIndexZ", 89, 93},
                                         ByteStretch{"RegionsAndCuts", 93, 393}),
                         [](const testing::TestParamInfo<ByteStretch>& info) { return info.param.name; });

// The editor's reload of a damaged file keeps the world; shown for every truncation (the
// corruptions take the same road, as the fuzz target for world files checks).
TEST_F(CorruptionTest, EditorReloadOfACutFileKeepsTheWorld) {
    const std::string good = smallWorld();
    writeFileBytes("world.dat", good);
    CaptureStdout quiet;
    IndexedWorld world(nullptr, nullptr);
    const Int3 size = worldIndexator->tableRegionSize, min = worldIndexator->minIndex;
    for (size_t length = 0; length < good.size(); ++length) {
        writeFileBytes("world.dat", good.substr(0, length));
        std::string why;
        EXPECT_FALSE(world.loadWorld(&why)) << length;
        EXPECT_NE(why.find("World file 'world.dat'"), std::string::npos) << why;
        EXPECT_EQ(world.getNbCubeType(), 2);
        EXPECT_EQ(worldIndexator->tableRegionSize, size);
        EXPECT_EQ(worldIndexator->minIndex, min);
    }
}

// A saved game is read as far as it goes: every variant loads, never more variables than the
// file has room for, and the same bytes always give the same variables.
TEST_F(CorruptionTest, EveryDamagedSavedGameLoads) {
    CaptureStdout quiet;
    Font gameFont;
    World world(&gameFont, testSoundManager());
    quiet.take();
    Player& player = *world.player;

    globalVars = {{"coins", 12}, {"door", 1}, {"level", -3}};
    FILE* file = std::tmpfile();
    player.savePlayerState(file);
    saveGameFile(file);
    std::string good(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(&good[0], 1, good.size(), file), good.size());
    std::fclose(file);
    ASSERT_EQ(good.size(), 24u + 4u + 3u * 8u + 5u + 4u + 5u);

    auto load = [&](const std::string& bytes) {
        FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        player.loadPlayerState(f);
        loadGameFile(f);
        std::fclose(f);
        return globalVars;
    };
    int variants = 0;
    for (size_t offset = 0; offset < good.size(); ++offset) {
        for (int value = 0; value < 256; ++value) {
            std::string bytes = good;
            bytes[offset] = static_cast<char>(value);
            const std::map<std::string, int32_t> loaded = load(bytes);
            ASSERT_LE(loaded.size() * 8, bytes.size()) << offset << " = " << value;
            ASSERT_EQ(load(bytes), loaded) << offset << " = " << value;
            ++variants;
        }
    }
    for (size_t length = 0; length < good.size(); ++length) {
        const std::map<std::string, int32_t> loaded = load(good.substr(0, length));
        ASSERT_LE(loaded.size() * 8, length + 8) << "cut at " << length;
        ++variants;
    }
    EXPECT_EQ(variants, static_cast<int>(good.size() * 257));
    globalVars.clear();
}

}  // namespace
