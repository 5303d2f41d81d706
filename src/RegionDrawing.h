#pragma once
// Turning zones into GPU geometry: six textured quads per zone from the box template, then its
// shadow triangles, all collected in the region's batch the first time it is drawn.
#include <utility>

class CubeZone;
class VBOBatch;
struct Region;

// Shadow triangles are lifted this much off their face so that they lie just outside it.
const float SHADOW_LIFT = 1.01f;

void addZoneGeometry(const CubeZone& zone, VBOBatch& batch);
// (buffer objects built, vertices built); both 0 when the batch already existed.
std::pair<int, int> drawRegion(Region& region);
