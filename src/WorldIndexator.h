#pragma once
// The region table: a dense 3D array of regions that grows on demand in every direction. Items
// are filed in the region containing them; the per-frame update, drawing and queries visit only
// the regions near the camera.
#include "BasicVector.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

struct Region;
struct CustomObject;

// The table never holds more regions than this (about 150 MB with empty regions): a world file,
// an edit or a script moving an object that would need more is refused.
const int64_t MAX_TABLE_REGIONS = 1 << 21;

class WorldIndexator {
public:
    float regionSize;       // world units
    Int3 minIndex;          // absolute region index of table index (0, 0, 0)
    Int3 tableRegionSize;   // regions along x, y, z
    Region** tableRegions;  // owned; x varies fastest
    // World units; regions within it are updated and drawn. A copy of World::viewDistance, set
    // by World::draw before the regions are drawn; 0 until the first draw.
    float viewDistance;
    // Called after each zone of a shadow computation with the zones done and their total, so
    // that the editor can show the progress of a long computation; may be empty.
    std::function<void(int64_t done, int64_t total)> shadowProgress;

    explicit WorldIndexator(float regionSize);
    ~WorldIndexator();

    void allocateTable();
    void freeTable();
    void resetTable();
    // Table index of the region containing p, not tested against the table. Points too far for
    // any table give an index far outside it.
    Int3 regionIndexOf(const Float3& p) const;
    bool isIndexInTableRegion(const Int3& index) const;
    int64_t nbRegions() const;
    // The region containing p, or null when it lies outside the table (the table does not grow).
    Region* regionAt(const Float3& p) const;
    Region* getRegion(const Int3& posIndex) const;
    // Grows the table so that absolute index P is inside; returns the shift to subtract from
    // table indices held by the caller.
    Int3 growToInclude(const Int3& absoluteIndex);
    Int3 resizeTable(const Int3& shift, const Int3& extra);
    // The one region of an item, growing the table if needed; false when the box spans two.
    bool findRegionForBox(const Float3& center, const Float3& size, Int3& index);

    void updateRegions();
    // Draws the regions near the camera, building the geometry of changed ones; region boxes
    // are the editor's white wire cubes.
    void drawRegions(bool showRegionBoxes);
    bool isPointInside(const Float3& p);
    bool segmentQuery(const Float3& a, const Float3& b, Float3& hit);

    bool removeAtPoint(const Float3& p);
    bool removeNearest(const Float3& p);
    void clearRegionAt(const Float3& p);
    void swapRegionContents(const Float3& p, const Int3& offset);
    void removeUnusedRegions();
    // Exchanges every region with another table's (a loaded world replaces this one this way).
    void swapTable(WorldIndexator& other);
    // Appends the zones and objects of another table's regions in the box of absolute indices
    // from `first` on, `size` regions along each axis, to the regions at the same indices,
    // growing this table over the box. Only those regions lose their vertex batch.
    void mergeTable(const WorldIndexator& other, const Int3& first, const Int3& size);
    // Static shadows from the fixed sun, for the region containing p or for every region.
    void computeShadowsForRegion(const Float3& p);
    void computeShadowsForAllRegions();

    // Table indices around c within the view radius, x outermost, each ascending.
    template <typename Visit>
    void forNeighbourhood(const Int3& c, Visit visit) const;

private:
    int64_t slot(const Int3& index) const;
    int viewRadius() const;
};

extern WorldIndexator* worldIndexator;

// GL state shared by region drawing, the update and the queries.
void applyRegionDrawingState();

template <typename Visit>
void WorldIndexator::forNeighbourhood(const Int3& c, Visit visit) const {
    // Only the part of the cube inside the table: the same visits in the same order as
    // walking the whole cube and skipping the indices outside.
    const int r = viewRadius();
    Int3 lo, hi;
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = std::max(c[axis] - r, 0);
        hi[axis] = std::min(c[axis] + r, tableRegionSize[axis] - 1);
    }
    for (int x = lo.x(); x <= hi.x(); ++x)
        for (int y = lo.y(); y <= hi.y(); ++y)
            for (int z = lo.z(); z <= hi.z(); ++z) visit(Int3(x, y, z));
}
