/*
 * Keeps the world's cube zones and objects in a 3D table of Region pointers, one region per cube
 * of regionSize world units, addressed by indices relative to minIndex. regionIndexOf maps points
 * to indices; growToInclude and resizeTable reallocate the table, move the regions that stay
 * inside it and delete those that fall outside, and return the shift that callers apply to indices
 * they still hold. Every change that can move or free an object clears the shared currentObject.
 * updateRegions, run once a frame, manages the objects of the regions forNeighbourhood yields
 * around the camera, refiles the ones that moved and drops the batches of regions it did not
 * visit. The editing operations remove, clear, swap and merge region contents and discard the
 * batches of the regions they touch.
 */
#include "WorldIndexator.h"
#include "CubeType.h"
#include "DeviceManager.h"
#include "ErrorReport.h"
#include "GLState.h"
#include "Geometry.h"
#include "Region.h"
#include "Scene3D.h"
#include "VBO.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <string>

WorldIndexator* worldIndexator = nullptr;

// Region indices beyond this are outside any table the limit allows; far points are clamped to
// it so that the float-to-int conversion is always defined.
static const float FAR_REGION_INDEX = 16777216.f;

Region::~Region() { discardBatch(); }

// The pointer is set to null, so a second call, for example from the destructor, deletes nothing.
void Region::discardBatch() {
    delete batch;
    batch = nullptr;
}

void applyRegionDrawingState() {
    applyCubeFaceState();
    scene3D->setLighting(false);
}

// The first table is 2 x 2 x 2 starting at -1, so on each axis it covers region indices -1 and 0,
// that is, points from -regionSize up to regionSize.
WorldIndexator::WorldIndexator(float regionSize_)
    : regionSize(regionSize_),
      minIndex(-1, -1, -1),
      tableRegionSize(2, 2, 2),
      tableRegions(nullptr),
      viewDistance(0.f) {
    ASSERT(deviceManager);
    allocateTable();
}

WorldIndexator::~WorldIndexator() { freeTable(); }

// x varies fastest, then y, then z, and the z term is multiplied in 64 bits. Example: in a 2 x 2 x
// 2 table, (1, 0, 1) goes to slot 1 + (0 + 1 * 2) * 2 = 5.
int64_t WorldIndexator::slot(const Int3& i) const {
    return i.x() + (i.y() + static_cast<int64_t>(i.z()) * tableRegionSize.y()) * tableRegionSize.x();
}

int64_t WorldIndexator::nbRegions() const {
    return static_cast<int64_t>(tableRegionSize.x()) * tableRegionSize.y() * tableRegionSize.z();
}

Region* WorldIndexator::regionAt(const Float3& p) const {
    const Int3 i = regionIndexOf(p);
    return isIndexInTableRegion(i) ? getRegion(i) : nullptr;
}

// Example: a viewDistance of 1500 with a regionSize of 100 gives 15. Values between -1 and 0
// truncate to 0, and NaN gives -1.
int WorldIndexator::viewRadius() const {
    const float r = viewDistance / regionSize;
    // No table is wider than MAX_TABLE_REGIONS, so larger radii reach no further; the clamp keeps
    // the conversion defined for any distance a script or the keys may set.
    if (r != r || r <= -1.f) return -1;
    if (r >= static_cast<float>(MAX_TABLE_REGIONS)) return static_cast<int>(MAX_TABLE_REGIONS);
    return static_cast<int>(r);
}

// Every slot gets a new empty region and tableRegions is overwritten, so resizeTable keeps the old
// array in oldRegions before calling this.
void WorldIndexator::allocateTable() {
    const int64_t count = nbRegions();
    tableRegions = new Region*[count];
    ASSERT(tableRegions != NULL);
    for (int x = 0; x < tableRegionSize.x(); ++x)
        for (int y = 0; y < tableRegionSize.y(); ++y)
            for (int z = 0; z < tableRegionSize.z(); ++z) tableRegions[slot(Int3(x, y, z))] = new Region;
}

void WorldIndexator::freeTable() {
    if (!tableRegions) return;
    // Every object is about to be deleted with its region.
    currentObject = nullptr;
    const int64_t count = nbRegions();
    for (int64_t i = 0; i < count; ++i) delete tableRegions[i];
    delete[] tableRegions;
    tableRegions = nullptr;
}

