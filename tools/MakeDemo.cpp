// Writes the demo game's media besides the font and the logo, all drawn by code:
//   cube_textures/, cube_shadowed_textures/   face pictures and their darker variants
//   black_semi_transparent.png                the static shadows' texture
//   blue_sky.png, blue_sky_sun.png, water.png
//   obj_player/player_frame1..5.obj + .mtl    a block figure: three walking, two flying poses
//   sound/walk.wav, sound/jump.wav
//   world.dat                                 a small island with a pond, a house and a tower
// Usage: cubist_make_demo <output folder> [--empty]
// With --empty: the media every game needs, the ground textures and a starting world for a new
// game: three cube types, a 10 x 10 cube floor around the origin and one custom object.
// The same inputs give the same bytes (fixed seeds, no time stamps).
#include "ToolImage.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

const char* toolName = "cubist_make_demo";

namespace {

// Deterministic value noise in [0, 1), tiling with the given period so textures repeat seamlessly.
float hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777216.f;
}

float smoothNoise(float x, float y, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) {
        return hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Octaves of noise over a side x side picture, period-aligned so the result tiles.
float fractal(int x, int y, int side, int seed) {
    float sum = 0.f, weight = 0.f, amplitude = 1.f;
    for (int cells = 4; cells <= side / 2; cells *= 2, amplitude *= 0.5f) {
        sum += amplitude * smoothNoise(x * cells / static_cast<float>(side), y * cells / static_cast<float>(side),
                                       cells, seed + cells);
        weight += amplitude;
    }
    return sum / weight;
}

const int SIDE = 64;

Rgba noiseTexture(float r, float g, float b, float contrast, int seed) {
    Rgba image(SIDE, SIDE, 255);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const float n = 1.f + contrast * (fractal(x, y, SIDE, seed) - 0.5f);
            image.set(x, y, r * n, g * n, b * n);
        }
    return image;
}

Rgba brickTexture() {
    Rgba image(SIDE, SIDE, 255);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const int row = y / 16, shifted = (x + (row % 2) * 16) % 32;
            const bool mortar = y % 16 < 2 || shifted < 2;
            const float n = 0.85f + 0.3f * fractal(x, y, SIDE, 7);
            if (mortar)
                image.set(x, y, 190 * n, 185 * n, 175 * n);
            else
                image.set(x, y, 165 * n, 70 * n, 50 * n);
        }
    return image;
}

Rgba woodTexture() {
    Rgba image(SIDE, SIDE, 255);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const float grain = 0.5f + 0.5f * std::sin((x + 6.f * fractal(x, y, SIDE, 11)) * 0.8f);
            const float n = (y % 16 == 0) ? 0.6f : 0.8f + 0.25f * grain;
            image.set(x, y, 160 * n, 110 * n, 60 * n);
        }
    return image;
}

Rgba darker(const Rgba& image) {
    Rgba out = image;
    for (size_t i = 0; i < out.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c) out.pixels[i + c] = static_cast<unsigned char>(out.pixels[i + c] * 0.55f);
    return out;
}

Rgba sky(bool withSun) {
    const int side = 256;
    Rgba image(side, side, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float cloud = std::fmax(0.f, fractal(x, y, side, 21) - 0.55f) * 2.2f;
            float r = 110 + 145 * cloud, g = 165 + 90 * cloud, b = 235 + 20 * cloud;
            if (withSun) {
                const float d = std::hypot(x - side * 0.5f, y - side * 0.5f) / (side * 0.5f);
                const float glow = std::fmax(0.f, 1.f - d * 1.6f), disc = d < 0.12f ? 1.f : 0.f;
                r += 200 * glow * glow + 255 * disc;
                g += 160 * glow * glow + 255 * disc;
                b += 60 * glow * glow;
            }
            image.set(x, y, r, g, b);
        }
    return image;
}

// Bright is high: a hilly island in a dark sea. Columns are value / 5 + 1 cubes high; built from
// 3 cubes below the ground line, values under 15 stay under the water.
Rgba heightmap() {
    const int side = 256;
    Rgba image(side, side, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float d = std::hypot(x - side * 0.5f, y - side * 0.55f) / (side * 0.5f);
            const float island = std::fmax(0.f, 1.f - d * d * 1.3f);
            const float hills = fractal(x, y, side, 61);
            const float v = 4.f + island * (14.f + 30.f * hills);
            image.set(x, y, v, v, v);
        }
    return image;
}

Rgba water() {
    Rgba image(SIDE, SIDE, 255);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const float wave = 0.5f + 0.5f * std::sin((x + y) * 6.2831853f / 16.f + 4.f * fractal(x, y, SIDE, 31));
            image.set(x, y, 30 + 40 * wave, 90 + 50 * wave, 170 + 60 * wave, 150);
        }
    return image;
}

