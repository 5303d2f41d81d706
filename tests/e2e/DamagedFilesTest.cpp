// One damaged file per reader in an otherwise good game folder: the engine ends with exit code 1
// and the report on standard error, naming the file where its message is its own (the PNG and
// JPEG messages are fixed texts without the name). A damaged saved game is read as far as it
// goes and the game runs on.
#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Draws the world every frame, so the cube type's pictures load; quits after a few frames.
const char* const DRAWING_SCRIPT =
    "frame = 0\n"
    "function lua_onInitGame() end\n"
    "function lua_onUninitGame() end\n"
    "function lua_getNbObjects() return 0 end\n"
    "function lua_loop()\n"
    "  frame = frame + 1\n"
    "  clearBackground() draw3DWorld() draw2DWorld()\n"
    "  if frame == 2 then loadGame('damaged.sav') end\n"
    "  if frame == 5 then print(getGlobalVar('coins')) quitGame() end\n"
    "end\n";

struct DamagedFile {
    const char* what;
    const char* cubeFaces;  // the cube type's picture, of the format under test
    const char* path;       // in the game folder
    std::string bytes;
    const char* report;  // expected on standard error; empty: the game runs on
};

void PrintTo(const DamagedFile& c, std::ostream* out) { *out << c.what; }

class DamagedFilesTest : public testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFilesTest, EndsInTheReportOrRunsOn) {
    const DamagedFile& c = GetParam();
    EngineRun engine;
    writeCubeTexture(engine.folder(), c.cubeFaces, 200, 0, 0);
    writeGameFolder(engine.folder(), worldFileBytes({c.cubeFaces}, {{{5.f, 5.f, 5.f}, {10.f, 10.f, 10.f}, 0, 0}}),
                    DRAWING_SCRIPT);
    engine.writeFile(c.path, c.bytes);
    engine.start();
    const int code = engine.waitForExit(30);
    if (std::string(c.report).empty()) {
        EXPECT_EQ(code, 0) << engine.errors();
        EXPECT_NE(engine.output().find("Loading game from file damaged.sav\n"), std::string::npos);
        EXPECT_NE(engine.output().find("lua print: 7\n"), std::string::npos) << engine.output();
        return;
    }
    EXPECT_EQ(code, 1) << engine.output();
    // The PNG and JPEG decoders print their library's words first.
    EXPECT_NE(engine.errors().find("ERROR : The program aborted unexpectedly."), std::string::npos) << engine.errors();
    EXPECT_NE(engine.errors().find(c.report), std::string::npos) << engine.errors();
}

std::string savedGame() {
    std::string bytes(24, '\0');
    bytes += le32(2) + le32(5) + "coins" + le32(7) + le32(1000);  // the second record is cut short
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Readers, DamagedFilesTest,
    testing::Values(
        DamagedFile{"WorldFile", "red.png", "world.dat", worldFileBytes({"red.png"}).substr(0, 60),
                    "Message: World file 'world.dat': "},
        DamagedFile{"Png", "red.png", "cube_textures/red.png", "\x89PNG\r\n\x1a\n but no chunks",
                    "Message: [read_png_file] Error during init_io"},
        DamagedFile{"Jpeg", "red.jpg", "cube_textures/red.jpg", "\xff\xd8\xff\xe0 cut",
                    "Message: loadJpeg : cannot load"},
        DamagedFile{"Tga", "red.tga", "cube_textures/red.tga",
                    std::string("\0\0\2\0\0\0\0\0\0\0\0\0\4\0\4\0\x18\0", 18),
                    "Message: TGA file 'cube_textures/red.tga': the file is too short for a 4 x 4 picture"},
        DamagedFile{"ObjModel", "red.png", "obj_player/player_frame1.obj", "v 0 0 0\nf 1 2 3\n",
                    "Message: OBJ file 'obj_player/player_frame1.obj' line 2: vertex index 2 is outside 1..1"},
        DamagedFile{"MtlLibrary", "red.png", "obj_player/player_frame2.obj", "mtllib missing.mtl\nv 0 0 0\n",
                    "glmReadMTL() failed: can't open material file \"obj_player/missing.mtl\""},
        DamagedFile{"Script", "red.png", "world.lua", "function lua_onInitGame( end\n", "lua ('in file world.lua')"},
        DamagedFile{"SavedGame", "red.png", "damaged.sav", savedGame(), ""}),
    [](const testing::TestParamInfo<DamagedFile>& info) { return info.param.what; });

}  // namespace
