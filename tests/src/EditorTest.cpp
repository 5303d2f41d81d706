/*
 * Tests of the editor's key commands, driven through pressKey on a world of three cube types:
 * cursor moves by camera quadrant, building and deleting cube aggregates, placing objects, region
 * swaps, the add and modify cube-type dialog, refusals near the region table's limit, loading and
 * merging, generation, wheel and camera, overlay drawing, text layout and message timing. Each
 * test starts from SetUp's world and sets editor fields such as cursor, currentCubeType or
 * cameraQuadrant directly before pressing, so a command's outcome depends on that state. press
 * returns the text the command put out, which most tests compare line for line. allZones gathers
 * the zones of every region in the table, so counts hold across region borders.
 */
#include "CaptureOutput.h"
#include "CubeType.h"
#include "EditorMessage.h"
#include "EditorWorld.h"
#include "EditorTextLayout.h"
#include "EngineConstants.h"
#include "Font.h"
#include "GLManager.h"
#include "GLTestContext.h"
#include "Helpers.h"
#include "Image.h"
#include "IndexedWorld.h"
#include "KeyboardManager.h"
#include "Region.h"
#include "Scene2D.h"
#include "Scene3D.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "World.h"
#include "WorldIndexator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The key codes right after KEY_F1; held with another key they select that key's variant, as in F2
// + Delete or F3 + R.
const int F2 = KEY_F1 + 1, F3 = KEY_F1 + 2;

// A world with three cube types (0 red, 1 green, 2 blue) and the editor of its World.
class EditorTest : public EditorWorldTest {
protected:
    // Only the three cube types are given, with no zones or objects, so allZones starts empty and
    // nbObjects at zero.
    void SetUp() override { makeWorld(worldFileBytes({"red.png", "green.png", "blue.png"})); }
    // nbObjectTypes defaults to 0, and with no object types 'x' is refused (see
    // XRefusedWithoutALoadableObjectType), so tests that place objects pass 1 or more.
    std::string press(int key, const std::vector<int>& held = {}, int nbObjectTypes = 0) {
        return pressKey(key, held, nbObjectTypes);
    }
    void type(const std::string& text) {
        // Going through unsigned char keeps characters above 127 from becoming negative key codes.
        for (char c : text) press(static_cast<unsigned char>(c));
    }
    std::vector<CubeZone> allZones() const {
        // Regions are visited in table order, so the result's order follows the table rather than
        // the order of building; SpaceBuildsAggregatesWithAVolume compares border spans unordered
        // for that reason.
        std::vector<CubeZone> zones;
        for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i)
            for (const CubeZone& zone : worldIndexator->tableRegions[i]->zones) zones.push_back(zone);
        return zones;
    }
};

using EditorDeathTest = EditorTest;

}  // namespace

TEST_F(EditorTest, ArrowsFollowTheCameraQuadrant) {
    struct Case {
        int quadrant;
        int key;
        Int3 step;
    };
    const Case cases[] = {
        {0, KEY_RIGHT, Int3(-1, 0, 0)}, {0, KEY_LEFT, Int3(1, 0, 0)},    {0, KEY_UP, Int3(0, 0, 1)},
        {0, KEY_DOWN, Int3(0, 0, -1)},  {1, KEY_RIGHT, Int3(0, 0, -1)},  {1, KEY_UP, Int3(-1, 0, 0)},
        {2, KEY_RIGHT, Int3(1, 0, 0)},  {2, KEY_DOWN, Int3(0, 0, 1)},    {3, KEY_LEFT, Int3(0, 0, -1)},
        {3, KEY_UP, Int3(1, 0, 0)},     {3, KEY_PAGE_UP, Int3(0, 1, 0)}, {1, KEY_PAGE_DOWN, Int3(0, -1, 0)},
        {0, 'z', Int3(0, 0, 0)},
    };
    // The cursor is reset before each case, so the expected position is exactly one step, e.g.
    // quadrant 0 with KEY_RIGHT gives (-1, 0, 0) and quadrant 2 gives (1, 0, 0); 'z' is no move at
    // all.
    for (const Case& c : cases) {
        editor->cameraQuadrant = c.quadrant;
        editor->cursor = Int3(0, 0, 0);
        press(c.key);
        EXPECT_EQ(editor->cursor, c.step) << c.quadrant << " " << c.key;
    }
    editor->cameraQuadrant = 0;
    editor->cursor = Int3(0, 0, 0);
    // F2 makes the step 32 cubes instead of one, and 'i' takes the cursor back to the origin.
    press(KEY_UP, {F2});
    EXPECT_EQ(editor->cursor, Int3(0, 0, 32));
    press('i');
    EXPECT_EQ(editor->cursor, Int3(0, 0, 0));
}