// The block figure: boxes in its own units, feet at y = 0, facing -z. legSwing turns the legs
// (walking); flying lays the body forward with the arms out.
struct Box {
    float min[3], max[3];
    const char* material;
};

// Writes boxes as OBJ: each face has the four corners of its material's texture square.
std::string boxesObj(const std::vector<Box>& boxes, const char* library) {
    std::string obj = std::string("mtllib ") + library + "\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    int base = 0;
    for (const Box& b : boxes) {
        for (int k = 0; k < 8; ++k) {
            char line[96];
            std::snprintf(line, sizeof line, "v %.2f %.2f %.2f\n", (k & 1) ? b.max[0] : b.min[0],
                          (k & 2) ? b.max[1] : b.min[1], (k & 4) ? b.max[2] : b.min[2]);
            obj += line;
        }
        obj += std::string("usemtl ") + b.material + "\n";
        // Corners by bits x, y, z; each face counter-clockwise seen from outside.
        const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (const auto& f : faces) {
            obj += "f";
            for (int k = 0; k < 4; ++k) obj += " " + std::to_string(base + f[k] + 1) + "/" + std::to_string(k + 1);
            obj += "\n";
        }
        base += 8;
    }
    return obj;
}

std::string figure(float legSwing, bool flying) {
    std::vector<Box> boxes;
    const float lift = flying ? 2.f : 0.f;
    boxes.push_back({{-1.6f, 5.f + lift, -0.8f}, {1.6f, 9.5f + lift, 0.8f}, "shirt"});
    boxes.push_back({{-1.1f, 9.6f + lift, -1.1f}, {1.1f, 11.8f + lift, 1.1f}, "skin"});
    const float armOut = flying ? 2.5f : 0.f;
    boxes.push_back({{-2.6f - armOut, 5.5f + lift, -0.5f}, {-1.7f - armOut, 9.2f + lift, 0.5f}, "shirt"});
    boxes.push_back({{1.7f + armOut, 5.5f + lift, -0.5f}, {2.6f + armOut, 9.2f + lift, 0.5f}, "shirt"});
    boxes.push_back({{-1.4f, lift, -0.6f + legSwing}, {-0.2f, 5.f + lift, 0.6f + legSwing}, "trousers"});
    boxes.push_back({{0.2f, lift, -0.6f - legSwing}, {1.4f, 5.f + lift, 0.6f - legSwing}, "trousers"});
    return boxesObj(boxes, "player.mtl");
}

const char* const PLAYER_MTL =
    "newmtl shirt\nKa 0.4 0.4 0.4\nKd 1 1 1\nKs 0 0 0\nmap_Kd obj_player/cloth.png\n"
    "newmtl skin\nKa 0.4 0.4 0.4\nKd 0.95 0.8 0.65\nKs 0 0 0\n"
    "newmtl trousers\nKa 0.4 0.4 0.4\nKd 0.2 0.3 0.7\nKs 0 0 0\n";

// A checked red cloth for the shirt.
Rgba cloth() {
    Rgba image(16, 16, 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool line = x % 8 == 0 || y % 8 == 0;
            image.set(x, y, line ? 240 : 200, line ? 200 : 50, line ? 80 : 40);
        }
    return image;
}

// A coin turned by `angle` degrees about y: a thin box, gold.
std::string coinFrame(float angle) {
    const float a = angle * 3.14159265f / 180.f, c = std::cos(a), sn = std::sin(a);
    std::string obj = "mtllib coin.mtl\nusemtl gold\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    const float hx = 2.5f, hy = 2.5f, hz = 0.4f;
    for (int k = 0; k < 8; ++k) {
        const float x = (k & 1) ? hx : -hx, y = ((k & 2) ? hy : -hy) + 4.f, z = (k & 4) ? hz : -hz;
        char line[96];
        std::snprintf(line, sizeof line, "v %.3f %.3f %.3f\n", x * c + z * sn, y, -x * sn + z * c);
        obj += line;
    }
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        obj += "f";
        for (int k = 0; k < 4; ++k) obj += " " + std::to_string(f[k] + 1) + "/" + std::to_string(k + 1);
        obj += "\n";
    }
    return obj;
}

const char* const OBJECTS_MTL =
    "newmtl gold\nKa 0.5 0.4 0.1\nKd 1 0.8 0.2\nKs 0.5 0.5 0.5\nNs 40\n"
    "newmtl plank\nKa 0.3 0.3 0.3\nKd 1 1 1\nKs 0 0 0\nmap_Kd cube_textures/wood.png\n"
    "newmtl metal\nKa 0.3 0.3 0.3\nKd 0.6 0.6 0.7\nKs 0.4 0.4 0.4\nNs 30\n"
    "newmtl lever\nKa 0.3 0.1 0.1\nKd 0.9 0.2 0.1\nKs 0 0 0\n";

