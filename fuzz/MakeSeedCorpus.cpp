// Writes the seed corpora of the fuzz targets: small valid inputs of every form the readers
// know, made by our own writers. Usage: fuzz_make_corpus FOLDER (normally fuzz/corpus).
#include "TestGame.h"
#include "TestPictures.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The corpus folder from the command line; main sets it before any seed is written, and every path
// below is built on it.
std::string root;

// Writes one seed file into a folder named after its target, creating the folder on first use;
// mkdir on an existing folder fails and that result is ignored.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    mkdir((root + "/" + target).c_str(), 0755);
    // The binary stream writes every byte of the string, zero bytes included, which the OBJ seed's
    // separator needs.
    std::ofstream(root + "/" + target + "/" + name, std::ios::binary) << bytes;
}

// Concatenates the leFloat encoding of each value in order, for the float fields of the world and
// saved game layouts.
std::string floats(std::initializer_list<float> values) {
    std::string bytes;
    for (float v : values) bytes += leFloat(v);
    return bytes;
}

// One region at (0, 0, 0) with a zone whose faces carry shadow points, a shadowed face, and
// extra bytes after each list.
std::string shadowWorld() {
    std::string bytes = "WORLD" + le32(1) + le32(1);
    // Each of the six faces names its picture after a length prefix: 9 is the length of stone.png.
    for (int f = 0; f < 6; ++f) bytes += le32(9) + "stone.png";
    bytes += std::string("\1\0\1\1", 4);
    for (int v : {0, 0, 0, 1, 1, 1}) bytes += le32(v);
    bytes += le32(1) + le32(4);
    bytes += floats({15.f, 5.f, 15.f, 10.f, 10.f, 10.f}) + le32(0) + le32(7);
    bytes += le32(3) + floats({0.f, 0.f, 0.f, 5.f, 0.f, 0.f, 0.f, 5.f, 0.f});
    bytes += le32(-1) + le32(0) + le32(6) + floats({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6});
    bytes += le32(-1) + le32(0);
    bytes += "xtra";
    bytes += le32(2) + le32(0) + floats({5.f, 5.f, 5.f}) + le32(0) + floats({300.f, 10.f, 300.f}) + le32(3);
    return bytes;
}

void worldSeeds() {
    seed("FuzzWorldFile", "empty", worldFileBytes({}));
    seed("FuzzWorldFile", "types-zones-objects",
         worldFileBytes({"stone.png", "grass.png"},
                        {{{15.f, 5.f, 15.f}, {10.f, 10.f, 10.f}, 0, 0},
                         {{-25.f, 5.f, 35.f}, {30.f, 10.f, 10.f}, 1, 5},
                         {{-300.f, -300.f, -300.f}, {10.f, 20.f, 10.f}, 1, 63}},
                        {{{5.f, 5.f, 5.f}, 0}, {{-100.f, 5.f, 100.f}, 1}}));
    seed("FuzzWorldFile", "shadows-extra-bytes", shadowWorld());
}

// Unsigned values go through int32_t, so u32(-12) wraps to 4294967284 and is cast back to the same
// bit pattern, -12.
std::string u32(uint32_t v) { return le32(static_cast<int32_t>(v)); }

void savedGameSeeds() {
    // Five floats and one integer form the player record that FuzzSavedGame reads before the
    // global variables.
    const std::string player = floats({10.f, 20.f, -30.f, 45.f, -10.f}) + le32(0);
    seed("FuzzSavedGame", "no-variables", player + u32(0));
    // Three variables, each a length-prefixed name followed by its value: a is 1, level is 7,
    // score is -12.
    seed("FuzzSavedGame", "variables",
         player + u32(3) + u32(1) + "a" + u32(1) + u32(5) + "level" + u32(7) + u32(5) + "score" + u32(-12));
    // A different player record followed by one variable, hp with the value 3.
    seed("FuzzSavedGame", "flying", floats({0.f, 100.f, 0.f, 0.f, 0.f}) + le32(2) + u32(1) + u32(2) + "hp" + u32(3));
}