void WorldIndexator::resetTable() {
    freeTable();
    tableRegionSize = Int3(2, 2, 2);
    minIndex = Int3(-1, -1, -1);
    allocateTable();
}

// floor rounds toward minus infinity, so small negative coordinates fall into region -1. Example:
// p = -0.5 with a regionSize of 100 gives floor(-0.005) = -1, which is 0 relative to a minIndex of
// -1. The result may lie outside the table.
Int3 WorldIndexator::regionIndexOf(const Float3& p) const {
    Int3 index;
    for (int axis = 0; axis < 3; ++axis) {
        float r = std::floor(p[axis] / regionSize);
        if (!(r > -FAR_REGION_INDEX)) r = -FAR_REGION_INDEX;  // NaN too
        if (r > FAR_REGION_INDEX) r = FAR_REGION_INDEX;
        index[axis] = static_cast<int32_t>(r) - minIndex[axis];
    }
    return index;
}

bool WorldIndexator::isIndexInTableRegion(const Int3& index) const {
    return index >= Int3(0, 0, 0) && index < tableRegionSize;
}

Region* WorldIndexator::getRegion(const Int3& posIndex) const {
    // The condition texts are reported exactly as written here.
    // clang-format off
    ASSERT(posIndex >= Int3(0,0,0) && posIndex < tableRegionSize);
    // clang-format on
    Region* wr = tableRegions[slot(posIndex)];
    ASSERT(wr);
    return wr;
}

// Per axis: a relative index at or past the size adds rel - size + 1 regions at the high end, and
// a negative one shifts the start by rel. Example: with minIndex -1 and size 2, absolute 3 gives
// extra 3 and a size of 5; absolute -4 gives shift -3, a new minIndex of -4 and a size of 5.
Int3 WorldIndexator::growToInclude(const Int3& absoluteIndex) {
    const Int3 rel = absoluteIndex - minIndex;
    Int3 extra(0, 0, 0), modMin(0, 0, 0);
    bool beyond = false;
    for (int axis = 0; axis < 3; ++axis) beyond = beyond || rel[axis] >= tableRegionSize[axis];
    for (int axis = 0; axis < 3; ++axis) {
        if (beyond && rel[axis] >= tableRegionSize[axis]) extra[axis] = rel[axis] - tableRegionSize[axis] + 1;
        if (rel[axis] < 0) modMin[axis] = rel[axis];
    }
    // clang-format off
    ASSERT(modMin <= Int3(0,0,0));
    // clang-format on
    return resizeTable(modMin, extra);
}

// A negative shift grows the table at its low end and a positive one drops low regions; a negative
// extra drops high ones. An old region at o moves to o - shift. Example: with shift -3, old slot
// (0, 0, 0) becomes (3, 3, 3).
Int3 WorldIndexator::resizeTable(const Int3& shift, const Int3& extra) {
    currentObject = nullptr;  // its region may be dropped
    const Int3 newSize = tableRegionSize - shift + extra;
    const int64_t count = static_cast<int64_t>(newSize.x()) * newSize.y() * newSize.z();
    // Also stops on any size of zero or less, which a shrinking shift or extra could produce.
    if (!(newSize > Int3(0, 0, 0)) || count > MAX_TABLE_REGIONS) {
        FATAL_ERROR("Region table: " + std::to_string(newSize.x()) + " x " + std::to_string(newSize.y()) + " x " +
                    std::to_string(newSize.z()) + " regions would exceed the limit of " +
                    std::to_string(MAX_TABLE_REGIONS) + " (an item lies too far from the others)");
    }
    Region** oldRegions = tableRegions;
    const Int3 oldSize = tableRegionSize;
    tableRegionSize = newSize;
    minIndex += shift;
    allocateTable();
    for (int x = 0; x < oldSize.x(); ++x)
        for (int y = 0; y < oldSize.y(); ++y)
            for (int z = 0; z < oldSize.z(); ++z) {
                const Int3 o(x, y, z);
                Region* wr = oldRegions[o.x() + (o.y() + static_cast<int64_t>(o.z()) * oldSize.y()) * oldSize.x()];
                ASSERT(wr != NULL);
                const Int3 n = o - shift;
                if (!isIndexInTableRegion(n)) {
                    delete wr;  // outside the new table: dropped from the world
                    continue;
                }
                // allocateTable put a fresh empty region in this slot; it is freed and replaced by
                // the surviving one.
                Region*& target = tableRegions[slot(n)];
                Region* wrToFree = target;
                ASSERT(wrToFree != NULL);
                delete wrToFree;
                wr->discardBatch();
                target = wr;
            }
    delete[] oldRegions;
    return shift;
}

