#pragma once
// Terrain for the editor's G and F2 + G commands, built from cube aggregates in cube units: a slab
// or a staircase sprinkled with random blocks, or a landscape from a height-map picture. The
// random blocks come from the C library's rand, which the engine never seeds, so the same
// commands in a fresh run build the same terrain.
#include "BasicVector.h"

#include <vector>

class Editor3D;

struct GenerationRequest {
    Int3 position;                   // the centre of the generated square (the cursor)
    int32_t mode;                    // 0 slab or height map; 1, 2 stairs up, down toward +x; 3, 4 toward +z
    const unsigned char* heightmap;  // mode 0: column heights, sizeHeightmap.x() fastest; or null
    int32_t regionSizeInCubes;       // R; the square is R / 2 cubes wide
    int32_t typeBody;                // A: blocks taller than one cube, below their top layer
    int32_t typeTop;                 // B: that top layer, and blocks one cube tall
    Int2 sizeHeightmap;              // (0, 0) without a height map; at most R / 2 a side
};

// One square and up to 19 random blocks piled on it. Always true.
bool generateRandom(Editor3D& editor, const GenerationRequest& request);

// The 15 x 15 squares of "world_heightmap.png" around position. When the picture cannot be read
// it prints one line saying why, adds nothing and returns false.
bool generateHeightmapWorld(Editor3D& editor, const Int3& position, int regionSizeInCubes, int typeBody, int typeTop);

// Lifts the block from p to q (p below q on every axis) onto each placed block it overlaps or
// touches from below, from the -x side or from the -z side, until it meets none. Placed block i
// spans cubesPosBeg[i] to cubesPosEnd[i], lower corner first.
void pileOnPlacedBlocks(Int3& p, Int3& q, const std::vector<Int3>& cubesPosBeg, const std::vector<Int3>& cubesPosEnd);
