#include "CaptureOutput.h"
#include "Editor3D.h"
#include "Editor3DWorldGeneration.h"
#include "GLTestContext.h"
#include "Region.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "TestPictures.h"
#include "World.h"
#include "WorldIndexator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

namespace {

const int BODY = 0;  // A
const int TOP = 1;   // B
const int R = 32;    // cubes along a region

// A box in cube units, lower corner first.
struct Box {
    Int3 lo, hi;
    int type;
    bool operator==(const Box& o) const { return lo == o.lo && hi == o.hi && type == o.type; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.lo << " - " << b.hi << " type " << b.type << "]";
}

// Every zone of the world in cube units, in region order.
std::vector<Box> worldBoxes() {
    std::vector<Box> boxes;
    for (int64_t k = 0; k < worldIndexator->nbRegions(); ++k)
        for (const CubeZone& zone : worldIndexator->tableRegions[k]->zones) {
            Box b;
            for (int axis = 0; axis < 3; ++axis) {
                b.lo[axis] = static_cast<int>(std::lround((zone.center[axis] - zone.size[axis] / 2) / 10));
                b.hi[axis] = static_cast<int>(std::lround((zone.center[axis] + zone.size[axis] / 2) / 10));
            }
            b.type = zone.id;
            boxes.push_back(b);
        }
    return boxes;
}

// The unit cubes of the boxes with their types; `overlaps` counts cubes filled more than once.
using Voxels = std::map<std::tuple<int, int, int>, int>;
Voxels voxelsOf(const std::vector<Box>& boxes, int* overlaps = nullptr) {
    Voxels voxels;
    for (const Box& b : boxes)
        for (int x = b.lo.x(); x < b.hi.x(); ++x)
            for (int y = b.lo.y(); y < b.hi.y(); ++y)
                for (int z = b.lo.z(); z < b.hi.z(); ++z)
                    if (!voxels.emplace(std::make_tuple(x, y, z), b.type).second && overlaps) ++*overlaps;
    return voxels;
}

// Seeds rand so that the first draw of the next generation, its number of random blocks (draw
// mod 20), satisfies `wanted`.
unsigned seedWhere(const std::function<bool(int)>& wanted, unsigned from = 1) {
    for (unsigned seed = from;; ++seed) {
        std::srand(seed);
        if (wanted(std::rand() % 20)) {
            std::srand(seed);
            return seed;
        }
    }
}
bool noExtras(int n) { return n == 0; }

GenerationRequest request(int mode, const Int3& position = Int3(0, 0, 0), const unsigned char* heightmap = nullptr,
                          const Int2& size = Int2(0, 0), int regionSizeInCubes = R) {
    GenerationRequest r;
    r.position = position;
    r.mode = mode;
    r.heightmap = heightmap;
    r.regionSizeInCubes = regionSizeInCubes;
    r.typeBody = BODY;
    r.typeTop = TOP;
    r.sizeHeightmap = size;
    return r;
}

std::string generateLine(const Int3& position, int mode) {
    std::ostringstream line;
    line << "Generate random at " << position << " (type " << mode << ")\n";
    return line.str();
}

// The height of the column standing on y = 0 with the footprint x..x+4, z..z+4: its boxes of
// type A from the ground up, ended by one of type B. Random blocks piled on it come after that
// B box and do not count. 0 when there is no such column.
int columnHeight(const std::vector<Box>& boxes, int x, int z, int* nbBody = nullptr) {
    int top = 0;
    for (;;) {
        const Box* next = nullptr;
        for (const Box& b : boxes)
            if (b.lo == Int3(x, top, z) && b.hi.x() == x + 4 && b.hi.z() == z + 4) next = &b;
        if (!next) return 0;
        if (next->type == TOP) {
            if (nbBody) *nbBody = top;
            return next->hi.y();
        }
        top = next->hi.y();
    }
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty world in a game folder with two cube types: A (0) and B (1).
class WorldGeneration : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        writeCubeTexture(".", "body.png", 120, 90, 60);
        writeCubeTexture(".", "top.png", 40, 160, 40);
        writeGameFolder(".", worldFileBytes({"body.png", "top.png"}));
        CaptureStdout quiet;
        world = new World(nullptr, testSoundManager());
    }
    void TearDown() override {
        CaptureStdout quiet;
        delete world;
    }
    Editor3D& editor() { return world->editor; }
    // F2 + G with cubes A and B at the origin; returns the console.
    std::string generateHeightmapWorldHere(bool* result = nullptr) {
        CaptureStdout out;
        const bool ok = generateHeightmapWorld(editor(), Int3(0, 0, 0), R, BODY, TOP);
        if (result) *result = ok;
        return out.take();
    }
    TempFolder folder;
    World* world = nullptr;
};

}  // namespace