// An item is filed in one region only. If both corners of its box fall in the same region, or its
// size is zero, that region is used. Otherwise the high corner is nudged by -0.01, 0 or 0.01 on
// each axis (27 tries) to see whether it reaches the low corner's region, and then the low corner
// toward the high corner's region. A box that spans regions beyond these nudges gives false.
bool WorldIndexator::findRegionForBox(const Float3& c, const Float3& s, Int3& index) {
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(c[axis]) || !std::isfinite(s[axis]))
            FATAL_ERROR("Region table: an item at a position or size that is not a finite number");
    const Float3 half = s * 0.5f;
    const Float3 lo = c - half, hi = c + half;
    const Int3 li = regionIndexOf(lo), hiIndex = regionIndexOf(hi);
    bool found = false;
    if (li == hiIndex || s == Float3(0.f, 0.f, 0.f)) {
        index = li;
        found = true;
    }
    for (float dx = -0.01f; !found && dx <= 0.01f; dx += 0.01f)
        for (float dy = -0.01f; !found && dy <= 0.01f; dy += 0.01f)
            for (float dz = -0.01f; !found && dz <= 0.01f; dz += 0.01f)
                if (regionIndexOf(hi + Float3(dx, dy, dz)) == li) {
                    index = li;
                    found = true;
                }
    for (float dx = -0.01f; !found && dx <= 0.01f; dx += 0.01f)
        for (float dy = -0.01f; !found && dy <= 0.01f; dy += 0.01f)
            for (float dz = -0.01f; !found && dz <= 0.01f; dz += 0.01f)
                if (regionIndexOf(lo + Float3(dx, dy, dz)) == hiIndex) {
                    // The last offset of the loop, not the one that matched: items have always been filed so.
                    index = regionIndexOf(lo + Float3(0.01f, 0.01f, 0.01f));
                    found = true;
                }
    if (!found) return false;
    // The index is relative; after growing, the returned shift is subtracted so that it names the
    // same region in the new table.
    if (!isIndexInTableRegion(index)) index -= growToInclude(index + minIndex);
    return true;
}

void WorldIndexator::updateRegions() {
    applyRegionDrawingState();
    // The camera's region index, relative to the table.
    const Int3 c = regionIndexOf(scene3D->camera.position());
    std::vector<CustomObject> moved;
    // Where the script's current object (the object managed last) ends up: the lists change
    // below, so it is found again from its region and place once they are settled.
    Region* currentRegion = nullptr;
    size_t currentIndex = 0;
    bool currentMoved = false;
    forNeighbourhood(c, [&](const Int3& index) {
        Region* region = getRegion(index);
        region->isVisited = true;
        for (const CubeZone& zone : region->zones) findCubeType(zone.id);
        for (size_t i = 0; i < region->objects.size();) {
            CustomObject& object = region->objects[i];
            const Float3 before = object.position;
            manageObject(object);
            // A move is found by comparing the position before and after manageObject.
            const bool isMoved = object.position != before;
            if (currentObject == &object) {
                currentRegion = region;
                currentIndex = i;
                currentMoved = isMoved;
            }
            if (isMoved) {
                // Objects are not part of the cube geometry: their moves keep the batches.
                moved.push_back(object);
                // i is not advanced after an erase: the next object has taken this place.
                region->objects.erase(region->objects.begin() + i);
            } else {
                ++i;
            }
        }
    });
    // A zero size always finds a region, growing the table if needed, which is why the assertion
    // holds.
    for (const CustomObject& object : moved) {
        Int3 index;
        bool isOk = findRegionForBox(object.position, Float3(0.f, 0.f, 0.f), index);
        ASSERT(isOk);
        Region* region = getRegion(index);
        region->objects.push_back(object);
        // Objects are managed and moved in the same order: the current one is the last moved.
        if (currentMoved) {
            currentRegion = region;
            currentIndex = region->objects.size() - 1;
        }
    }
    // Growing the table for a moved object keeps every region, so the place is still good.
    if (currentRegion) currentObject = &currentRegion->objects[currentIndex];
    // Regions left unvisited this frame lose their batches, and visited ones are reset for the
    // next frame; only batches that held vertices are counted in the message.
    int removed = 0;
    const int64_t count = nbRegions();
    for (int64_t i = 0; i < count; ++i) {
        Region* region = tableRegions[i];
        if (region->isVisited) {
            region->isVisited = false;
        } else if (region->batch) {
            if (region->batch->nbVertices > 0) ++removed;
            region->discardBatch();
        }
    }
    if (removed > 0) std::printf("Removed %d regions\n", removed);
}