TEST_F(EditorDeathTest, QuadrantOutsideItsRange) {
    // Only quadrants 0 to 3 have arrow mappings; 4 reaches a check that ends the process with code
    // 1 and prints "Condition: false".
    editor->cameraQuadrant = 4;
    EXPECT_EXIT(press(KEY_UP), testing::ExitedWithCode(1), testing::HasSubstr("Condition: false"));
}

TEST_F(EditorTest, SpaceBuildsAggregatesWithAVolume) {
    // The first Space marks a corner, the second builds the box between the two corners; with
    // cubes 10 units wide, (0,0,0) to (1,1,1) gives centre 5 and size 10.
    press(' ');
    editor->cursor = Int3(1, 1, 1);
    press(' ');
    std::vector<CubeZone> zones = allZones();
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].center, Float3(5.f, 5.f, 5.f));
    EXPECT_EQ(zones[0].size, Float3(10.f, 10.f, 10.f));
    EXPECT_FALSE(editor->isAggregateStarted);

    editor->cursor = Int3(0, 0, 0);
    press(' ');
    editor->cursor = Int3(3, 0, 2);
    // (0,0,0) and (3,0,2) share y, so the box would have no volume: refused, and the started
    // corner is dropped.
    EXPECT_EQ(press(' '), "Nothing built: the two corners must differ on every axis\n");
    EXPECT_EQ(allZones().size(), 1u);  // flat: nothing, and the start is forgotten
    EXPECT_FALSE(editor->isAggregateStarted);

    // Across a region border: one zone on each side.
    editor->cursor = Int3(30, 0, 0);
    press(' ');
    editor->cursor = Int3(34, 1, 1);
    // From cube 30 to 34 is 300 to 340 units, and the region border at 320 splits the box into the
    // spans 300 to 320 and 320 to 340.
    press(' ');
    zones = allZones();
    ASSERT_EQ(zones.size(), 3u);
    std::vector<std::pair<float, float>> spans;
    for (size_t i = 1; i < zones.size(); ++i)
        spans.emplace_back(zones[i].center.x() - zones[i].size.x() / 2, zones[i].center.x() + zones[i].size.x() / 2);
    EXPECT_THAT(spans, testing::UnorderedElementsAre(std::make_pair(300.f, 320.f), std::make_pair(320.f, 340.f)));
}

TEST_F(EditorTest, DeletingAndPlacing) {
    editor->cursor = Int3(2, 2, 2);
    // One object type is passed so that 'x' is accepted.
    press('x', {}, 1);
    EXPECT_EQ(nbObjects(), 1u);
    // Delete at the cursor takes the object there before any zone.
    EXPECT_EQ(press(KEY_DELETE), "Deleted an object of type 0 at (2, 2, 2)\n");
    EXPECT_EQ(nbObjects(), 0u);
    editor->addCubeAggregate(Int3(0, 0, 0), Int3(1, 1, 1), 0);
    editor->addCubeAggregate(Int3(3, 0, 0), Int3(4, 1, 1), 0);
    editor->cursor = Int3(4, 0, 0);
    // The boxes are centred at x 5 and 35 units; the cursor at cube 4 is 40 units, nearest the
    // second, so the zone at 5 remains.
    press('d');  // the nearest: the second
    ASSERT_EQ(allZones().size(), 1u);
    EXPECT_EQ(allZones()[0].center.x(), 5.f);
    press('d', {F2});
    EXPECT_TRUE(allZones().empty());
    editor->addCubeAggregate(Int3(0, 0, 0), Int3(1, 1, 1), 0);
    editor->addCubeAggregate(Int3(-40, 0, 0), Int3(-39, 1, 1), 0);
    // The second box lies in a region at negative x, so F2 + Delete clears zones of several
    // regions while the cube types stay.
    press(KEY_DELETE, {F2});
    EXPECT_TRUE(allZones().empty());
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 3);
}

