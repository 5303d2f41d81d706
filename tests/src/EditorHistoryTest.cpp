#include "CaptureOutput.h"
#include "CubeType.h"
#include "EngineConstants.h"
#include "EditorWorld.h"
#include "Font.h"
#include "GLTestContext.h"
#include "Image.h"
#include "IndexedWorld.h"
#include "KeyboardManager.h"
#include "Region.h"
#include "Scene2D.h"
#include "Scene3D.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "TestPictures.h"
#include "World.h"
#include "WorldIndexator.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const int F2 = KEY_F1 + 1, F3 = KEY_F1 + 2, CTRL_Z = 26, CTRL_Y = 25;

// Zones in two regions and an object, three cube types (0 red, 1 green, 2 blue), and the world
// file this makes, which L brings back between cases.
std::string baseWorld() {
    return worldFileBytes({"red.png", "green.png", "blue.png"},
                          {{{10.f, 10.f, 10.f}, {20.f, 20.f, 20.f}, 0, 0},
                           {{50.f, 10.f, 30.f}, {20.f, 20.f, 20.f}, 1, 0},
                           {{55.f, 5.f, 5.f}, {10.f, 10.f, 10.f}, 2, 0},
                           {{-100.f, 10.f, 10.f}, {20.f, 20.f, 20.f}, 1, 0}},
                          {{{30.f, 0.f, 30.f}, 4}});
}

class EditorHistoryTest : public EditorWorldTest {
protected:
    void SetUp() override { makeWorld(baseWorld()); }
    // One object type, so that X places one.
    std::string press(int key, const std::vector<int>& held = {}) { return pressKey(key, held, 1); }
    // The world as a world file.
    std::string worldBytes() {
        std::string why;
        CaptureStdout quiet;
        EXPECT_TRUE(world->indexedWorld.saveWorld("snapshot.dat", &why)) << why;
        return readFileBytes("snapshot.dat");
    }
};

}  // namespace