TEST_F(WorldGeneration, MainShapesAndTheirLines) {
    struct Case {
        int mode;
        Box first;  // the first step (the slab for mode 0)
        Int3 step;  // from one step to the next
        int nbSteps;
    };
    const Case cases[] = {
        {0, {Int3(-8, 0, -8), Int3(8, 1, 8), TOP}, Int3(0, 0, 0), 1},
        {1, {Int3(-8, -8, -8), Int3(-7, -7, 9), TOP}, Int3(1, 1, 0), 16},  // rising toward +x
        {2, {Int3(-8, 7, -8), Int3(-7, 8, 9), TOP}, Int3(1, -1, 0), 16},   // falling toward +x
        {3, {Int3(-8, -8, -8), Int3(9, -7, -7), TOP}, Int3(0, 1, 1), 16},  // rising toward +z
        {4, {Int3(-8, 7, -8), Int3(9, 8, -7), TOP}, Int3(0, -1, 1), 16},   // falling toward +z
        {5, {}, Int3(0, 0, 0), 0},                                         // no shape
    };
    for (const Case& c : cases) {
        world->indexedWorld.resetRegions();
        seedWhere(noExtras);
        CaptureStdout out;
        EXPECT_TRUE(generateRandom(editor(), request(c.mode)));
        EXPECT_EQ(out.take(),
                  "Generate random at BasicVector<3,?(sizeof=4)> (0;0;0;) (type " + std::to_string(c.mode) + ")\n");
        std::vector<Box> expected;
        for (int i = 0; i < c.nbSteps; ++i) {
            const Int3 shift = c.step * i;
            expected.push_back({c.first.lo + shift, c.first.hi + shift, TOP});
        }
        int overlaps = 0;
        EXPECT_EQ(voxelsOf(worldBoxes(), &overlaps), voxelsOf(expected)) << "mode " << c.mode;
        EXPECT_EQ(overlaps, 0) << "mode " << c.mode;
    }
    EXPECT_EQ(voxelsOf({{Int3(-8, 0, -8), Int3(8, 1, 8), TOP}}).size(), 256u);  // the table's slab is 16 x 1 x 16
}

TEST_F(WorldGeneration, BlockHeightGivesBodyAndTop) {
    // One height-map sample over the whole square, inside region (0, 0, 0).
    struct Case {
        unsigned char height;
        std::vector<Box> expected;
    };
    const Case cases[] = {
        {0, {}},  // a flat block is not placed (and does not stop the program)
        {1, {{Int3(8, 0, 8), Int3(24, 1, 24), TOP}}},
        {2, {{Int3(8, 0, 8), Int3(24, 1, 24), BODY}, {Int3(8, 1, 8), Int3(24, 2, 24), TOP}}},
        {3, {{Int3(8, 0, 8), Int3(24, 2, 24), BODY}, {Int3(8, 2, 8), Int3(24, 3, 24), TOP}}},
    };
    for (const Case& c : cases) {
        world->indexedWorld.resetRegions();
        seedWhere(noExtras);
        CaptureStdout quiet;
        generateRandom(editor(), request(0, Int3(16, 0, 16), &c.height, Int2(1, 1)));
        EXPECT_EQ(worldBoxes(), c.expected) << "height " << int(c.height);
    }

    // A 2 x 2 height map splits the square into four columns, x fastest in the map.
    world->indexedWorld.resetRegions();
    seedWhere(noExtras);
    const unsigned char heights[4] = {1, 2, 3, 4};
    CaptureStdout quiet;
    generateRandom(editor(), request(0, Int3(16, 0, 16), heights, Int2(2, 2)));
    const Voxels v = voxelsOf(worldBoxes());
    EXPECT_EQ(v.size(), (1u + 2 + 3 + 4) * 64);
    EXPECT_EQ(v.count({8, 0, 8}) + v.count({8, 1, 8}), 1u);    // l 0, m 0: height 1
    EXPECT_EQ(v.count({16, 1, 8}) + v.count({16, 2, 8}), 1u);  // l 1, m 0: height 2
    EXPECT_EQ(v.count({8, 2, 16}) + v.count({8, 3, 16}), 1u);  // l 0, m 1: height 3
    EXPECT_EQ(v.count({16, 3, 16}), 1u);                       // l 1, m 1: height 4
}