TEST_F(EditorTest, PageKeysChooseTypes) {
    struct Case {
        int nbObjectTypes;
        int presses;
        int expected;
    };
    // With 3 object types, 4 presses of Page Up stop at type 2; with none, the type stays 0.
    for (const Case& c : {Case{3, 4, 2}, Case{0, 2, 0}}) {
        editor->currentObjectType = 0;
        for (int i = 0; i < c.presses; ++i) press(KEY_PAGE_UP, {'t'}, c.nbObjectTypes);
        EXPECT_EQ(editor->currentObjectType, c.expected) << c.nbObjectTypes;
    }
    // Upper-case 'T' held works as 't'.
    press(KEY_PAGE_DOWN, {'T'}, 3);
    EXPECT_EQ(editor->currentObjectType, 0);
    // F3 with the page keys moves the cube type instead, stopping at the last type, 2, after five
    // presses.
    for (int i = 0; i < 5; ++i) press(KEY_PAGE_UP, {F3});
    EXPECT_EQ(editor->currentCubeType, 2);
    press(KEY_PAGE_DOWN, {F3});
    EXPECT_EQ(editor->currentCubeType, 1);
    EXPECT_EQ(editor->cursor, Int3(0, 0, 0));  // the page keys moved no cursor
}

TEST_F(EditorTest, SwapWithTheNeighbourRegion) {
    editor->addCubeAggregate(Int3(1, 1, 1), Int3(2, 2, 2), 0);
    editor->cameraQuadrant = 2;
    // 'v' with an arrow swaps the cursor's region with its neighbour in that direction: the box
    // centred at 15 moves one region, 320 units, to 15 - 320.
    press(KEY_LEFT, {'v'});  // quadrant 2: left is -x
    const std::vector<CubeZone> zones = allZones();
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].center, Float3(15.f - 320.f, 15.f, 15.f));
    // 'z' gives no direction, so nothing moves and the cursor stays at the origin.
    press('z', {'v'});
    EXPECT_EQ(allZones()[0].center, Float3(15.f - 320.f, 15.f, 15.f));
    EXPECT_EQ(editor->cursor, Int3(0, 0, 0));
}

TEST_F(EditorTest, DialogAddsATypeWithTheAnswers) {
    press('q', {F3});
    EXPECT_EQ(editor->dialogStep, 1);
    type("a.png");
    // Enter moves to the next face and keeps the typed name, so six Enters give all faces the same
    // file.
    press(13);
    EXPECT_EQ(editor->dialogStep, 2);
    EXPECT_EQ(editor->editText.text, "a.png");  // ready to be edited for the next face
    for (int i = 0; i < 5; ++i) press(13);
    // The three yes/no answers set textureRepeat[0], [1] and [2]: y, N, y; 'x' is ignored at these
    // steps and 'N' counts as no.
    press('y');
    press('x');  // ignored at a yes/no step
    press('N');
    press('y');
    EXPECT_EQ(editor->dialogStep, 10);
    // The picture is written only before the last key, as the file check happens when the dialog
    // completes.
    writeCubeTexture(".", "a.png", 1, 2, 3);
    const std::string out = press('z');  // any key ends it: the previous collidable answer (false)
    EXPECT_EQ(out.rfind("Add cube type with a.png, etc. and collidable = 0\n", 0), 0u) << out;
    ASSERT_EQ(world->indexedWorld.getNbCubeType(), 4);
    EXPECT_EQ(editor->currentCubeType, 3);
    CubeType* added = world->indexedWorld.getCubeType(3);
    for (const std::string& name : added->faceTextureNames) EXPECT_EQ(name, "a.png");
    EXPECT_TRUE(added->textureRepeat[0]);
    EXPECT_FALSE(added->textureRepeat[1]);
    EXPECT_TRUE(added->textureRepeat[2]);
    EXPECT_FALSE(added->isCollidable);
}

TEST_F(EditorTest, DialogEscapeAndMissingTextures) {
    press('q', {F3});
    type("b.png");
    for (int i = 0; i < 6; ++i) press(13);
    press('y');
    EXPECT_EQ(editor->dialogStep, 8);
    // Escape at step 8 drops the dialog with nothing added, and reopening starts with empty text.
    press(KEY_ESCAPE);
    EXPECT_EQ(editor->dialogStep, 0);
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 3);
    press('q', {F3});
    EXPECT_EQ(editor->dialogStep, 1);
    EXPECT_EQ(editor->editText.text, "");
    type("missing.png");
    for (int i = 0; i < 6; ++i) press(13);
    for (char answer : {'n', 'n', 'n'}) press(answer);
    // A missing file refuses the new type and closes the dialog.
    EXPECT_EQ(press('y'), "Could not create new cube aggregate type, missing file : missing.png\n");
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 3);
    EXPECT_EQ(editor->dialogStep, 0);

    // Modify checks the names as adding does; refused, the type stays as it was.
    editor->currentCubeType = 1;
    // Answers n, y, n then 'y'; returns what the final 'y' put out, which is empty on success and
    // sets isCollidable, as the last checks show.
    auto modifyTo = [this](const std::string& name) {
        press('m', {F3});
        type(name);
        for (int i = 0; i < 6; ++i) press(13);
        for (char answer : {'n', 'y', 'n'}) press(answer);
        return press('y');
    };
    EXPECT_EQ(modifyTo("c.png"), "Could not modify cube aggregate type, missing file : c.png\n");
    // A refused modify leaves both the face names and the repeat flags of type 1 untouched.
    EXPECT_EQ(world->indexedWorld.getCubeType(1)->faceTextureNames[5], "green.png");
    EXPECT_FALSE(world->indexedWorld.getCubeType(1)->textureRepeat[1]);
    writeCubeTexture(".", "c.png", 1, 2, 3);
    EXPECT_EQ(modifyTo("c.png"), "");
    EXPECT_EQ(world->indexedWorld.getCubeType(1)->faceTextureNames[5], "c.png");
    EXPECT_TRUE(world->indexedWorld.getCubeType(1)->isCollidable);
}

