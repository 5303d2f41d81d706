#pragma once
#include "CubeZone.h"
#include "CustomObject.h"

#include <cstdint>
#include <vector>

class VBOBatch;

// The zones stamp of a region without zones.
const uint64_t EMPTY_ZONES_STAMP = 14695981039346656037ULL;

// One cube of space, regionSize wide, and everything filed in it.
struct Region {
    VBOBatch* batch = nullptr;      // owned; null until drawn after a change
    VBOBatch* fullBatch = nullptr;  // owned; every face, made only for passes drawn in a translucent colour
    std::vector<CubeZone> zones;
    std::vector<CustomObject> objects;
    bool isVisited = false;  // by the current update
    // Faces of the batch hidden by zones of neighbouring regions depend on those zones.
    bool isBatchStale = false;         // rebuilt at the next draw, without counting as built
    uint32_t coverNeighbours = 0;      // bit (dx + 1) * 9 + (dy + 1) * 3 + dz + 1: neighbours that hid faces
    uint64_t builtStamp = EMPTY_ZONES_STAMP;  // zonesStamp() when the batch was last built

    ~Region();
    // Every change to the zones calls this so that the next draw rebuilds the geometry.
    void discardBatch();
    // A hash of what the zones' geometry depends on (boxes, types, shadowed faces).
    uint64_t zonesStamp();

private:
    bool isStampKnown = false;
    uint64_t stamp = EMPTY_ZONES_STAMP;
};