// Each command, then its undo, gives back the world file's bytes from before; its redo the bytes
// the command made.
TEST_F(EditorHistoryTest, UndoAndRedoOfEachCommand) {
    writeFileBytes("world2.dat", worldFileBytes({"red.png"}, {{{-300.f, 300.f, 15.f}, {10.f, 10.f, 10.f}, 0, 0}},
                                                {{{200.f, -200.f, 5.f}, 7}}));
    std::vector<unsigned char> grey(16 * 16 * 3);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(i % 40);
    writePng("world_heightmap.png", 16, 16, false, grey);
    writeCubeTexture(".", "new.png", 1, 2, 3);

    struct Case {
        const char* command;
        Int3 cursor;
        std::function<void()> prepare;  // keys before the world is compared
        std::function<void()> run;      // the command's key or keys
    };
    // The held keys are copied: an initializer list's array ends with the call that made it.
    auto key = [this](int k, std::vector<int> held = {}) { return [this, k, held] { press(k, held); }; };
    auto dialog = [this](int opener) {
        return [this, opener] {
            press(opener, {F3});
            for (char c : std::string("new.png")) press(c);
            for (int i = 0; i < 6; ++i) press(13);
            for (int answer : {'y', 'n', 'y'}) press(answer);
        };
    };
    const Case cases[] = {
        {"space", Int3(30, 0, 0), key(' '),
         [this] {
             editor->cursor = Int3(34, 2, -3);  // across a region border: two zones, one step
             press(' ');
         }},
        {"Delete", Int3(1, 1, 1), {}, key(KEY_DELETE)},
        {"F2 + Delete", Int3(0, 0, 0), {}, key(KEY_DELETE, {F2})},
        {"D", Int3(5, 0, 1), {}, key('d')},
        {"F2 + D", Int3(5, 0, 1), {}, key('d', {F2})},
        {"G", Int3(3, 20, 3), {}, key('g')},
        {"G", Int3(-3, 5, -3), {}, key('g', {'4'})},
        {"F2 + G", Int3(0, 0, 0), {}, key('g', {F2})},
        {"H", Int3(1, 1, 1), {}, key('h')},
        {"F2 + H", Int3(1, 1, 1), {}, key('h', {F2})},
        {"V + arrow", Int3(1, 1, 1), {}, key(KEY_RIGHT, {'v'})},
        {"V + arrow", Int3(1, 1, 1), {}, key(KEY_PAGE_UP, {'v'})},  // into a region the table grows by
        {"R", Int3(0, 0, 0), [] { worldIndexator->growToInclude(Int3(3, 3, 3)); }, key('r')},
        {"X", Int3(40, 3, -50), {}, key('x')},
        {"F3 + Q", Int3(0, 0, 0), dialog('q'), key('y')},
        {"F3 + M", Int3(0, 0, 0), dialog('m'), key('n')},
        {"F3 + R", Int3(0, 0, 0), {}, key('r', {F3})},
        {"W", Int3(0, 0, 0), {}, key('w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        press('l');  // the base world, with no history
        editor->cursor = c.cursor;
        editor->currentCubeType = 0;
        if (c.prepare) c.prepare();
        const std::string before = worldBytes();
        const int typeBefore = editor->currentCubeType;
        c.run();
        const std::string after = worldBytes();
        ASSERT_NE(after, before) << "the command changed nothing";
        ASSERT_EQ(editor->history.nbUndoSteps(), 1u);

        const std::string undone = press(CTRL_Z);
        EXPECT_EQ(undone.rfind(std::string("Undo ") + c.command + ": restored ", 0), 0u) << undone;
        EXPECT_EQ(worldBytes(), before);
        EXPECT_EQ(editor->currentCubeType, typeBefore);
        const std::string redone = press(CTRL_Y);
        EXPECT_EQ(redone.rfind(std::string("Redo ") + c.command + ": restored ", 0), 0u) << redone;
        EXPECT_EQ(worldBytes(), after);
        // And back again: steps can go to and fro.
        press(CTRL_Z);
        EXPECT_EQ(worldBytes(), before);
    }
}

TEST_F(EditorHistoryTest, TheUndoLineCountsWhatItRestored) {
    editor->cursor = Int3(0, 0, 0);
    press(KEY_DELETE, {F2});
    EXPECT_EQ(press(CTRL_Z), "Undo F2 + Delete: restored 4 zones and 1 objects\n");
    EXPECT_EQ(press(CTRL_Y), "Redo F2 + Delete: restored 0 zones and 0 objects\n");
    EXPECT_EQ(press(CTRL_Y), "Nothing to redo\n");
    press(CTRL_Z);
    EXPECT_EQ(press(CTRL_Z), "Nothing to undo\n");
}

TEST_F(EditorHistoryTest, CommandsThatChangeNothingLeaveNoStep) {
    editor->cursor = Int3(7, 7, 7);  // no zone centred there
    press(KEY_DELETE);
    editor->cursor = Int3(2000, 0, 0);  // outside the table
    press('d');
    press(KEY_RIGHT);  // cursor moves are not edits
    EXPECT_EQ(editor->history.nbUndoSteps(), 0u);
    EXPECT_FALSE(editor->autosave.hasUnsavedChanges());
}

TEST_F(EditorHistoryTest, ANewCommandDropsTheRedoSteps) {
    editor->cursor = Int3(1, 1, 1);
    press('x');
    press(CTRL_Z);
    EXPECT_EQ(editor->history.nbRedoSteps(), 1u);
    editor->cursor = Int3(2, 1, 1);
    press('x');
    EXPECT_EQ(editor->history.nbRedoSteps(), 0u);
    EXPECT_EQ(press(CTRL_Y), "Nothing to redo\n");
    EXPECT_EQ(nbObjects(), 2u);
}

TEST_F(EditorHistoryTest, LoadingClearsTheHistory) {
    editor->cursor = Int3(1, 1, 1);
    press(KEY_DELETE);
    press(CTRL_Z);
    press(KEY_DELETE);
    press('l');
    EXPECT_EQ(editor->history.nbUndoSteps(), 0u);
    EXPECT_EQ(editor->history.nbRedoSteps(), 0u);
    EXPECT_EQ(editor->history.bytes(), 0u);
    EXPECT_EQ(press(CTRL_Z), "Nothing to undo\n");
}

TEST_F(EditorHistoryTest, TheHistoryKeepsWithinItsBoundsOldestDroppedFirst) {
    EditorHistory& history = editor->history;
    history.maxSteps = 3;
    for (int i = 0; i < 5; ++i) {
        editor->cursor = Int3(i, 0, 0);
        press('x');
    }
    EXPECT_EQ(history.nbUndoSteps(), 3u);
    for (int i = 0; i < 3; ++i) press(CTRL_Z);
    EXPECT_EQ(press(CTRL_Z), "Nothing to undo\n");
    EXPECT_EQ(nbObjects(), 1u + 2u);  // the first two objects stay: their steps were dropped

    // By memory: each step holds one object here, so a bound of two and a half steps keeps two.
    history.clear();
    history.maxSteps = 64;
    press('x');
    const size_t stepBytes = history.bytes();
    ASSERT_GT(stepBytes, 0u);
    history.maxBytes = stepBytes * 5 / 2;
    for (int i = 0; i < 4; ++i) {
        editor->cursor = Int3(0, i, 0);
        press('x');
        EXPECT_LE(history.bytes(), history.maxBytes);
    }
    EXPECT_EQ(history.nbUndoSteps(), 2u);
    // The newest step stays even alone above the bound.
    history.maxBytes = 1;
    editor->cursor = Int3(0, 0, 9);
    press('x');
    EXPECT_EQ(history.nbUndoSteps(), 1u);
    press(CTRL_Z);
    EXPECT_EQ(nbObjects(), 1u + 2u + 5u);
}

TEST_F(EditorHistoryTest, UndoKeepsTheCurrentCubeTypeValid) {
    editor->currentCubeType = 2;
    press('r', {F3});  // removes type 2, the current one becomes 1
    EXPECT_EQ(editor->currentCubeType, 1);
    press(CTRL_Z);
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 3);
    EXPECT_EQ(editor->currentCubeType, 2);
    press(CTRL_Y);
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 2);
    EXPECT_EQ(editor->currentCubeType, 1);
    scene2D->begin2D();
    CaptureStdout quiet;
    editor->drawEditorOverlay(font, 0);  // would assert on a type that no longer exists
}