// A type's pictures are loaded from both folders when it is first drawn, where a missing or
// unreadable one ends the program: adding and modifying refuse them with one line instead.
TEST_F(EditorTest, DialogRefusesPicturesThatCannotBeLoaded) {
    struct Case {
        const char* what;
        const char* shadowedBytes;  // null: no file in cube_shadowed_textures/
        const char* plainBytes;     // null: the proper picture in cube_textures/
        const char* line;
    };
    // Each case leaves a different picture unusable in one of the two folders, and each is tried
    // with both add and modify.
    const Case cases[] = {
        {"only in the first folder", nullptr, nullptr, "missing file : cube_shadowed_textures/d.png\n"},
        {"not a picture", "", "this is text", "unreadable file : cube_textures/d.png ("},
        {"a broken shadowed picture", "\x89PNG\r\n\x1a\n", nullptr, "unreadable file : cube_shadowed_textures/d.png ("},
    };
    for (const Case& c : cases) {
        // Writes a usable picture to both folders first, so only the case's own change spoils one.
        writeCubeTexture(".", "d.png", 9, 9, 9);
        if (c.plainBytes) writeFileBytes("cube_textures/d.png", c.plainBytes);
        if (c.shadowedBytes)
            writeFileBytes("cube_shadowed_textures/d.png", c.shadowedBytes);
        else
            std::remove("cube_shadowed_textures/d.png");
        for (bool modify : {false, true}) {
            editor->currentCubeType = 2;
            press(modify ? 'm' : 'q', {F3});
            type("d.png");
            for (int i = 0; i < 6; ++i) press(13);
            for (char answer : {'n', 'n', 'n'}) press(answer);
            const std::string out = press('y');
            const std::string refusal = std::string(modify ? "Could not modify cube aggregate type, "
                                                           : "Could not create new cube aggregate type, ") +
                                        c.line;
            // The refusal names the folder and file; for unreadable files a reason follows the
            // opening parenthesis, so only the start of the line is compared.
            EXPECT_EQ(out.rfind(refusal, 0), 0u) << c.what << ": " << out;
            // One line only: the refusal, with nothing else printed.
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
            EXPECT_EQ(world->indexedWorld.getNbCubeType(), 3) << c.what;
            // Modify is refused on type 2, which keeps its own picture.
            EXPECT_EQ(world->indexedWorld.getCubeType(2)->faceTextureNames[0], "blue.png") << c.what;
            EXPECT_EQ(editor->dialogStep, 0);
        }
    }
    // The overlay, which loads the current type's pictures, still draws.
    CaptureStdout quiet;
    editor->drawEditorOverlay(font, 0);
}