TEST_F(WorldGeneration, PilingOntoPlacedBlocks) {
    std::vector<Int3> stairsBeg, stairsEnd;  // mode 1 at the origin
    for (int i = -8; i < 8; ++i) {
        stairsBeg.push_back(Int3(i, i, -8));
        stairsEnd.push_back(Int3(i + 1, i + 1, 9));
    }
    struct Case {
        const char* what;
        std::vector<Int3> beg, end;
        Int3 p, q;
        Int3 pileP, pileQ;
    };
    const Case cases[] = {
        // Inside step 3, then beside step 4: it ends on step 4's top.
        {"cube on a step", stairsBeg, stairsEnd, Int3(3, 3, 0), Int3(4, 4, 1), Int3(3, 5, 0), Int3(4, 6, 1)},
        {"block over several steps", stairsBeg, stairsEnd, Int3(2, 1, -1), Int3(5, 4, 1), Int3(2, 6, -1),
         Int3(5, 9, 1)},
        {"touching from below",
         {Int3(0, 5, 0)},
         {Int3(2, 6, 2)},
         Int3(0, 3, 0),
         Int3(2, 5, 2),
         Int3(0, 6, 0),
         Int3(2, 8, 2)},
        {"touching a side",
         {Int3(0, 0, 0)},
         {Int3(2, 2, 2)},
         Int3(-1, 1, 0),
         Int3(0, 2, 1),
         Int3(-1, 2, 0),
         Int3(0, 3, 1)},
        {"resting on top stays",
         {Int3(0, 0, 0)},
         {Int3(2, 2, 2)},
         Int3(0, 2, 0),
         Int3(1, 3, 1),
         Int3(0, 2, 0),
         Int3(1, 3, 1)},
        {"apart stays", {Int3(0, 0, 0)}, {Int3(2, 2, 2)}, Int3(5, 0, 5), Int3(6, 1, 6), Int3(5, 0, 5), Int3(6, 1, 6)},
    };
    for (const Case& c : cases) {
        Int3 p = c.p, q = c.q;
        pileOnPlacedBlocks(p, q, c.beg, c.end);
        EXPECT_EQ(p, c.pileP) << c.what;
        EXPECT_EQ(q, c.pileQ) << c.what;
    }

    // Two blocks dropped at the same place on a slab end stacked.
    std::vector<Int3> beg{Int3(-8, 0, -8)}, end{Int3(8, 1, 8)};
    for (int k = 0; k < 2; ++k) {
        Int3 p(0, 0, 0), q(2, 2, 2);
        pileOnPlacedBlocks(p, q, beg, end);
        EXPECT_EQ(p, Int3(0, 1 + 2 * k, 0)) << k;
        EXPECT_EQ(q, Int3(2, 3 + 2 * k, 2)) << k;
        beg.push_back(p);
        end.push_back(q);
    }
}