void putLE(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

void putFloatLE(std::string& out, float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, sizeof v);
    putLE(out, v);
}

// 16-bit mono PCM at 22050 Hz.
void writeWav(const std::string& path, const std::vector<float>& samples) {
    std::string out = "RIFF";
    putLE(out, static_cast<uint32_t>(36 + samples.size() * 2));
    out += "WAVEfmt ";
    putLE(out, 16);
    putLE(out, 1 | (1 << 16));
    putLE(out, 22050);
    putLE(out, 22050 * 2);
    putLE(out, 2 | (16 << 16));
    out += "data";
    putLE(out, static_cast<uint32_t>(samples.size() * 2));
    for (float s : samples) {
        const int16_t v = static_cast<int16_t>(std::fmax(-1.f, std::fmin(1.f, s)) * 32000.f);
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    }
    std::ofstream(path, std::ios::binary) << out;
}

std::vector<float> footstep() {
    std::vector<float> s(22050 / 8);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / 22050.f;
        s[i] = (hash(static_cast<int>(i), 0, 41) - 0.5f) * std::exp(-t * 60.f) * 1.2f +
               std::sin(t * 6.2831853f * 90.f) * std::exp(-t * 40.f) * 0.5f;
    }
    return s;
}

// A rising two-note chime.
std::vector<float> chime() {
    std::vector<float> s(22050 / 3);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / 22050.f;
        const float f = t < 0.1f ? 880.f : 1320.f;
        s[i] = std::sin(t * 6.2831853f * f) * 0.4f * std::exp(-t * 8.f);
    }
    return s;
}

// A low mechanical thud.
std::vector<float> clunk() {
    std::vector<float> s(22050 / 4);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / 22050.f;
        s[i] = (std::sin(t * 6.2831853f * 60.f) + 0.3f * (hash(static_cast<int>(i), 1, 51) - 0.5f)) *
               std::exp(-t * 18.f) * 0.8f;
    }
    return s;
}

std::vector<float> jumpSound() {
    std::vector<float> s(22050 / 4);
    float phase = 0.f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / 22050.f;
        phase += 6.2831853f * (220.f + 900.f * t) / 22050.f;
        s[i] = std::sin(phase) * 0.5f * (1.f - t * 4.f);
    }
    return s;
}

// The world file: the cube types (the demo's world builder then fills the regions, in this
// order of types), and the fresh 2 x 2 x 2 region table at (-1, -1, -1), empty.
enum { GRASS, DIRT, ROCK, BRICK, WOOD, SAND, NB_TYPES };
const char* const TYPE_FACES[NB_TYPES][6] = {
    {"grass.png", "dirt.png", "grass_side.png", "grass_side.png", "grass_side.png", "grass_side.png"},
    {"dirt.png", "dirt.png", "dirt.png", "dirt.png", "dirt.png", "dirt.png"},
    {"rock.png", "rock.png", "rock.png", "rock.png", "rock.png", "rock.png"},
    {"brick.png", "brick.png", "brick.png", "brick.png", "brick.png", "brick.png"},
    {"wood.png", "wood.png", "wood.png", "wood.png", "wood.png", "wood.png"},
    {"sand.png", "sand.png", "sand.png", "sand.png", "sand.png", "sand.png"},
};

// The starting world's floor: one zone per region it touches (a zone lies in one region), its
// top at y = 0. Region table index (x, z) of the 2 x 2 x 2 table; the floor is in the lower layer.
void putStartRegion(std::string& out, int i, int j, int k) {
    const bool isFloor = j == 0;
    putLE(out, isFloor ? 1 : 0);
    putLE(out, 0);
    if (isFloor) {
        const float x = i == 0 ? -25.f : 25.f, z = k == 0 ? -25.f : 25.f;
        for (float v : {x, -5.f, z, 50.f, 10.f, 50.f}) putFloatLE(out, v);
        putLE(out, static_cast<uint32_t>(GRASS));
        putLE(out, 0);                                       // reserved
        for (int face = 0; face < 6; ++face) putLE(out, 0);  // no static shadows yet
    }
    // The custom object of type 0, beside the start, in the region at (0, 0, 0).
    const bool hasObject = i == 1 && j == 1 && k == 1;
    putLE(out, hasObject ? 1 : 0);
    putLE(out, 0);
    if (hasObject) {
        for (float v : {30.f, 0.f, 30.f}) putFloatLE(out, v);
        putLE(out, 0);
    }
}