// From the origin, 127 regions along each axis would need a table of 129 x 129 x 129 regions,
// beyond the limit of 2^21: every command that would grow the table that far is refused with
// one line, and nothing changes.
TEST_F(EditorTest, CommandsBeyondTheRegionTableLimitAreRefused) {
    const Int3 far(127 * 32, 127 * 32, 127 * 32);
    const std::string refusal = "Refused: the region table would need ";
    struct Case {
        const char* what;
        std::function<std::string()> command;
    };
    const Case cases[] = {
        {"aggregate ending there",
         [&] {
             press(' ');
             editor->cursor = far + Int3(1, 1, 1);
             return press(' ');
         }},
        {"aggregate starting there",
         [&] {
             editor->cursor = far + Int3(1, 1, 1);
             press(' ');
             editor->cursor = Int3(0, 0, 0);
             return press(' ');
         }},
        {"object",
         [&] {
             editor->cursor = far;
             return press('x', {}, 1);
         }},
        {"swap",
         [&] {
             editor->cursor = far - Int3(32, 0, 0);
             return press(KEY_LEFT, {'v'});
         }},
        {"generation",
         [&] {
             editor->cursor = far;
             const std::string out = press('g');
             // Generation puts out a line before its refusal, so the refusal is taken from the
             // second line.
             return out.substr(out.find('\n') + 1);
         }},
    };
    // Counted once before the cases: each refused command must leave this count, the 2 x 2 x 2
    // table and the object count as they were.
    const int nbZones = static_cast<int>(allZones().size());
    for (const Case& c : cases) {
        editor->cursor = far;
        editor->currentCubeType = 0;
        const std::string out = c.command();
        EXPECT_EQ(out.rfind(refusal, 0), 0u) << c.what << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
        EXPECT_EQ(worldIndexator->tableRegionSize, Int3(2, 2, 2)) << c.what;
        EXPECT_EQ(static_cast<int>(allZones().size()), nbZones) << c.what;
        EXPECT_EQ(nbObjects(), 0u) << c.what;
        // A refused aggregate also forgets its started corner.
        EXPECT_FALSE(editor->isAggregateStarted) << c.what;
    }
    editor->cursor = far;
    // 129 x 129 x 129 is 2146689 regions, above 2097152, so the exact line names both numbers.
    EXPECT_EQ(press('x', {}, 1), refusal + "129 x 129 x 129 regions, beyond its limit of 2097152\n");
    // Near the origin the same commands still build.
    editor->cursor = Int3(0, 0, 0);
    press(' ');
    editor->cursor = Int3(40, 1, 1);
    // Cube 0 to 40 crosses one region border near the origin: two zones and no output.
    EXPECT_EQ(press(' '), "");
    EXPECT_EQ(static_cast<int>(allZones().size()), nbZones + 2);
}

TEST_F(EditorTest, RemovingTypesAndRegions) {
    editor->currentCubeType = 0;
    press('r');  // without F3: only the unused regions go
    // The test expects the current cube type to move from 0 to 1 after this press.
    EXPECT_EQ(editor->currentCubeType, 1);
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 3);
    press('r', {F3});
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 2);
    press('r', {F3});
    EXPECT_EQ(editor->currentCubeType, 0);
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 1);
    press('r', {F3});
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 0);
    press('r', {F3});  // nothing left to remove
    // With no types left, one more removal leaves the current type at -2, and Space then starts no
    // aggregate.
    EXPECT_EQ(editor->currentCubeType, -2);
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 0);
    press(' ');  // no type: no aggregate starts
    EXPECT_FALSE(editor->isAggregateStarted);
}

TEST_F(EditorTest, LoadAndMergeKeepTheWorldWhenTheFileIsBad) {
    editor->addCubeAggregate(Int3(0, 0, 0), Int3(1, 1, 1), 0);
    editor->currentCubeType = 2;
    std::remove("world2.dat");
    // 'w' merges world2.dat into the current world; with the file missing, the world and the
    // current cube type stay as they were.
    std::string out = press('w');
    EXPECT_FALSE(lastResult);
    EXPECT_THAT(out, testing::HasSubstr("Could not add the second world"));
    EXPECT_THAT(out, testing::HasSubstr("World file 'world2.dat': it cannot be opened"));
    EXPECT_EQ(allZones().size(), 1u);
    EXPECT_EQ(editor->currentCubeType, 2);

    // A world file cut to 40 bytes cannot be read, so load keeps the three types and the one zone.
    writeFileBytes("world.dat", worldFileBytes({"red.png"}).substr(0, 40));
    out = press('l');
    EXPECT_FALSE(lastResult);
    EXPECT_THAT(out, testing::HasSubstr("Could not load the world, which stays as it was: World file 'world.dat': "));
    EXPECT_EQ(allZones().size(), 1u);
    EXPECT_EQ(world->indexedWorld.getNbCubeType(), 3);

    std::ofstream("world2.dat", std::ios::binary)
        << worldFileBytes({"red.png"}, {{{5.f, 5.f, 5.f}, {10.f, 10.f, 10.f}, 0, 0}});
    // Each merge of the valid one-zone file adds one zone, and the current cube type becomes 0.
    press('w');
    EXPECT_TRUE(lastResult);
    EXPECT_EQ(allZones().size(), 2u);
    EXPECT_EQ(editor->currentCubeType, 0);
    press('w');
    EXPECT_EQ(allZones().size(), 3u);

    press('s');
    editor->currentCubeType = 2;
    // After 's', the test expects 'l' to keep the three zones and leave the current cube type at
    // 0.
    press('l');
    EXPECT_FALSE(lastResult);
    EXPECT_EQ(editor->currentCubeType, 0);
    EXPECT_EQ(allZones().size(), 3u);
}

