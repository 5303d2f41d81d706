#pragma once
// Turning zones into GPU geometry: six textured quads per zone from the box template, then its
// shadow triangles, all collected in the region's batch the first time it is drawn.
#include "BasicVector.h"
#include "VBO.h"

class CubeZone;
class WorldIndexator;
struct Region;
struct ViewVolume;

// Shadow triangles are lifted this much off their face so that they lie just outside it.
const float SHADOW_LIFT = 1.01f;

// For tests and benchmarks only: every fragment blended and alpha-tested, opaque pictures too, as
// the batches were first drawn.
extern bool plainRegionDrawing;

void addZoneGeometry(const CubeZone& zone, VBOBatch& batch);
// What building the region's batch made; both counts 0 when the batch already existed. A region
// whose geometry lies outside `view` is built all the same and its objects drawn, but its cubes
// are not sent to GL.
VBOBuildCounts drawRegion(Region& region, const ViewVolume* view = nullptr);

// The view volume of the current GL projection and modelview matrices, as six planes.
struct ViewVolume {
    float planes[6][4];  // a x + b y + c z + d >= 0 inside
    static ViewVolume current();
    // Whether the box lies wholly outside one of the planes, by more than float rounding.
    bool excludes(const Float3& min, const Float3& max) const;
};
