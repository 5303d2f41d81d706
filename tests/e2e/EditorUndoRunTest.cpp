#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

// The zone of one 10-unit cube at (0, 0, 0) as the world file stores its place and size.
const std::string TEN_CUBE = leFloat(5.f) + leFloat(5.f) + leFloat(5.f) + leFloat(10.f) + leFloat(10.f) + leFloat(10.f);

}  // namespace

// Build, clear everything, undo, save: the saved world holds what was built. Then an unsaved
// change and Escape: it is kept in the autosave, and the next start says where it is.
TEST(EditorUndoRun, ClearUndoSaveAndAutosaveAtTheEnd) {
    EngineRun engine;
    writeEditorGame(engine);
    ASSERT_TRUE(startEditorGame(engine)) << engine.errors();

    for (const char* key : {"a", "space", "Left", "Up", "Prior", "space"}) engine.key(key);
    waitFrames(engine, 2);
    engine.keyDown("F2");
    waitFrames(engine, 2);
    engine.key("Delete");
    waitFrames(engine, 2);
    engine.keyUp("F2");
    waitFrames(engine, 2);
    engine.key("ctrl+z");
    ASSERT_TRUE(engine.waitForOutput("Undo F2 + Delete: restored 1 zones and 0 objects\n")) << engine.output();
    engine.key("s");
    ASSERT_TRUE(engine.waitForOutput("==== World saved to file\n")) << engine.output();
    const std::string saved = engine.readFile("world.dat");
    EXPECT_NE(saved.find(TEN_CUBE), std::string::npos) << saved.size();

    engine.key("d");  // the cube goes again, unsaved
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
    EXPECT_NE(engine.output().find("==== Saving world to file 'world.dat.autosave'\n"), std::string::npos)
        << engine.output();
    EXPECT_EQ(engine.readFile("world.dat"), saved);
    const std::string autosaved = engine.readFile("world.dat.autosave");
    EXPECT_FALSE(autosaved.empty());
    EXPECT_EQ(autosaved.find(TEN_CUBE), std::string::npos);

    EngineRun next;
    writeCubeTexture(next.folder(), "red.png", 200, 0, 0);
    writeGameFolder(next.folder(), saved, FRAME_PRINTING_SCRIPT);
    next.writeFile("world.dat.autosave", autosaved);
    namespace fs = std::filesystem;
    fs::last_write_time(next.folder() + "/world.dat.autosave",
                        fs::last_write_time(next.folder() + "/world.dat") + std::chrono::seconds(5));
    next.start();
    EXPECT_TRUE(
        next.waitForOutput("Unsaved editor work from an earlier run is in 'world.dat.autosave', newer than "
                           "'world.dat': to use it, rename it to 'world.dat'\n"))
        << next.output();
    ASSERT_TRUE(next.waitForWindow());
    next.key("Escape");
    EXPECT_EQ(next.waitForExit(), 0) << next.errors();
    EXPECT_EQ(next.readFile("world.dat.autosave"), autosaved);  // nothing changed: not written again
}