TEST_F(EditorTest, GenerationNeedsTwoTypesAndShadowsARegion) {
    editor->currentCubeType = 2;  // type 3 does not exist
    // Generation uses the current type and the next one; with current type 2 and only 3 types,
    // type 3 is missing, with or without F2.
    EXPECT_EQ(press('g'), "Cannot generate: it needs cube types 2 and 3, and there are 3\n");
    EXPECT_EQ(press('g', {F2}), "Cannot generate: it needs cube types 2 and 3, and there are 3\n");
    EXPECT_TRUE(allZones().empty());
    editor->cursor = Int3(1000, 0, 0);  // far outside the table
    // 'h' works on the region holding the cursor, and cube 1000 is beyond the table.
    EXPECT_EQ(press('h'), "No region at the cursor: no shadows to compute\n");
    editor->cursor = Int3(0, 0, 0);
    EXPECT_EQ(press('h'), "Calculating shadows for region 1x1x1:\n\nCalculating shadows done.\n");
}

TEST_F(EditorTest, WheelAndCamera) {
    struct Case {
        float from;
        int button;
        std::vector<float> after;
    };
    // Button 3 takes 15 off, down to 0 (30, 15, 0, 0); button 4 adds 15 up to 300 (285, 300, 300).
    const Case cases[] = {{30.f, 3, {15.f, 0.f, 0.f}}, {285.f, 4, {300.f, 300.f}}};
    for (const Case& c : cases) {
        editor->cameraDistance = c.from;
        for (float expected : c.after) {
            MouseEvent wheel{};
            wheel.button = c.button;
            wheel.state = MOUSE_PRESSED;
            editor->handleEditorMouse(wheel);
            EXPECT_EQ(editor->cameraDistance, expected);
        }
    }
    // While dragging, the camera's yaw picks the quadrant the arrows follow.
    const std::pair<float, int> quadrants[] = {{-180.f, 0}, {90.f, 1}, {0.f, 2}, {-100.f, 3}};
    // The quadrant follows the yaw only while button 0 is held; cameraAngles.y is then quadrant *
    // 90 + 180, e.g. yaw 90 gives quadrant 1 and 270.
    mouseButtons[0] = true;
    for (const auto& q : quadrants) {
        scene3D->camera.setRotation(Float3(0.f, q.first, 0.f));
        editor->updateEditorCamera();
        EXPECT_EQ(editor->cameraQuadrant, q.second) << q.first;
        EXPECT_EQ(editor->cameraAngles.y(), q.second * 90.f + 180.f);
    }
    mouseButtons[0] = false;
    // Camera rotation is put back so that later tests start from yaw 0.
    scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
}

TEST_F(EditorTest, OverlayShowsTheCurrentTypeUnlessHelpIsHeld) {
    scene2D->begin2D();
    editor->currentCubeType = 1;
    CaptureStdout quiet;
    // Drawing with F1 up shows the current type's thumbnail, marking it shown and loading its
    // faces; other types stay unshown.
    editor->drawEditorOverlay(font, 2);
    EXPECT_TRUE(world->indexedWorld.getCubeType(1)->isShownInEditor);
    EXPECT_NE(world->indexedWorld.getCubeType(1)->textureFace[5], nullptr);
    EXPECT_FALSE(world->indexedWorld.getCubeType(0)->isShownInEditor);

    world->indexedWorld.getCubeType(1)->isShownInEditor = false;
    // With F1 held the help is drawn in place of the thumbnails, so the flag cleared above stays
    // false.
    keyboardManager->keys[KEY_F1] = true;
    editor->drawEditorOverlay(font, 2);
    keyboardManager->keys[KEY_F1] = false;
    EXPECT_FALSE(world->indexedWorld.getCubeType(1)->isShownInEditor);  // the help replaces the thumbnails

    // Every dialog step draws its label and prompt.
    press('q', {F3});
    for (int step = 1; step <= 10; ++step) {
        ASSERT_EQ(editor->dialogStep, step);
        editor->drawEditorOverlay(font, 2);
        // Steps 1 to 6 take Enter, steps 7 to 10 a key; after step 10 the dialog closes.
        press(step <= 6 ? 13 : 'y');
    }
    EXPECT_EQ(editor->dialogStep, 0);
}

