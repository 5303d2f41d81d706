#pragma once
// Turning zones into GPU geometry: six textured quads per zone from the box template, then its
// shadow triangles, all collected in the region's batch the first time it is drawn.
#include "BasicVector.h"
#include "HiddenFaces.h"

#include <utility>

class CubeZone;
class VBOBatch;
class WorldIndexator;
struct Region;

// Shadow triangles are lifted this much off their face so that they lie just outside it.
const float SHADOW_LIFT = 1.01f;

// For tests and benchmarks only: every face of every zone, every fragment blended, as the
// batches were first drawn. Batches built before a change of this switch keep what they hold.
extern bool plainRegionDrawing;

struct ViewVolume;

// Faces that `covers` hides, and the shadow triangles on them that cannot be seen, are left out
// of the buffers but still counted in the batch's vertices; they go into `hiddenInto` when given.
void addZoneGeometry(const CubeZone& zone, VBOBatch& batch, const FaceCovers* covers = nullptr,
                     VBOBatch* hiddenInto = nullptr);
// What hides faces of the region at `index` when the camera is in region `cameraRegion`.
FaceCovers regionCovers(const WorldIndexator& table, const Int3& index, const Int3& cameraRegion);
// Whether every face the zone shows has an opaque picture; `isKnown` is false when its type's
// pictures are not loaded, which are then not taken as opaque.
bool isOpaqueZone(const CubeZone& zone, bool* isKnown = nullptr);
// (buffer objects built, vertices built) as if nothing were hidden; both 0 when the batch already
// existed or was only rebuilt for its neighbours. A region whose geometry lies outside the view
// is built all the same and its objects drawn, but its cubes are not sent to GL.
std::pair<int, int> drawRegion(Region& region, const ViewVolume* view = nullptr, const FaceCovers* covers = nullptr);

// The view volume of the current GL projection and modelview matrices, as six planes.
struct ViewVolume {
    float planes[6][4];  // a x + b y + c z + d >= 0 inside
    static ViewVolume current();
    // Whether the box lies wholly outside one of the planes, by more than float rounding.
    bool excludes(const Float3& min, const Float3& max) const;
};