const int NB_START_TYPES = 3;  // grass, dirt and rock: G needs two

void writeWorld(const std::string& path, bool empty) {
    std::string out = "WORLD";
    putLE(out, 1);
    putLE(out, empty ? NB_START_TYPES : NB_TYPES);
    for (int t = 0; t < (empty ? NB_START_TYPES : NB_TYPES); ++t) {
        const auto& faces = TYPE_FACES[t];
        for (const char* face : faces) {
            putLE(out, static_cast<uint32_t>(std::strlen(face)));
            out += face;
        }
        out += std::string("\0\0\0\1", 4);  // no repeat flags, collidable
    }
    for (int v : {-1, -1, -1, 2, 2, 2}) putLE(out, static_cast<uint32_t>(v));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                if (empty) {
                    putStartRegion(out, i, j, k);
                    continue;
                }
                for (int list = 0; list < 4; ++list) putLE(out, 0);  // zone and object counts, extra lengths
            }
    std::ofstream(path, std::ios::binary) << out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) fail("usage: cubist_make_demo <output folder> [--empty]");
    const std::string folder = argv[1];
    const bool empty = argc > 2 && std::string(argv[2]) == "--empty";
    for (const char* sub : {"/cube_textures", "/cube_shadowed_textures", "/obj_player", "/sound"})
        mkdir((folder + sub).c_str(), 0755);

    const std::pair<std::string, Rgba> faces[] = {
        {"grass.png", noiseTexture(80, 150, 60, 0.5f, 1)},
        {"grass_side.png", noiseTexture(110, 120, 60, 0.5f, 2)},
        {"dirt.png", noiseTexture(125, 90, 60, 0.6f, 3)},
        {"rock.png", noiseTexture(130, 130, 135, 0.7f, 4)},
        {"sand.png", noiseTexture(210, 195, 140, 0.3f, 5)},
        {"brick.png", brickTexture()},
        {"wood.png", woodTexture()},
    };
    for (const auto& face : faces) {
        writePng(folder + "/cube_textures/" + face.first, face.second);
        writePng(folder + "/cube_shadowed_textures/" + face.first, darker(face.second));
    }
    Rgba shadow(4, 4, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) shadow.set(x, y, 0, 0, 0, 110);
    writePng(folder + "/black_semi_transparent.png", shadow);
    writePng(folder + "/blue_sky.png", sky(false));
    writePng(folder + "/blue_sky_sun.png", sky(true));
    writePng(folder + "/water.png", water());

    const float swings[5] = {0.f, 1.2f, -1.2f, 0.3f, -0.3f};
    for (int frame = 0; frame < 5; ++frame)
        std::ofstream(folder + "/obj_player/player_frame" + std::to_string(frame + 1) + ".obj")
            << figure(swings[frame], frame >= 3);
    std::ofstream(folder + "/obj_player/player.mtl") << PLAYER_MTL;
    writePng(folder + "/obj_player/cloth.png", cloth());
    if (!empty) {
        mkdir((folder + "/objects").c_str(), 0755);
        for (int frame = 0; frame < 8; ++frame)
            std::ofstream(folder + "/objects/coin_frame" + std::to_string(frame + 1) + ".obj")
                << coinFrame(frame * 22.5f);
        std::ofstream(folder + "/objects/coin.mtl") << OBJECTS_MTL;
        std::ofstream(folder + "/objects/objects.mtl") << OBJECTS_MTL;
        std::ofstream(folder + "/objects/platform.obj")
            << boxesObj({{{-15.f, -2.f, -15.f}, {15.f, 0.f, 15.f}, "plank"}}, "objects.mtl");
        std::ofstream(folder + "/objects/door.obj")
            << boxesObj({{{-1.f, 0.f, -10.f}, {1.f, 30.f, 10.f}, "metal"}}, "objects.mtl");
        std::ofstream(folder + "/objects/switch.obj") << boxesObj(
            {{{-2.f, 0.f, -2.f}, {2.f, 6.f, 2.f}, "metal"}, {{-0.5f, 6.f, -0.5f}, {0.5f, 11.f, 0.5f}, "lever"}},
            "objects.mtl");
        writePng(folder + "/world_heightmap.png", heightmap());
        writeWav(folder + "/sound/coin.wav", chime());
        writeWav(folder + "/sound/switch.wav", clunk());
    }
    writeWav(folder + "/sound/walk.wav", footstep());
    writeWav(folder + "/sound/jump.wav", jumpSound());
    writeWorld(folder + "/world.dat", empty);
    return 0;
}