TEST_F(EditorTest, GenerateAtTheCursor) {
    editor->currentCubeType = 0;
    editor->cursor = Int3(0, 2, 0);
    // Holding digits picks the generation's type, the lower digit being used.
    std::string out = press('g', {'2', '3'});  // the lower digit wins
    EXPECT_EQ(out.rfind("Generate random at ", 0), 0u) << out;
    EXPECT_NE(out.find(" (type 2)\n"), std::string::npos) << out;
    const size_t made = allZones().size();
    EXPECT_GE(made, 16u);  // sixteen steps at least
    // Generation uses only the current type, 0, and the next, 1.
    for (const CubeZone& zone : allZones()) EXPECT_TRUE(zone.id == 0 || zone.id == 1);
    // No height map in the folder: one line, nothing added.
    out = press('g', {F2});
    // F2 + g needs 'world_heightmap.png' in the folder; without it one line is put out and nothing
    // is added.
    EXPECT_NE(out.find("Could not load height map 'world_heightmap.png'"), std::string::npos) << out;
    EXPECT_EQ(allZones().size(), made);
}

// Only zones of even sizes have their centre on the grid: Delete then removes the box holding
// the cube whose lowest corner is the cursor, after the zone centred on the cursor.
TEST_F(EditorTest, DeleteRemovesTheBoxAroundTheCursorCube) {
    struct Case {
        Int3 low, high;  // the box
        Int3 cursor;
        const char* said;
    };
    // Cases: a 1-cube box found by its lowest corner, a 3-cube box by an inner cube at negative x,
    // a 2-cube box by its centre on the grid, and two cursors whose cube lies outside the box.
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Deleted a box of 1 x 1 x 1 cubes (cube type 1) from (0, 0, 0)\n"},
        {{-3, 0, 0}, {0, 3, 3}, {-1, 2, 0}, "Deleted a box of 3 x 3 x 3 cubes (cube type 1) from (-3, 0, 0)\n"},
        {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, "Deleted a box of 2 x 2 x 2 cubes (cube type 1) from (0, 0, 0)\n"},
        {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, "Nothing to delete at (1, 1, 1)\n"},
        {{0, 0, 0}, {1, 1, 1}, {-1, 0, 0}, "Nothing to delete at (-1, 0, 0)\n"},
    };
    for (const Case& c : cases) {
        editor->addCubeAggregate(c.low, c.high, 0);
        editor->cursor = c.cursor;
        EXPECT_EQ(press(KEY_DELETE), c.said);
        // One zone is left when nothing was deleted, none otherwise.
        EXPECT_EQ(allZones().size(), std::string(c.said).rfind("Nothing", 0) == 0 ? 1u : 0u) << c.said;
        // F2 + Delete clears what is left before the next case.
        press(KEY_DELETE, {F2});
    }
    // Every cube of a 3 x 3 x 3 box finds it.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z) {
                // Each of the 27 cursor cubes is tried on a fresh box, cleared afterwards with F2
                // + Delete.
                editor->addCubeAggregate(Int3(0, 0, 0), Int3(3, 3, 3), 1);
                editor->cursor = Int3(x, y, z);
                press(KEY_DELETE);
                EXPECT_TRUE(allZones().empty()) << x << y << z;
                press(KEY_DELETE, {F2});
            }
    // The centred zone comes first, even where another holds the cursor's cube.
    editor->addCubeAggregate(Int3(1, 1, 1), Int3(2, 2, 2), 1);
    // Both boxes hold cube (1,1,1); the 2 x 2 x 2 box of type 0 is centred on it and goes first,
    // leaving the type 1 zone.
    editor->addCubeAggregate(Int3(0, 0, 0), Int3(2, 2, 2), 0);
    editor->cursor = Int3(1, 1, 1);
    press(KEY_DELETE);
    ASSERT_EQ(allZones().size(), 1u);
    EXPECT_EQ(allZones()[0].id, 1);
}