// The blocks of one generation never share a cube: every random block is piled on the shape, on
// the falling staircases too. The same seed gives the same terrain.
TEST_F(WorldGeneration, RandomBlocksPileWithoutOverlapInEveryMode) {
    unsigned seed = 0;
    for (int mode = 0; mode <= 4; ++mode)
        for (int run = 0; run < 4; ++run) {
            seed = seedWhere([](int n) { return n >= 12; }, seed + 1);
            world->indexedWorld.resetRegions();
            CaptureStdout quiet;
            generateRandom(editor(), request(mode, Int3(5, 3, -7)));
            const std::vector<Box> boxes = worldBoxes();
            int overlaps = 0;
            const Voxels voxels = voxelsOf(boxes, &overlaps);
            EXPECT_EQ(overlaps, 0) << "mode " << mode << " seed " << seed;
            EXPECT_GT(voxels.size(), mode == 0 ? 256u : 272u) << "mode " << mode << " seed " << seed;
            if (mode == 0)  // everything beside the slab lies above it
                for (const Box& b : boxes)
                    if (b.lo.y() < 4) {
                        EXPECT_TRUE(b.lo.y() == 3 && b.hi.y() == 4 && b.type == TOP) << b;
                    }
            for (const Box& b : boxes) EXPECT_TRUE(b.type == BODY || b.type == TOP);

            world->indexedWorld.resetRegions();
            std::srand(seed);
            generateRandom(editor(), request(mode, Int3(5, 3, -7)));
            EXPECT_EQ(worldBoxes(), boxes) << "mode " << mode << " seed " << seed;
        }
}

TEST_F(WorldGeneration, HeightmapBrightnessGivesColumnHeight) {
    struct Case {
        unsigned char brightness;
        int height, nbBody;
    };
    const Case cases[] = {{0, 1, 0}, {4, 1, 0}, {10, 3, 2}, {255, 52, 51}};
    for (const Case& c : cases) {
        world->indexedWorld.resetRegions();
        writePng("world_heightmap.png", 16, 16, false, std::vector<unsigned char>(16 * 16 * 3, c.brightness));
        std::srand(1);
        bool ok = false;
        const std::string console = generateHeightmapWorldHere(&ok);
        EXPECT_TRUE(ok);
        const std::vector<Box> boxes = worldBoxes();
        for (int x : {-128, -4, 100})  // first tile, middle, last tile
            for (int z : {-128, 0, 108}) {
                int nbBody = -1;
                EXPECT_EQ(columnHeight(boxes, x, z, &nbBody), c.height)
                    << int(c.brightness) << " at " << x << ", " << z;
                EXPECT_EQ(nbBody, c.nbBody) << int(c.brightness) << " at " << x << ", " << z;
            }
        if (c.brightness != 0) continue;
        // The console: the picture as any picture is loaded, one line per tile, the first and the
        // last tile 16 cubes from the corners of the 240 x 240 square, x outermost.
        EXPECT_THAT(console,
                    testing::StartsWith("Loading image 'world_heightmap.png'\n"
                                        "Loading image 'world_heightmap.png' ...(png)... done (width=16 height=16 "
                                        "isAlpha=0)\n" +
                                        generateLine(Int3(-120, 0, -120), 0) + generateLine(Int3(-120, 0, -104), 0)));
        EXPECT_THAT(console,
                    testing::EndsWith(generateLine(Int3(104, 0, 104), 0) + "Freeing image 'world_heightmap.png'\n"));
        size_t nbLines = 0;
        for (size_t at = console.find("Generate random at "); at != std::string::npos;
             at = console.find("Generate random at ", at + 1))
            ++nbLines;
        EXPECT_EQ(nbLines, 225u);
    }
}

TEST_F(WorldGeneration, HeightmapSamplesFourColumnsAndRowsOfEachTile) {
    // Pixel (x, y) has the height (x + 3y) mod 50 plus one; picture rows run along z.
    auto heightAt = [](int x, int y) { return (x + 3 * y) % 50 + 1; };
    std::vector<unsigned char> pixels(256 * 256 * 3, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) pixels[(y * 256 + x) * 3] = static_cast<unsigned char>(5 * (heightAt(x, y) - 1));
    writePng("world_heightmap.png", 256, 256, false, pixels);
    std::srand(1);
    generateHeightmapWorldHere();
    const std::vector<Box> boxes = worldBoxes();

    // The first tile spans pixels 0 to 17, the second 17 to 34 (trunc(k x 256 / 15)).
    const int first[4] = {0, 4, 8, 12}, second[4] = {17, 21, 25, 29};
    struct Tile {
        int tileX, tileZ;
        const int *columns, *rows;
    };
    const Tile tiles[] = {{0, 0, first, first}, {1, 0, second, first}, {0, 1, first, second}};
    for (const Tile& t : tiles)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const int x = -128 + 16 * t.tileX + 4 * r, z = -128 + 16 * t.tileZ + 4 * c;
                EXPECT_EQ(columnHeight(boxes, x, z), heightAt(t.columns[r], t.rows[c]))
                    << "tile " << t.tileX << ", " << t.tileZ << " sample " << r << ", " << c;
            }
}

