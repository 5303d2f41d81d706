#pragma once
// A complete game folder written by the tests themselves: what the engine needs to start with a
// world (pictures, the player's model frames, sounds) and world files built byte by byte, so
// that no test depends on media files or on the engine's own writer.
#include <cstdint>
#include <string>
#include <vector>

// Little-endian fields as the world file stores them.
// A whole file's bytes ("" when it cannot be read), and a file made of bytes.
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

std::string le32(int32_t v);
std::string leFloat(float f);

struct TestZone {
    float center[3];
    float size[3];
    int32_t id;
    int32_t shadowedFaceMask;  // bit f set: face f written as shadowed (-1)
};

struct TestObject {
    float position[3];
    int32_t id;
};

// A world file whose region section is the fresh 2 x 2 x 2 table at (-1, -1, -1). Cube type t
// shows the picture typeFaces[t] on its six faces and is collidable. Zones and objects go into
// the region holding their centre; they must lie inside that table (coordinates in [-320, 320)).
std::string worldFileBytes(const std::vector<std::string>& typeFaces, const std::vector<TestZone>& zones = {},
                           const std::vector<TestObject>& objects = {});

// A script with every entry function the engine calls, doing nothing: no object types.
extern const char* const QUIET_SCRIPT;

// Startup media, the sky, water and shadow pictures, five player frames, two sounds,
// world.dat (an empty world unless given) and world.lua.
void writeGameFolder(const std::string& folder, const std::string& world = worldFileBytes({}),
                     const std::string& script = QUIET_SCRIPT);

// A uniform picture in cube_textures/ and a darker one of the same name in
// cube_shadowed_textures/.
void writeCubeTexture(const std::string& folder, const std::string& name, unsigned char r, unsigned char g,
                      unsigned char b);