// An object of a type the script cannot load would end the program at the next update.
TEST_F(EditorTest, XRefusedWithoutALoadableObjectType) {
    editor->cursor = Int3(1, 0, 0);
    // With 0 object types the refusal names the script's count.
    EXPECT_EQ(press('x', {}, 0), "Cannot add an object: the script has no object types (lua_getNbObjects returns 0)\n");
    EXPECT_EQ(nbObjects(), 0u);
    // The script defines the four functions for type 0 only; lua_load_1 is a number rather than a
    // function, so type 1 is refused.
    writeFileBytes("world.lua",
                   "function lua_load_0() end\nfunction lua_manage_0() end\nfunction lua_draw_0() end\n"
                   "function lua_unload_0() end\nlua_load_1 = 5\n");
    {
        CaptureStdout quiet;
        // Output of starting the script host is captured to keep the test's output clean.
        currentScript = new ScriptHost(testSoundManager(), font);
    }
    editor->currentObjectType = 1;
    EXPECT_EQ(press('x', {}, 2), "Refused: objects of type 1 need the script function lua_load_1\n");
    EXPECT_EQ(nbObjects(), 0u);
    editor->currentObjectType = 0;
    EXPECT_EQ(press('x', {}, 2), "");
    EXPECT_EQ(nbObjects(), 1u);
    // Deleted and set to null again so that later tests see no script.
    delete currentScript;
    currentScript = nullptr;
}

TEST_F(EditorTest, EveryEditorTextFitsASmallWindow) {
    const Int2 saved = scene2D->sceneSize;
    // An 800 x 600 window; the help must keep a scale of at least 0.5, and each line must stay
    // within 790 pixels wide and 550 down.
    scene2D->sceneSize = Int2(800, 600);
    const int h = font->image->getHeight();
    const HelpLayout help = editor->helpLayout(font);
    EXPECT_GE(help.scale, 0.5f);
    std::string words;
    for (const PlacedLine& line : help.lines) {
        EXPECT_LE(line.x + font->getTextWidth(-1, line.text.c_str(), help.scale), 790) << line.text;
        EXPECT_LE(line.y + static_cast<int>(h * help.scale), 550) << line.text;
        std::istringstream lineWords(line.text);
        // Words are joined across lines so the checks below find each phrase whole however the
        // layout wrapped it.
        for (std::string word; lineWords >> word;) words += word + " ";
    }
    // The texts stay whole.
    for (const char* part : {"Save and load:", "world2.dat to the current world", "'world_heightmap.png'",
                             "h: compute shadows for current region", "F2 + h: compute shadows for all regions"})
        EXPECT_NE(words.find(part), std::string::npos) << part;
    const auto width = [this](const std::string& text, float scale) {
        return font->getTextWidth(-1, text.c_str(), scale);
    };
    for (const char* prompt : {"Do you want texture repeat? Press 'y' for yes or 'n' for no.",
                               "Enter texture filename and then press enter."})
        for (const std::string& line : wrapText(prompt, 780, 1.f, width)) EXPECT_LE(width(line, 1.f), 780) << line;
    scene2D->sceneSize = saved;
}

TEST(EditorTextLayout, WrapsAtWordsAndKeepsBreaksAndIndents) {
    const auto oneEach = [](const std::string& text, float scale) {
        // Each character counts as one unit times the scale, so widths are character counts.
        return static_cast<int>(static_cast<float>(text.size()) * scale);
    };
    // At width 5, "ab cd" fits exactly and "ef" starts a new line; after the line break, the three
    // leading spaces are repeated on the continuation "   ij".
    EXPECT_EQ(wrapText("ab cd ef\n   gh ij", 5, 1.f, oneEach),
              (std::vector<std::string>{"ab cd", "ef", "   gh", "   ij"}));
    // At scale 2, "abcdefgh" is 16 units, above 10, yet a single word is kept whole on its own
    // line.
    EXPECT_EQ(wrapText("abcdefgh ij", 10, 2.f, oneEach), (std::vector<std::string>{"abcdefgh", "ij"}));
    EXPECT_EQ(wrapText("", 5, 1.f, oneEach), (std::vector<std::string>{""}));
    // Empty text gives one empty line; trailing spaces are dropped.
    EXPECT_EQ(wrapText("abcd      ", 5, 1.f, oneEach), (std::vector<std::string>{"abcd"}));
}

TEST(EditorMessage, ShownForAFewSeconds) {
    CaptureStdout out;
    // editorMessage prints the text with a newline and also keeps it for the overlay.
    editorMessage("Nothing to delete");
    EXPECT_EQ(out.take(), "Nothing to delete\n");
    const int32_t now = getTimeMs();
    EXPECT_EQ(shownEditorMessage(now), "Nothing to delete");
    // Past EDITOR_MESSAGE_SHOWN_MS the message is no longer shown; clearEditorMessage removes it
    // at once.
    EXPECT_EQ(shownEditorMessage(now + EDITOR_MESSAGE_SHOWN_MS + 10), "");
    clearEditorMessage();
    EXPECT_EQ(shownEditorMessage(now), "");
}
