// Both saves, the world file and a saved game, create, alter or remove no file but the one they
// name: the bytes reach a fresh hidden file first, the disk next, and the name last.
#include "CaptureOutput.h"
#include "Font.h"
#include "GLTestContext.h"
#include "IndexedWorld.h"
#include "Player.h"
#include "Region.h"
#include "SavedGame.h"
#include "ScriptState.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "World.h"
#include "WorldIndexator.h"
#include "platform/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One of the two saves: its usual file name, the save itself, and the bytes it must write.
struct Saver {
    const char* what;
    const char* fileName;
    bool (*save)(World& world, const std::string& name, std::string& why);
    std::string (*bytes)(World& world);
};

void PrintTo(const Saver& s, std::ostream* out) { *out << s.what; }

bool saveWorld(World& world, const std::string& name, std::string& why) {
    CaptureStdout quiet;
    return world.indexedWorld.saveWorld(name, &why);
}

// The world of these tests is the one of the game folder, unchanged.
std::string worldBytes(World&) { return worldFileBytes({}); }

bool saveGame(World& world, const std::string& name, std::string& why) {
    return writeSavedGame(name, *world.player, why);
}

std::string gameBytes(World& world) {
    FILE* file = std::tmpfile();
    world.player->savePlayerState(file);
    saveGameFile(file);
    std::string bytes(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

const Saver SAVERS[] = {
    {"World", "world.dat", saveWorld, worldBytes},
    {"SavedGame", "slot", saveGame, gameBytes},
};

mode_t modeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool isLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What the durable steps did, in order; a step named in `failing` fails with EIO instead.
std::vector<std::string> calls;
std::string failing;

int step(const char* name, int result) {
    calls.push_back(name);
    if (failing != name) return result;
    errno = EIO;
    return -1;
}

int recordSyncFile(int fd) { return step("sync file", ::fsync(fd)); }
int recordSyncFolder(int fd) { return step("sync folder", ::fsync(fd)); }
int recordRename(const char* from, const char* to) {
    // Not renamed when it fails: the rename is the step that makes the save happen.
    if (failing == "rename") return step("rename", 0);
    return step("rename", ::rename(from, to));
}

class AtomicSaveTest : public testing::TestWithParam<Saver> {
protected:
    void SetUp() override {
        ensureGLContext();
        writeGameFolder(".");
        CaptureStdout quiet;
        font = new Font();
        world = new World(font, testSoundManager());
        globalVars["score"] = 12;
        calls.clear();
        failing.clear();
        platform::atomicFileCalls = {recordSyncFile, recordSyncFolder, recordRename};
    }
    void TearDown() override {
        platform::atomicFileCalls = {::fsync, ::fsync, ::rename};
        CaptureStdout quiet;
        delete world;
        delete font;
        globalVars.clear();
    }
    bool save(const std::string& name, std::string& why) { return GetParam().save(*world, name, why); }
    bool save() {
        std::string why;
        const bool saved = save(GetParam().fileName, why);
        EXPECT_TRUE(saved) << why;
        EXPECT_EQ(why, "");  // nothing to warn of
        return saved;
    }

    TempFolder folder;
    Font* font = nullptr;
    World* world = nullptr;
};

}  // namespace

// The earlier "NAME.saving" was the temporary's fixed name: a save destroyed a file of that name.
TEST_P(AtomicSaveTest, OnlyTheNamedFileChanges) {
    const std::string name = GetParam().fileName;
    writeFileBytes(name + ".saving", "a file the script saved earlier");
    writeFileBytes("." + name, "a hidden file");
    std::vector<std::string> expected = folder.entries();
    if (name == "slot") expected.push_back("slot");  // a new file; the world file is there already
    std::sort(expected.begin(), expected.end());
    for (int time = 0; time < 2; ++time) {
        ASSERT_TRUE(save());
        EXPECT_EQ(folder.entries(), expected);
        EXPECT_EQ(readFileBytes(name + ".saving"), "a file the script saved earlier");
        EXPECT_EQ(readFileBytes("." + name), "a hidden file");
        EXPECT_EQ(readFileBytes(name), GetParam().bytes(*world));
    }
}

TEST_P(AtomicSaveTest, SymbolicLinksAreWrittenThrough) {
    const std::string name = GetParam().fileName;
    ASSERT_EQ(mkdir("saves", 0755), 0);
    struct Case {
        const char* what;
        const char* link;    // what the name points to
        const char* target;  // the file that gets the bytes
        bool targetExists;
    };
    const Case cases[] = {
        {"to a file", "saves/kept", "saves/kept", true},
        {"to a file not yet there", "saves/new", "saves/new", false},
        {"to a link to a file", "saves/hop", "saves/kept", true},
        {"by an absolute path", "", "saves/kept", true},
    };
    ASSERT_EQ(symlink("kept", "saves/hop"), 0);  // relative to the link's own folder
    for (const Case& c : cases) {
        const std::string link = *c.link ? c.link : folder.path() + "/saves/kept";
        std::remove(name.c_str());
        std::remove("saves/new");
        if (c.targetExists) writeFileBytes(c.target, "old");
        ASSERT_EQ(symlink(link.c_str(), name.c_str()), 0);
        ASSERT_TRUE(save()) << c.what;
        EXPECT_TRUE(isLink(name)) << c.what;
        char read[4096] = {0};
        ASSERT_GT(readlink(name.c_str(), read, sizeof read - 1), 0);
        EXPECT_EQ(std::string(read), link) << c.what;
        EXPECT_EQ(readFileBytes(c.target), GetParam().bytes(*world)) << c.what;
    }
}

TEST_P(AtomicSaveTest, PermissionBitsStay) {
    const std::string name = GetParam().fileName;
    for (mode_t mode : {0600, 0640, 0604, 0755}) {
        writeFileBytes(name, "old");
        ASSERT_EQ(chmod(name.c_str(), mode), 0);
        ASSERT_TRUE(save());
        EXPECT_EQ(modeOf(name), mode) << std::oct << mode;
    }
    // A new file gets the usual bits: everyone may read and write, less the umask.
    for (mode_t mask : {022, 077, 002}) {
        std::remove(name.c_str());
        const mode_t previous = umask(mask);
        ASSERT_TRUE(save());
        umask(previous);
        EXPECT_EQ(modeOf(name), 0666 & ~mask) << std::oct << mask;
    }
}

// The data reaches the disk before the rename makes it the file, and the rename reaches it after.
TEST_P(AtomicSaveTest, SyncedBeforeAndAfterTheRename) {
    ASSERT_TRUE(save());
    EXPECT_EQ(calls, (std::vector<std::string>{"sync file", "rename", "sync folder"}));
}

TEST_P(AtomicSaveTest, AFailedStepChangesNothing) {
    const std::string name = GetParam().fileName;
    writeFileBytes(name, "the previous file");
    const std::vector<std::string> before = folder.entries();
    for (const char* step : {"sync file", "rename"}) {
        failing = step;
        std::string why;
        EXPECT_FALSE(save(name, why)) << step;
        EXPECT_THAT(why, testing::HasSubstr(std::strerror(EIO))) << step;
        EXPECT_EQ(readFileBytes(name), "the previous file") << step;
        EXPECT_EQ(folder.entries(), before) << step;  // the temporary is gone
    }
}

// Once renamed into place the new file is the file: a folder that cannot be flushed after the
// rename makes a save that a crash may still undo, which it says, not a failed save.
TEST_P(AtomicSaveTest, AFolderThatCannotBeFlushedKeepsTheSaveAndSaysSo) {
    const std::string name = GetParam().fileName;
    writeFileBytes(name, "the previous file");
    const std::vector<std::string> before = folder.entries();
    failing = "sync folder";
    std::string why;
    EXPECT_TRUE(save(name, why));
    EXPECT_THAT(why, testing::HasSubstr("its folder could not be flushed to the disk (" +
                                        std::string(std::strerror(EIO)) + "), so a crash may still undo the save"));
    EXPECT_EQ(readFileBytes(name), GetParam().bytes(*world));
    EXPECT_EQ(folder.entries(), before);
    failing.clear();
    EXPECT_TRUE(save());
}

INSTANTIATE_TEST_SUITE_P(Saves, AtomicSaveTest, testing::ValuesIn(SAVERS),
                         [](const testing::TestParamInfo<Saver>& info) { return std::string(info.param.what); });

// Editor S that cannot write says so on one line and goes on: the file and the world in memory
// stay as they were, and a later S that can write saves.
TEST(EditorSave, AFailedSaveKeepsTheEditorRunning) {
    TempFolder folder;
    ensureGLContext();
    writeGameFolder(".");
    Font* font;
    World* world;
    {
        CaptureStdout quiet;
        font = new Font();
        world = new World(font, testSoundManager());
    }
    const std::string before = readFileBytes("world.dat");
    ASSERT_TRUE(world->indexedWorld.addCubeZone(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 0));
    failing = "rename";
    calls.clear();
    platform::atomicFileCalls = {recordSyncFile, recordSyncFolder, recordRename};
    std::string out;
    {
        CaptureStdout lines;
        world->editor.handleEditorKey('s', 0);
        out = lines.take();
    }
    EXPECT_EQ(out,
              "==== Saving world to file 'world.dat'\n"
              "Could not save the world, the file and the world stay as they were: World file 'world.dat': "
              "cannot be written (" +
                  std::string(std::strerror(EIO)) + ")\n");
    EXPECT_EQ(readFileBytes("world.dat"), before);
    EXPECT_EQ(worldIndexator->regionAt(Float3(5.f, 5.f, 5.f))->zones.size(), 1u);

    // Saved, but the folder could not be flushed: said as such, and the work still counts as
    // unsaved, so that the autosave keeps its copy.
    failing = "sync folder";
    world->editor.autosave.noteChange();  // the zone above was added past the editor
    {
        CaptureStdout lines;
        world->editor.handleEditorKey('s', 0);
        EXPECT_EQ(lines.take(),
                  "==== Saving world to file 'world.dat'\n==== World saved to file\n"
                  "World file 'world.dat' is saved, but its folder could not be flushed to the disk (" +
                      std::string(std::strerror(EIO)) + "), so a crash may still undo the save\n");
    }
    EXPECT_EQ(readFileBytes("world.dat").size(), before.size() + 56u);
    EXPECT_TRUE(world->editor.autosave.hasUnsavedChanges());

    failing.clear();
    {
        CaptureStdout lines;
        world->editor.handleEditorKey('s', 0);
        EXPECT_EQ(lines.take(), "==== Saving world to file 'world.dat'\n==== World saved to file\n");
    }
    EXPECT_FALSE(world->editor.autosave.hasUnsavedChanges());
    platform::atomicFileCalls = {::fsync, ::fsync, ::rename};
    EXPECT_EQ(readFileBytes("world.dat").size(), before.size() + 56u);  // one zone without shadows
    CaptureStdout quiet;
    delete world;
    delete font;
}
