#include "Editor3DWorldGeneration.h"
#include "Editor3D.h"
#include "ErrorReport.h"
#include "ImageLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>  // rand, never seeded: a fresh run repeats the same terrain
#include <sstream>
#include <string>

namespace {

const char* const HEIGHTMAP_FILE_NAME = "world_heightmap.png";
const int TILE_SAMPLES = 4;       // columns along each side of a height-map square
const int MAX_EXTRA_BLOCKS = 20;  // exclusive: 0 to 19 random blocks a square

// A block taller than one cube is a body of A under one layer of B; a lower one is all B. A
// block without volume is not placed: a zero height-map sample would otherwise stop the program
// in addCubeBox.
void placeBlock(Editor3D& editor, const Int3& p, const Int3& q, int typeBody, int typeTop) {
    if (p.x() == q.x() || p.y() == q.y() || p.z() == q.z()) return;
    if (q.y() > p.y() + 1) {
        editor.addCubeAggregate(Int3(q.x(), q.y() - 1, q.z()), p, typeBody);
        editor.addCubeAggregate(q, Int3(p.x(), q.y() - 1, p.z()), typeTop);
    } else {
        editor.addCubeAggregate(q, p, typeTop);
    }
}

// `count` draws of rand mod m, in order.
void drawRandom(int* values, int count, int m) {
    for (int k = 0; k < count; ++k) values[k] = std::rand() % m;
}

// trunc((t + offset) x size / 15), each step stored as a float.
int tileEdge(float t, float offset, int size) {
    const float shifted = t + offset;
    const float scaled = shifted * static_cast<float>(size);
    const float edge = scaled / 15.f;
    return static_cast<int>(edge);
}

int halfOf(float product) {
    const float half = product * 0.5f;
    return static_cast<int>(half);
}

}  // namespace

void pileOnPlacedBlocks(Int3& p, Int3& q, const std::vector<Int3>& cubesPosBeg, const std::vector<Int3>& cubesPosEnd) {
    // Each lift raises p.y strictly above its old value, so the scan ends.
    size_t i = 0;
    while (i < cubesPosBeg.size()) {
        if (q >= cubesPosBeg[i] && p < cubesPosEnd[i]) {
            const int h = q.y() - p.y();
            p.y() = cubesPosEnd[i].y();
            q.y() = p.y() + h;
            i = 0;
        } else {
            ++i;
        }
    }
}

bool generateRandom(Editor3D& editor, const GenerationRequest& request) {
    const int rangeGeneration = request.regionSizeInCubes / 2;
    const int K = rangeGeneration / 2;
    const Int2& sizeHeightmap = request.sizeHeightmap;
    ASSERT(sizeHeightmap.width() <= rangeGeneration && sizeHeightmap.height() <= rangeGeneration);
    ASSERT(sizeHeightmap.width() >= 0 && sizeHeightmap.height() >= 0);
    // The random blocks are drawn rand mod rangeGeneration.
    ASSERT(rangeGeneration > 0);

    std::ostringstream line;
    line << "Generate random at " << request.position << " (type " << request.mode << ")\n";
    std::fputs(line.str().c_str(), stdout);

    const int x = request.position.x(), y = request.position.y(), z = request.position.z();
    // Lower corner first on every axis, whichever corner a shape names first: the piling test
    // compares them that way (the falling staircases name the upper one first).
    std::vector<Int3> cubesPosBeg, cubesPosEnd;
    auto place = [&](const Int3& p, const Int3& q) {
        cubesPosBeg.push_back(Int3(std::min(p.x(), q.x()), std::min(p.y(), q.y()), std::min(p.z(), q.z())));
        cubesPosEnd.push_back(Int3(std::max(p.x(), q.x()), std::max(p.y(), q.y()), std::max(p.z(), q.z())));
        placeBlock(editor, p, q, request.typeBody, request.typeTop);
    };

    switch (request.mode) {
        case 0:
            if (request.heightmap) {
                const int W = sizeHeightmap.x(), H = sizeHeightmap.y();
                for (int l = 0; l < W; ++l)
                    for (int m = 0; m < H; ++m) {
                        const int v = request.heightmap[l + W * m];
                        place(Int3(x - K + (l * rangeGeneration) / W, y, z - K + (m * rangeGeneration) / H),
                              Int3(x - K + ((l + 1) * rangeGeneration) / W, y + v,
                                   z - K + ((m + 1) * rangeGeneration) / H));
                    }
            } else {
                place(Int3(x - K, y, z - K), Int3(x + K, y + 1, z + K));
            }
            break;
        case 1:
            for (int i = -K; i < K; ++i) place(Int3(x + i, y + i, z - K), Int3(x + i + 1, y + i + 1, z + K + 1));
            break;
        case 2:
            for (int i = -K; i < K; ++i) place(Int3(x + i, y - i, z - K), Int3(x + i + 1, y - i - 1, z + K + 1));
            break;
        case 3:
            for (int i = -K; i < K; ++i) place(Int3(x - K, y + i, z + i), Int3(x + K + 1, y + i + 1, z + i + 1));
            break;
        case 4:
            for (int i = -K; i < K; ++i) place(Int3(x - K, y - i, z + i), Int3(x + K + 1, y - i - 1, z + i + 1));
            break;
        default: break;
    }

    // The sizes are drawn first and handed out in order, big blocks first, not one per block: the
    // random sequence, and so a fresh run's terrain, follows this order of draws.
    const int nbExtras = std::rand() % MAX_EXTRA_BLOCKS;
    int nbBig = 0, nbMedium = 0, nbSmall = 0;
    for (int e = 0; e < nbExtras; ++e) {
        const int r = std::rand() % 100;
        if (r < 3)
            ++nbBig;
        else if (r < 15)
            ++nbMedium;
        else if (r < 50)
            ++nbSmall;
    }

    for (int e = 0; e < nbExtras; ++e) {
        const int dx = std::rand() % rangeGeneration - K;
        const int dz = std::rand() % rangeGeneration - K;
        Int3 base;  // on the slab or along the staircase
        switch (request.mode) {
            case 0: base = Int3(x + dx, y, z + dz); break;
            case 1: base = Int3(x + dx, y + dx, z + dz); break;
            case 2: base = Int3(x + dx, y - dx, z + dz); break;
            case 3: base = Int3(x + dx, y + dz, z + dz); break;
            case 4: base = Int3(x + dx, y - dz, z + dz); break;
            default: ASSERT(false);
        }
        // r[0] is the first draw (r1 of the big block, and so on).
        int r[6], s[6];
        Int3 p = base, q = base + Int3(1, 1, 1);
        if (e < nbBig) {
            drawRandom(r, 6, 3);
            p = base - Int3((r[5] + 1) * (r[4] + 1), (r[3] + 1) * (r[2] + 1), (r[1] + 1) * (r[0] + 1));
            drawRandom(s, 6, 3);
            q = base + Int3((s[5] + 1) * (s[4] + 1), (s[3] + 1) * (s[2] + 1), (s[1] + 1) * (s[0] + 1));
        } else if (e < nbBig + nbMedium) {
            drawRandom(r, 3, 3);
            p = base - Int3(r[2] + 1, r[1] + 1, r[0] + 1);
            drawRandom(s, 3, 3);
            q = base + Int3(s[2] + 1, s[1] + 1, s[0] + 1);
        } else if (e < nbBig + nbMedium + nbSmall) {
            drawRandom(r, 3, 2);
            p = base - Int3(r[2], r[1], r[0]);
            drawRandom(s, 3, 2);
            q = base + Int3(s[2] + 1, s[1] + 1, s[0] + 1);
        }
        pileOnPlacedBlocks(p, q, cubesPosBeg, cubesPosEnd);
        place(p, q);
        ASSERT(cubesPosBeg.size() == cubesPosEnd.size());
    }
    return true;
}

