/*
 * Writes test game folders and world files byte by byte. worldFileBytes writes the header, the
 * cube types and the fixed region table, then eight region sections, with regionSlot placing each
 * zone and object by position. writeGameFolder lays out the media files, and writeCubeTexture adds
 * one full and one half-bright picture per name.
 */
#include "TestGame.h"
#include "TestPictures.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Lowest byte first: 0x01020304 gives the bytes 04 03 02 01, and -1 gives four 0xFF bytes through
// the unsigned cast.
std::string le32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 24)};
}

// Copies the float's bit pattern rather than converting its value, so 1.0f is written as the bytes
// of 0x3F800000.
std::string leFloat(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return le32(bits);
}

// Each axis maps to region -1 or 0 of size 320. For example, x = -5 gives floor(-0.015625) = -1,
// which is slot 0, and x = 319.9 gives slot 1. Slot (1, 0, 1) is (1*2+0)*2+1 = 5.
static int regionSlot(const float p[3]) {
    int slot[3];
    for (int axis = 0; axis < 3; ++axis) {
        const int absolute = static_cast<int>(std::floor(p[axis] / 320.f));
        if (absolute < -1 || absolute > 0) throw std::invalid_argument("test world item outside the 2x2x2 table");
        slot[axis] = absolute + 1;
    }
    return (slot[0] * 2 + slot[1]) * 2 + slot[2];  // file order: z fastest
}

std::string worldFileBytes(const std::vector<std::string>& typeFaces, const std::vector<TestZone>& zones,
                           const std::vector<TestObject>& objects) {
    std::string bytes = "WORLD" + le32(1) + le32(static_cast<int32_t>(typeFaces.size()));
    for (const std::string& face : typeFaces) {
        for (int f = 0; f < 6; ++f) bytes += le32(static_cast<int32_t>(face.size())) + face;
        // Each type's six length-prefixed names are followed by these four bytes, the last one
        // being 1.
        bytes += std::string("\0\0\0\1", 4);
    }
    // Table origin (-1, -1, -1) and size 2 on each axis, the same table regionSlot assumes.
    for (int v : {-1, -1, -1, 2, 2, 2}) bytes += le32(v);
    for (int slot = 0; slot < 8; ++slot) {
        std::string zoneRecords, objectRecords;
        int nbZones = 0, nbObjects = 0;
        for (const TestZone& z : zones) {
            if (regionSlot(z.center) != slot) continue;
            ++nbZones;
            for (float v : z.center) zoneRecords += leFloat(v);
            for (float v : z.size) zoneRecords += leFloat(v);
            zoneRecords += le32(z.id) + le32(0);
            for (int f = 0; f < 6; ++f) zoneRecords += le32(z.shadowedFaceMask >> f & 1 ? -1 : 0);
        }
        for (const TestObject& o : objects) {
            if (regionSlot(o.position) != slot) continue;
            ++nbObjects;
            for (float v : o.position) objectRecords += leFloat(v);
            objectRecords += le32(o.id);
        }
        // Every slot gets a section even when empty. Each count is followed by a zero field before
        // its records.
        bytes += le32(nbZones) + le32(0) + zoneRecords + le32(nbObjects) + le32(0) + objectRecords;
    }
    return bytes;
}

static void writeUniformPng(const std::string& path, int side, unsigned char r, unsigned char g, unsigned char b,
                            unsigned char a) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < side * side; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    writePng(path, side, side, true, pixels);
}

// A 10-unit box: enough for the model reader, the cache and the animation.
static const char* const PLAYER_FRAME =
    "v -2 0 -2\nv 2 0 -2\nv 2 0 2\nv -2 0 2\nv -2 8 -2\nv 2 8 -2\nv 2 8 2\nv -2 8 2\n"
    "f 1 2 3 4\nf 8 7 6 5\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";

// 0.1 s of silence, 8-bit mono PCM.
static std::string silentWav() {
    // 0.1 s at 22050 samples per second is 2205 one-byte samples. The RIFF size 36 + samples
    // counts everything after its own eight bytes, and 0x80 is the silent midpoint.
    const int32_t samples = 2205;
    return "RIFF" + le32(36 + samples) + "WAVEfmt " + le32(16) + std::string("\1\0\1\0", 4) + le32(22050) +
           le32(22050) + std::string("\1\0\x08\0", 4) + "data" + le32(samples) + std::string(samples, '\x80');
}

const char* const QUIET_SCRIPT =
    "function lua_onInitGame() end\n"
    "function lua_loop() end\n"
    "function lua_onUninitGame() end\n"
    "function lua_getNbObjects() return 0 end\n";

void writeGameFolder(const std::string& folder, const std::string& world, const std::string& script) {
    writeStartupMedia(folder);
    for (const char* sub : {"/obj_player", "/sound", "/cube_textures", "/cube_shadowed_textures"})
        mkdir((folder + sub).c_str(), 0755);
    writeUniformPng(folder + "/blue_sky.png", 4, 90, 150, 230, 255);
    writeUniformPng(folder + "/blue_sky_sun.png", 4, 250, 230, 120, 255);
    writeUniformPng(folder + "/water.png", 4, 20, 60, 200, 160);
    writeUniformPng(folder + "/black_semi_transparent.png", 4, 0, 0, 0, 128);
    for (int frame = 1; frame <= 5; ++frame)
        std::ofstream(folder + "/obj_player/player_frame" + std::to_string(frame) + ".obj") << PLAYER_FRAME;
    for (const char* sound : {"/sound/walk.wav", "/sound/jump.wav"})
        std::ofstream(folder + sound, std::ios::binary) << silentWav();
    std::ofstream(folder + "/world.dat", std::ios::binary) << world;
    std::ofstream(folder + "/world.lua") << script;
}

void writeCubeTexture(const std::string& folder, const std::string& name, unsigned char r, unsigned char g,
                      unsigned char b) {
    // Makes both folders itself, so it also works on a folder that writeGameFolder has not
    // prepared.
    mkdir((folder + "/cube_textures").c_str(), 0755);
    mkdir((folder + "/cube_shadowed_textures").c_str(), 0755);
    writeUniformPng(folder + "/cube_textures/" + name, 4, r, g, b, 255);
    // Halves each channel: (200, 100, 50) becomes (100, 50, 25) for the shadowed copy.
    writeUniformPng(folder + "/cube_shadowed_textures/" + name, 4, r / 2, g / 2, b / 2, 255);
}

std::string readFileBytes(const std::string& path) {
    // A file that cannot be opened yields nothing through rdbuf, so the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