TEST_F(EditorHistoryTest, AutosaveAfterTwoMinutesOfUnsavedChanges) {
    int64_t now = 1000;
    EditorAutosave& autosave = editor->autosave;
    autosave.clock = [&now] { return now; };
    IndexedWorld& indexedWorld = world->indexedWorld;
    const std::string saved = readFileBytes("world.dat");

    EXPECT_FALSE(autosave.update(indexedWorld));  // nothing unsaved
    now += 10 * EditorAutosave::PERIOD_MS;
    EXPECT_FALSE(autosave.update(indexedWorld));
    editor->cursor = Int3(1, 1, 1);
    press('x');
    EXPECT_TRUE(autosave.hasUnsavedChanges());
    now += EditorAutosave::PERIOD_MS - 1;
    EXPECT_FALSE(autosave.update(indexedWorld));
    EXPECT_FALSE(std::filesystem::exists("world.dat.autosave"));
    now += 1;
    EXPECT_TRUE(autosave.update(indexedWorld));
    EXPECT_EQ(readFileBytes("world.dat.autosave"), worldBytes());
    EXPECT_EQ(readFileBytes("world.dat"), saved);  // never written by the autosave
    // Written once per change: nothing new, nothing written, even at the end of the run.
    now += 10 * EditorAutosave::PERIOD_MS;
    EXPECT_FALSE(autosave.update(indexedWorld));
    EXPECT_FALSE(autosave.writeNow(indexedWorld));
    EXPECT_TRUE(autosave.hasUnsavedChanges());

    // An undo is a change too; the period counts from the first change not yet written.
    press(CTRL_Z);
    now += EditorAutosave::PERIOD_MS / 2;
    press(CTRL_Y);
    now += EditorAutosave::PERIOD_MS / 2;
    EXPECT_TRUE(autosave.update(indexedWorld));

    // At the end of a run the changes not yet written are written at once.
    press(CTRL_Z);
    EXPECT_TRUE(autosave.writeNow(indexedWorld));
    EXPECT_EQ(readFileBytes("world.dat.autosave"), worldBytes());

    // S and L clear the unsaved state.
    press('x');
    press('s');
    EXPECT_FALSE(autosave.hasUnsavedChanges());
    EXPECT_FALSE(autosave.writeNow(indexedWorld));
    press('x');
    press('l');
    EXPECT_FALSE(autosave.hasUnsavedChanges());
    now += 10 * EditorAutosave::PERIOD_MS;
    EXPECT_FALSE(autosave.update(indexedWorld));
}