// The queries set the region drawing state although they draw nothing: wherever they are called
// from, they leave GL as the region update does, as they always have.
bool WorldIndexator::isPointInside(const Float3& p) {
    applyRegionDrawingState();
    // Points outside the table are never inside a zone.
    Region* region = regionAt(p);
    if (!region) return false;
    for (const CubeZone& zone : region->zones)
        if (zone.isInside(p)) return true;
    return false;
}

// Only the regions around the camera are searched, whatever a and b are, and the first zone that
// reports a hit ends the search, with hit set by that zone.
bool WorldIndexator::segmentQuery(const Float3& a, const Float3& b, Float3& hit) {
    applyRegionDrawingState();
    bool found = false;
    forNeighbourhood(regionIndexOf(scene3D->camera.position()), [&](const Int3& index) {
        if (found) return;
        for (const CubeZone& zone : getRegion(index)->zones)
            // From b to a, the reverse of the query's order, as it has always been walked: with the
            // walk made only toward +x, this decides which segments can hit.
            if (zone.segmentHit(b, a, hit)) {
                found = true;
                return;
            }
    });
    return found;
}

// Needs an exact match of a zone's center or an object's position, and zones are tried first. The
// batch is discarded even when nothing is removed.
bool WorldIndexator::removeAtPoint(const Float3& p) {
    Region* region = regionAt(p);
    if (!region) return false;
    region->discardBatch();
    for (size_t k = 0; k < region->zones.size(); ++k)
        if (region->zones[k].center == p) {
            region->zones.erase(region->zones.begin() + k);
            return true;
        }
    for (size_t k = 0; k < region->objects.size(); ++k)
        if (region->objects[k].position == p) {
            region->objects.erase(region->objects.begin() + k);
            currentObject = nullptr;
            return true;
        }
    return false;
}

// Index of the item nearest to p; on equal distances the later one wins. -1 when empty.
template <typename Item, typename Where>
static long nearestItem(const std::vector<Item>& items, const Float3& p, Where where) {
    // With <=, a later item at the same distance replaces the earlier one. Example: items at
    // distances 3, 2 and 2 give index 2.
    long best = -1;
    float bestDistance = 0.f;
    for (size_t k = 0; k < items.size(); ++k) {
        float d = length(where(items[k]) - p);
        if (best < 0 || d <= bestDistance) {
            best = static_cast<long>(k);
            bestDistance = d;
        }
    }
    return best;
}

// Objects are only considered when the region holds no zone at all, however near an object is.
bool WorldIndexator::removeNearest(const Float3& p) {
    Region* region = regionAt(p);
    if (!region) return false;
    region->discardBatch();
    long zone = nearestItem(region->zones, p, [](const CubeZone& z) { return z.center; });
    if (zone >= 0) {
        region->zones.erase(region->zones.begin() + zone);
        return true;
    }
    long object = nearestItem(region->objects, p, [](const CustomObject& o) { return o.position; });
    if (object >= 0) {
        region->objects.erase(region->objects.begin() + object);
        currentObject = nullptr;
        return true;
    }
    return false;
}

void WorldIndexator::clearRegionAt(const Float3& p) {
    Region* region = regionAt(p);
    if (!region) return;
    region->discardBatch();
    region->zones.clear();
    region->objects.clear();
    currentObject = nullptr;
}