void modelSeeds() {
    // Faces use all four vertex forms (v/vt/vn, v//vn, v/vt and bare v), as quads and a triangle;
    // mtllib names m.mtl, the file the target writes the text after the zero byte into.
    const std::string cube =
        "# a box with materials\nmtllib m.mtl\n"
        "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 -1\nvn 0 0 1\n"
        "g front\nusemtl red\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
        "g back\nusemtl stone\nf 5/1/2 6/2/2 7/3/2 8/4/2\n"
        "g sides\nf 1//1 5//2 8//2\nf 2/1 6/2 7/3 3/4\nf 4 3 7 8\n";
    // Three materials: one with colours only, one with a diffuse map carrying a -s option, and
    // grass, which no face of the cube uses.
    const std::string materials =
        "newmtl red\nKa 0.2 0 0\nKd 0.8 0 0\nKs 1 1 1\nNs 500\n"
        "newmtl stone\nKd 1 1 1\nmap_Kd -s 2 2 1 cube_textures/stone.png\n"
        "newmtl grass\nmap_Ka cube_textures/grass.png\nmap_Kd cube_textures/stone.png\n";
    // The zero byte is where the target splits the input into OBJ text and MTL text.
    seed("FuzzObjModel", "box-with-materials", cube + std::string(1, '\0') + materials);
    seed("FuzzObjModel", "triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // Some lines end in CRLF and the others in LF.
    seed("FuzzObjModel", "player-frame",
         "v -2 0 -2\nv 2 0 -2\nv 2 0 2\nv -2 0 2\nv -2 8 -2\nv 2 8 -2\n"
         "v 2 8 2\nv -2 8 2\r\nf 1 2 3 4\r\nf 8 7 6 5\nf 1 5 6 2\n");
}

// Builds the 18-byte TGA header; 16-bit fields go low byte first, so width 3 gives the bytes 3 and
// 0, and both the colour map origin and the image origin stay zero.
std::string tgaHeader(int idLength, int mapType, int type, int mapLength, int mapBits, int width, int height, int depth,
                      int descriptor) {
    const char h[18] = {static_cast<char>(idLength),
                        static_cast<char>(mapType),
                        static_cast<char>(type),
                        0,
                        0,
                        static_cast<char>(mapLength),
                        static_cast<char>(mapLength >> 8),
                        static_cast<char>(mapBits),
                        0,
                        0,
                        0,
                        0,
                        static_cast<char>(width),
                        static_cast<char>(width >> 8),
                        static_cast<char>(height),
                        static_cast<char>(height >> 8),
                        static_cast<char>(depth),
                        static_cast<char>(descriptor)};
    return std::string(h, 18);
}

void tgaSeeds() {
    // 3 x 2 pixels at 24 bits take 18 data bytes, three per loop step.
    std::string rgb = tgaHeader(0, 0, 2, 0, 0, 3, 2, 24, 0);
    for (int i = 0; i < 6; ++i) rgb += std::string{static_cast<char>(i * 40), static_cast<char>(200 - i), 7};
    seed("FuzzTgaImage", "true-colour-24", rgb);
    // An ID length of 3 is followed by the three ID bytes abc, then 2 x 2 pixels of four bytes
    // each.
    std::string rgba = tgaHeader(3, 0, 2, 0, 0, 2, 2, 32, 8) + "abc";
    for (int i = 0; i < 4; ++i) rgba += std::string{1, 2, 3, static_cast<char>(i * 60)};
    seed("FuzzTgaImage", "true-colour-32-with-id", rgba);
    // 4 x 4 = 16 pixels: packet 0x87 repeats the next 2-byte pixel 8 times, and packet 0x07 is
    // followed by 8 literal 2-byte pixels, the 16 bytes of 0x55.
    std::string rle = tgaHeader(0, 0, 10, 0, 0, 4, 4, 16, 0) + std::string{static_cast<char>(0x87), 0x1f, 0x7c} +
                      std::string{0x07} + std::string(16, '\x55');
    seed("FuzzTgaImage", "run-length-16", rle);
    // A 3-entry map of 24-bit colours (9 bytes), then four 8-bit indices for the 2 x 2 pixels.
    std::string mapped =
        tgaHeader(0, 1, 1, 3, 24, 2, 2, 8, 0) + std::string("\0\0\xff\0\xff\0\xff\0\0", 9) + std::string("\0\1\2\1", 4);
    seed("FuzzTgaImage", "colour-mapped", mapped);
    // A 2-entry map of 32-bit colours (8 bytes); packet 0x81 repeats index 1 twice and packet 0x00
    // gives one literal index 0, which fills the 3 x 1 image.
    std::string mappedRle =
        tgaHeader(0, 1, 9, 2, 32, 3, 1, 8, 0) + std::string("\1\2\3\4\5\6\7\x08", 8) + std::string("\x81\1\0\0", 4);
    seed("FuzzTgaImage", "colour-mapped-run-length", mappedRle);
    seed("FuzzTgaImage", "grey-8", tgaHeader(0, 0, 3, 0, 0, 2, 2, 8, 0) + "\x10\x20\x30\x40");
    // Packet 0x82 repeats one 2-byte pixel three times, which fills the 3 x 1 image.
    seed("FuzzTgaImage", "grey-alpha-run-length",
         tgaHeader(0, 0, 11, 0, 0, 3, 1, 16, 0) + std::string("\x82\x80\xff", 3));
}

// Storage forms writePng does not make: grey, palette, 16-bit, interlaced.
void writePngForm(const std::string& path, int colorType, int bitDepth, bool interlaced, bool withTransparency) {
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    const int width = 5, height = 3;
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, palette, 4);
        if (withTransparency) {
            png_byte alpha[2] = {0, 128};
            // Alpha values for the first two palette entries only; the other two stay opaque.
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
    } else if (withTransparency) {
        png_color_16 key = {};
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
    // The row is sized for two bytes per sample, enough for 16-bit depth: 5 x 3 x 2 = 30 bytes for
    // rgb16, while shallower forms read only its start.
    std::vector<png_byte> row(static_cast<size_t>(width) * channels * 2, 0);
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<png_byte>(i * 37);
    // Below 8 bits each nibble becomes 0 or 1, so the 4-bit palette indices stay inside the four
    // colours.
    if (bitDepth < 8)
        for (png_byte& b : row) b &= 0x11;
    // All three rows point at the same buffer, so the picture repeats one row.
    std::vector<png_bytep> rows(height, row.data());
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void pngSeeds() {
    const std::string dir = root + "/FuzzPngImage";
    mkdir(dir.c_str(), 0755);
    std::vector<unsigned char> pixels;
    // 24 bytes serve both the 3 x 2 four-channel picture and the 4 x 2 three-channel one.
    for (int i = 0; i < 3 * 2 * 4; ++i) pixels.push_back(static_cast<unsigned char>(i * 11));
    writePng(dir + "/rgba", 3, 2, true, pixels);
    writePng(dir + "/rgb", 4, 2, false, std::vector<unsigned char>(pixels.begin(), pixels.begin() + 24));
    writePngForm(dir + "/grey-2bit", PNG_COLOR_TYPE_GRAY, 2, false, false);
    writePngForm(dir + "/grey-alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false);
    writePngForm(dir + "/palette-transparent", PNG_COLOR_TYPE_PALETTE, 4, false, true);
    writePngForm(dir + "/rgb16-interlaced", PNG_COLOR_TYPE_RGB, 16, true, true);
    writePngForm(dir + "/rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false);
}

void jpegSeeds() {
    const std::string dir = root + "/FuzzJpegImage";
    mkdir(dir.c_str(), 0755);
    std::vector<unsigned char> pixels;
    // 192 bytes for 8 x 8 x 3; the grey seed takes the first 15 for its 5 x 3 one-channel pixels.
    for (int i = 0; i < 8 * 8 * 3; ++i) pixels.push_back(static_cast<unsigned char>(i * 5));
    writeJpeg(dir + "/rgb", 8, 8, false, pixels);
    writeJpeg(dir + "/grey", 5, 3, true, std::vector<unsigned char>(pixels.begin(), pixels.begin() + 15));
    // A width of 17 is not a multiple of 8, so the last column of blocks is partial.
    writeJpeg(dir + "/rgb-odd", 17, 3, false, std::vector<unsigned char>(17 * 3 * 3, 90));
}

void scriptSeeds() {
    // Each row is a file name and the Lua snippet written under it; the snippets name files of the
    // game folder, such as the player frames and sound/walk.wav.
    const char* const snippets[][2] = {
        {"globals",
         "setGlobalVar('score', 10)\naddToGlobalVar('score', -3)\nlocal s = getGlobalVar('score')\n"
         "assert(s == 7)\nprint(s)\nprint('text')\n"},
        {"player-camera",
         "setPlayerPosition(10, 20, 30)\nlocal x, y, z = getPlayerPosition()\nsetPlayerSpeed(1, 0, 2)\n"
         "getPlayerSpeed()\nsetCameraAngleAndDistance(-30, 45, 25)\ngetCameraAngleAndDistance()\n"
         "setPlayerMovementFly()\nsetPlayerMovementCar()\nsetPlayerMovementNone()\nsetPlayerMovementWalk()\n"
         "getPlayerMovementType()\n"},
        {"drawing",
         "clearBackground()\ndraw3DWorld()\ndraw2DWorld()\nsetColor(255, 128, 0, 255)\nsetFogColor(10, 20, 30)\n"
         "drawText('Hello', 10, 20)\ndrawTextCenter('centre')\nmove3DPosition(1, 2, 3)\nsetWaterEnable(0)\n"
         "getWindowSize()\ngetTime()\ngetPeriodDuration()\nisEditorMode()\ngetKey('a')\n"},
        {"sprites",
         "local s = load2DSprite('logo.png')\ndraw2DSprite(s, 10, 10)\ndrawSpriteFullscreen(s)\n"
         "drawSpriteFullscreenStretched(s)\nunload2DSprite(s)\n"},
        {"models",
         "local m = load3DModel('obj_player/player_frame1.obj')\ndraw3DModel(m)\nunload3DModel(m)\n"
         "local a = load3DModelAnimated(100, 'obj_player/player_frame1.obj', 'obj_player/player_frame2.obj')\n"
         "setModelAnimationSpeed(a, 2)\nstopModelAnimation(a)\nstartModelAnimation(a)\ndraw3DModel(a)\n"},
        {"sounds", "local w = loadSound('sound/walk.wav')\nplaySound(w)\nisPlayingSound(w)\n"},
        {"objects",
         "function lua_getNbObjects() return 1 end\nfunction lua_load_0() end\nfunction lua_unload_0() end\n"
         "function lua_manage_0()\n  local x, y, z = getCurrentObjectPosition()\n"
         "  setCurrentObjectPosition(x + 1, y, z)\n  setObjectLocalVariable1(getObjectLocalVariable1() + 1)\n"
         "  setObjectLocalVariable2(getDistanceToPlayer())\n  getObjectLocalVariable2()\nend\n"
         "function lua_draw_0() end\nfunction lua_loop() draw3DWorld() end\n"},
        {"game-control", "saveGame('saved.game')\nloadGame('saved.game')\nquitGame()\n"},
    };
    for (const auto& s : snippets) seed("FuzzScriptApi", s[0], s[1]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    root = argv[1];
    // The root folder is made before the target folders inside it, and each seed function after
    // this needs only root.
    mkdir(root.c_str(), 0755);
    worldSeeds();
    savedGameSeeds();
    modelSeeds();
    tgaSeeds();
    pngSeeds();
    jpegSeeds();
    scriptSeeds();
    return 0;
}