bool generateHeightmapWorld(Editor3D& editor, const Int3& position, int regionSizeInCubes, int typeBody, int typeTop) {
    unsigned char heights[TILE_SAMPLES * TILE_SAMPLES];
    // Read as any picture of the engine is (the same console lines, the same power-of-two
    // stretch), but only the pixels are needed: no texture is made.
    std::printf("Loading image '%s'\n", HEIGHTMAP_FILE_NAME);
    int W = 0, H = 0;
    bool isAlpha = false;
    std::string why;
    unsigned char* pixels = tryLoadImage(HEIGHTMAP_FILE_NAME, W, H, isAlpha, true, why);
    if (!pixels) {
        std::printf("Could not load height map '%s': %s\n", HEIGHTMAP_FILE_NAME, why.c_str());
        return false;
    }
    const int bytesPerPixel = isAlpha ? 4 : 3;

    // 15 squares a side, i and j the square's centre in squares from the middle.
    for (float i = -7.5f; i < 7.5f; i += 1.0f)
        for (float j = -7.5f; j < 7.5f; j += 1.0f) {
            const Int2 imagePosExtremity1(tileEdge(i, 7.5f, W), tileEdge(j, 7.5f, H));
            const Int2 imagePosExtremity2(tileEdge(i, 8.5f, W), tileEdge(j, 8.5f, H));
            const int dx = imagePosExtremity2.x() - imagePosExtremity1.x();
            const int dy = imagePosExtremity2.y() - imagePosExtremity1.y();
            for (int r = 0; r < TILE_SAMPLES; ++r)
                for (int c = 0; c < TILE_SAMPLES; ++c) {
                    const Int2 coordinatesInHeightmapImage(imagePosExtremity1.x() + (r * dx) / TILE_SAMPLES,
                                                           imagePosExtremity1.y() + (c * dy) / TILE_SAMPLES);
                    ASSERT(coordinatesInHeightmapImage.x() >= imagePosExtremity1.x());
                    ASSERT(coordinatesInHeightmapImage.y() >= imagePosExtremity1.y());
                    ASSERT(coordinatesInHeightmapImage.x() <= imagePosExtremity2.x());
                    ASSERT(coordinatesInHeightmapImage.y() <= imagePosExtremity2.y());
                    const size_t pixel =
                        static_cast<size_t>(coordinatesInHeightmapImage.y()) * W + coordinatesInHeightmapImage.x();
                    const int red = pixels[pixel * bytesPerPixel];
                    heights[r + TILE_SAMPLES * c] = static_cast<unsigned char>(red / 5 + 1);  // 1 to 52 cubes
                }
            GenerationRequest request;
            request.position = Int3(position.x() + halfOf(static_cast<float>(regionSizeInCubes) * i), position.y(),
                                    position.z() + halfOf(j * static_cast<float>(regionSizeInCubes)));
            request.mode = 0;
            request.heightmap = heights;
            request.regionSizeInCubes = regionSizeInCubes;
            request.typeBody = typeBody;
            request.typeTop = typeTop;
            request.sizeHeightmap = Int2(TILE_SAMPLES, TILE_SAMPLES);
            generateRandom(editor, request);
        }

    delete[] pixels;
    std::printf("Freeing image '%s'\n", HEIGHTMAP_FILE_NAME);
    return true;
}