// The two regions' contents trade places. Each item is moved by the distance between the regions,
// so it keeps its place relative to its region. Example: an offset of (1, 0, 0) with a regionSize
// of 100 moves the first region's items +100 in x and the second's -100. Growing for the second
// index can shift the table again, so both indices are adjusted each time.
void WorldIndexator::swapRegionContents(const Float3& p, const Int3& offset) {
    Int3 indexRegion1 = regionIndexOf(p);
    Int3 indexRegion2 = indexRegion1 + offset;
    if (!isIndexInTableRegion(indexRegion1)) {
        Int3 s = growToInclude(indexRegion1 + minIndex);
        indexRegion1 -= s;
        indexRegion2 -= s;
    }
    if (!isIndexInTableRegion(indexRegion2)) {
        Int3 s = growToInclude(indexRegion2 + minIndex);
        indexRegion1 -= s;
        indexRegion2 -= s;
    }
    ASSERT(isIndexInTableRegion(indexRegion1));
    Region* r1 = getRegion(indexRegion1);
    Region* r2 = getRegion(indexRegion2);
    const Int3 steps = indexRegion2 - indexRegion1;
    const Float3 d(steps.x() * regionSize, steps.y() * regionSize, steps.z() * regionSize);
    for (CubeZone& zone : r1->zones) zone.center += d;
    for (CustomObject& object : r1->objects) object.position += d;
    for (CubeZone& zone : r2->zones) zone.center -= d;
    for (CustomObject& object : r2->objects) object.position -= d;
    r1->discardBatch();
    r2->discardBatch();
    tableRegions[slot(indexRegion1)] = r2;
    tableRegions[slot(indexRegion2)] = r1;
}

// Keeps the smallest box holding every non-empty region and the block around the origin, and cuts
// the rest with a positive shift and a negative extra. Example: with minIndex -5, a size of 10 (-5
// to 4) and items only in region 2, the box is -1 to 2, so shift = 4, extra = -2 and the new size
// is 4.
void WorldIndexator::removeUnusedRegions() {
    // Starts as the 2 x 2 x 2 block around the origin rather than empty: the table always keeps it.
    Int3 bbMin(-1, -1, -1), bbMax(0, 0, 0);
    for (int x = 0; x < tableRegionSize.x(); ++x)
        for (int y = 0; y < tableRegionSize.y(); ++y)
            for (int z = 0; z < tableRegionSize.z(); ++z) {
                const Region* region = tableRegions[slot(Int3(x, y, z))];
                if (region->zones.empty() && region->objects.empty()) continue;
                const Int3 absolute = minIndex + Int3(x, y, z);
                for (int axis = 0; axis < 3; ++axis) {
                    if (absolute[axis] < bbMin[axis]) bbMin[axis] = absolute[axis];
                    if (absolute[axis] > bbMax[axis]) bbMax[axis] = absolute[axis];
                }
            }
    resizeTable(bbMin - minIndex, bbMax - (minIndex + tableRegionSize - Int3(1, 1, 1)));
}

// Exchanges only the tables: regionSize and viewDistance stay. The batches of the regions now held
// here are discarded, but those now held by other are not.
void WorldIndexator::swapTable(WorldIndexator& other) {
    std::swap(minIndex, other.minIndex);
    std::swap(tableRegionSize, other.tableRegionSize);
    std::swap(tableRegions, other.tableRegions);
    for (int64_t i = 0; i < nbRegions(); ++i) tableRegions[i]->discardBatch();
    currentObject = nullptr;
}

// first is an absolute region index, and size is the box to copy. The other table's regions are
// copied and appended; the other table itself is left unchanged, and it must hold the whole box,
// as its getRegion asserts.
void WorldIndexator::mergeTable(const WorldIndexator& other, const Int3& first, const Int3& size) {
    const Int3 last = first + size - Int3(1, 1, 1);
    if (!(first >= minIndex)) growToInclude(first);
    if (!(last <= minIndex + tableRegionSize - Int3(1, 1, 1))) growToInclude(last);
    for (int i = 0; i < size.x(); ++i)
        for (int j = 0; j < size.y(); ++j)
            for (int k = 0; k < size.z(); ++k) {
                const Region* from = other.getRegion(first + Int3(i, j, k) - other.minIndex);
                Region* to = getRegion(first + Int3(i, j, k) - minIndex);
                to->discardBatch();
                to->zones.insert(to->zones.end(), from->zones.begin(), from->zones.end());
                to->objects.insert(to->objects.end(), from->objects.begin(), from->objects.end());
            }
    currentObject = nullptr;
}
