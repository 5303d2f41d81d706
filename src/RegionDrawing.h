#pragma once
// Turning zones into GPU geometry: six textured quads per zone from the box template, then its
// shadow triangles, all collected in the region's batch the first time it is drawn.
#include "BasicVector.h"

#include <utility>

class CubeZone;
class VBOBatch;
class WorldIndexator;
struct Region;

// Shadow triangles are lifted this much off their face so that they lie just outside it.
const float SHADOW_LIFT = 1.01f;

void addZoneGeometry(const CubeZone& zone, VBOBatch& batch);
// (buffer objects built, vertices built); both 0 when the batch already existed. A region out of
// view is built all the same and its objects drawn, but its cubes are not sent to GL.
std::pair<int, int> drawRegion(Region& region, bool isInView = true);

// The view volume of the current GL projection and modelview matrices, as six planes.
struct ViewVolume {
    float planes[6][4];  // a x + b y + c z + d >= 0 inside
    static ViewVolume current();
    // Whether the box lies wholly outside one of the planes, by more than float rounding.
    bool excludes(const Float3& min, const Float3& max) const;
    // Whether nothing of the region at table index `index` can be seen.
    bool excludesRegion(const WorldIndexator& table, const Int3& index) const;
};