TEST_F(WorldGeneration, MissingOrDamagedHeightmapLeavesTheWorldAsItWas) {
    writePng("whole.png", 64, 64, false, std::vector<unsigned char>(64 * 64 * 3, 90));
    const std::string png = fileBytes("whole.png");
    writeJpeg("photo.jpg", 8, 8, false, std::vector<unsigned char>(8 * 8 * 3, 90));
    struct Case {
        const char* what;
        std::string bytes;  // no file when empty
        const char* reason;
    };
    const Case cases[] = {
        {"missing", "", "loadImage: can't open 'world_heightmap.png' (No such file or directory)"},
        {"not a picture", "hello", "[read_png_file] File is not recognized as a PNG file"},
        {"a JPEG by another name", fileBytes("photo.jpg"), "[read_png_file] File is not recognized as a PNG file"},
        {"header only", png.substr(0, 20), "[read_png_file] Error during init_io ("},
        {"cut in the pixels", png.substr(0, png.size() / 2), "[read_png_file] Error during read_image ("},
    };

    CaptureStdout quiet;
    editor().addCubeAggregate(Int3(0, 0, 0), Int3(3, 2, 5), BODY);
    editor().addCubeAggregate(Int3(30, 0, 0), Int3(34, 1, 1), TOP);
    quiet.take();
    const std::vector<Box> before = worldBoxes();
    const int64_t nbRegions = worldIndexator->nbRegions();
    for (const Case& c : cases) {
        std::remove("world_heightmap.png");
        if (!c.bytes.empty()) writeFileBytes("world_heightmap.png", c.bytes);
        bool ok = true;
        const std::string console = generateHeightmapWorldHere(&ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_THAT(console,
                    testing::HasSubstr(std::string("\nCould not load height map 'world_heightmap.png': ") + c.reason))
            << c.what;
        EXPECT_THAT(console, testing::EndsWith("\n")) << c.what;
        EXPECT_EQ(console.find("Could not load"), console.rfind("Could not load")) << c.what;
        EXPECT_EQ(console.find("Generate random"), std::string::npos) << c.what;
        EXPECT_EQ(worldBoxes(), before) << c.what;
        EXPECT_EQ(worldIndexator->nbRegions(), nbRegions) << c.what;
    }
}

TEST_F(WorldGeneration, BrokenRequestsAreFatal) {
    const unsigned char heights[17 * 17] = {};
    struct Case {
        GenerationRequest request;
        const char* condition;
    };
    const Case cases[] = {
        {request(0, Int3(0, 0, 0), heights, Int2(17, 4)),
         "sizeHeightmap.width() <= rangeGeneration && sizeHeightmap.height() <= rangeGeneration"},
        {request(0, Int3(0, 0, 0), heights, Int2(4, 17)),
         "sizeHeightmap.width() <= rangeGeneration && sizeHeightmap.height() <= rangeGeneration"},
        {request(0, Int3(0, 0, 0), heights, Int2(-1, 4)), "sizeHeightmap.width() >= 0 && sizeHeightmap.height() >= 0"},
        {request(1, Int3(0, 0, 0), nullptr, Int2(0, 0), 1), "rangeGeneration > 0"},
        {request(5), "false"},  // a mode without a shape has no place for the random blocks
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                seedWhere([](int n) { return n > 0; });
                generateRandom(editor(), c.request);
            },
            testing::ExitedWithCode(1),
            testing::AllOf(testing::HasSubstr("ERROR : "),
                           testing::HasSubstr(std::string("Condition: ") + c.condition)))
            << c.condition;
}