TEST_F(EditorHistoryTest, AFailedAutosaveLeavesThePreviousFileAndTheEditorGoesOn) {
    namespace fs = std::filesystem;
    int64_t now = 0;
    editor->autosave.clock = [&now] { return now; };
    struct Case {
        const char* blocker;  // a folder where the writing needs a file
        const char* expected;
    };
    // The rename over the autosave's name fails.
    const Case cases[] = {{"world.dat.autosave", "cannot be written"}};
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocker);
        writeFileBytes("world.dat.autosave", "previous");
        if (c.blocker == std::string("world.dat.autosave")) fs::remove("world.dat.autosave");
        fs::create_directory(c.blocker);
        editor->cursor = Int3(++x, 1, 1);
        press('x');
        now += EditorAutosave::PERIOD_MS;
        CaptureStdout out;
        EXPECT_FALSE(editor->autosave.update(world->indexedWorld));
        const std::string line = out.take();
        EXPECT_EQ(line.find("Could not write the autosave: "), line.find('\n') + 1) << line;
        EXPECT_NE(line.find(c.expected), std::string::npos) << line;
        if (fs::is_regular_file("world.dat.autosave")) {
            EXPECT_EQ(readFileBytes("world.dat.autosave"), "previous");
        }
        EXPECT_TRUE(fs::is_directory(c.blocker));
        fs::remove_all(c.blocker);
        // Tried again a period later, when it succeeds.
        EXPECT_FALSE(editor->autosave.update(world->indexedWorld));
        now += EditorAutosave::PERIOD_MS;
        EXPECT_TRUE(editor->autosave.update(world->indexedWorld));
        EXPECT_EQ(readFileBytes("world.dat.autosave"), worldBytes());
    }
}

TEST_F(EditorHistoryTest, TheStartUpLineTellsWhereUnsavedWorkIs) {
    namespace fs = std::filesystem;
    const std::string line =
        "Unsaved editor work from an earlier run is in 'world.dat.autosave', newer than 'world.dat': to use "
        "it, rename it to 'world.dat'\n";
    struct Case {
        const char* what;
        bool hasAutosave;
        int ageAgainstWorld;  // seconds: positive when the autosave is newer
        std::string expected;
    };
    const Case cases[] = {{"no autosave", false, 0, ""},
                          {"older autosave", true, -60, ""},
                          {"same time", true, 0, ""},
                          {"newer autosave", true, 60, line}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("world.dat.autosave");
        if (c.hasAutosave) {
            writeFileBytes("world.dat.autosave", readFileBytes("world.dat"));
            fs::last_write_time("world.dat.autosave",
                                fs::last_write_time("world.dat") + std::chrono::seconds(c.ageAgainstWorld));
        }
        CaptureStdout out;
        EXPECT_EQ(EditorAutosave::reportUnsavedWork(), !c.expected.empty());
        EXPECT_EQ(out.take(), c.expected);
    }
    // The editor says it as the world starts.
    CaptureStdout out;
    delete world;
    world = new World(font, testSoundManager());
    editor = &world->editor;
    EXPECT_NE(out.take().find(line), std::string::npos);
}

// The overlay reads on a white background: a dark panel lies behind the help and status lines.
TEST_F(EditorHistoryTest, OverlayTextHasADarkPanelBehindIt) {
    const Int2 S = scene2D->sceneSize;
    auto brightness = [&S](int x, int yFromTop) {
        unsigned char rgb[3] = {0, 0, 0};
        glReadPixels(x, S.y() - 1 - yFromTop, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return rgb[0] + rgb[1] + rgb[2];
    };
    const int h = font->image->getHeight();
    struct Case {
        const char* what;
        bool help;
        int x, y;  // a point in the panel between glyphs, from the top left
    };
    const Case cases[] = {{"help", true, S.x() - 12, h}, {"status", false, 9, S.y() - 30 + h / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glClearColor(1.f, 1.f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        scene2D->begin2D();
        keyboardManager->keys[KEY_F1] = c.help;
        CaptureStdout quiet;
        editor->drawEditorOverlay(font, 0);
        keyboardManager->keys[KEY_F1] = false;
        EXPECT_LT(brightness(c.x, c.y), 3 * 160);
        EXPECT_EQ(brightness(S.x() - 2, S.y() / 2), 3 * 255);  // the rest of the window untouched
    }
}
