/*
 * Records each editor command as a step that holds only what changed, and replays steps backward
 * or forward. begin resets the pending step. touchRegion and touchCubeTypes copy regions and types
 * once each, before the command alters them. end compares those copies with the world to keep the
 * differing middle of each list, adds regions the table grew by, pushes the step onto done and
 * clears undone. undo and redo move a step between the two stacks through apply, which rewrites
 * lists, reshapes the table and resets the cube types.
 */
#include "EditorHistory.h"
#include "CubeType.h"
#include "Region.h"
#include "WorldIndexator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

bool sameZone(const CubeZone& a, const CubeZone& b) {
    // memcmp compares the bytes of the float vectors, so -0 and +0 differ and a NaN equals itself,
    // which == on floats would not give.
    if (std::memcmp(&a.center, &b.center, sizeof a.center) != 0 || std::memcmp(&a.size, &b.size, sizeof a.size) != 0 ||
        a.id != b.id || a.reserved != b.reserved)
        return false;
    for (int face = 0; face < NB_SHADOW_FACES; ++face) {
        const std::vector<Float3>& s = a.shadowTriangles[face];
        const std::vector<Float3>& t = b.shadowTriangles[face];
        if (a.faceShadowed[face] != b.faceShadowed[face] || s.size() != t.size()) return false;
        // The empty check keeps memcmp off data() of an empty vector, which may be null.
        if (!s.empty() && std::memcmp(s.data(), t.data(), s.size() * sizeof(Float3)) != 0) return false;
    }
    return true;
}

bool sameObject(const CustomObject& a, const CustomObject& b) {
    return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 && a.id == b.id &&
           std::memcmp(&a.localVariable1, &b.localVariable1, sizeof(float)) == 0 &&
           std::memcmp(&a.localVariable2, &b.localVariable2, sizeof(float)) == 0;
}

namespace {

// As a tuple, Int3 gives the map a lexicographic order by x, then y, then z.
std::tuple<int, int, int> key(const Int3& i) { return std::make_tuple(i.x(), i.y(), i.z()); }

Region* regionOrNull(const Int3& absoluteIndex) {
    // Table indices are relative to minIndex; an absolute index outside the table yields null,
    // which callers read as an empty region.
    const Int3 index = absoluteIndex - worldIndexator->minIndex;
    return worldIndexator->isIndexInTableRegion(index) ? worldIndexator->getRegion(index) : nullptr;
}

size_t itemBytes(const CubeZone& zone) {
    size_t bytes = sizeof zone;
    // Counts capacity rather than size, since capacity is what the vectors hold in memory.
    for (const std::vector<Float3>& triangles : zone.shadowTriangles) bytes += triangles.capacity() * sizeof(Float3);
    return bytes;
}

size_t itemBytes(const CustomObject& object) { return sizeof object; }

template <typename Item>
size_t listBytes(const std::vector<Item>& items) {
    size_t bytes = 0;
    for (const Item& item : items) bytes += itemBytes(item);
    return bytes;
}

bool sameItem(const CubeZone& a, const CubeZone& b) { return sameZone(a, b); }
bool sameItem(const CustomObject& a, const CustomObject& b) { return sameObject(a, b); }

template <typename Item>
ListChange<Item> difference(std::vector<Item>& before, const std::vector<Item>& after) {
    ListChange<Item> change;
    // prefix and suffix are counted within the shorter list, so they never overlap. Example:
    // before A B C D and after A X D give prefix 1, suffix 1, before B C and after X.
    const size_t n = std::min(before.size(), after.size());
    while (change.prefix < n && sameItem(before[change.prefix], after[change.prefix])) ++change.prefix;
    while (change.prefix + change.suffix < n &&
           sameItem(before[before.size() - 1 - change.suffix], after[after.size() - 1 - change.suffix]))
        ++change.suffix;
    // The middle of before is moved from, so the snapshot passed in is left in a moved-from state;
    // end clears the snapshots right after.
    change.before.assign(std::make_move_iterator(before.begin() + static_cast<long>(change.prefix)),
                         std::make_move_iterator(before.end() - static_cast<long>(change.suffix)));
    change.after.assign(after.begin() + static_cast<long>(change.prefix),
                        after.end() - static_cast<long>(change.suffix));
    return change;
}

// Puts `to` where `from` is. Scripts move objects between an edit and its undo: when the list is
// not as the step left it, what the step put there is taken out wherever it is now.
template <typename Item>
void replaceMiddle(std::vector<Item>& list, const ListChange<Item>& change, bool forward) {
    const std::vector<Item>& from = forward ? change.before : change.after;
    const std::vector<Item>& to = forward ? change.after : change.before;
    const long prefix = static_cast<long>(change.prefix);
    // The fast path needs the list at the length the step left and the middle items equal to from;
    // the prefix and suffix items themselves are not checked.
    bool inPlace = list.size() == change.prefix + from.size() + change.suffix;
    for (size_t k = 0; inPlace && k < from.size(); ++k) inPlace = sameItem(list[change.prefix + k], from[k]);
    if (inPlace) {
        list.erase(list.begin() + prefix, list.begin() + prefix + static_cast<long>(from.size()));
        list.insert(list.begin() + prefix, to.begin(), to.end());
        return;
    }
    // Each item of from removes only its first equal match, and to is appended at the end, so the
    // list's order can differ from the recorded one.
    for (const Item& item : from) {
        auto found = std::find_if(list.begin(), list.end(), [&item](const Item& i) { return sameItem(i, item); });
        if (found != list.end()) list.erase(found);
    }
    list.insert(list.end(), to.begin(), to.end());
}

CubeTypeDefinition definitionOf(const CubeType& type) {
    CubeTypeDefinition d;
    for (int face = 0; face < 6; ++face) d.faceNames[face] = type.faceTextureNames[face];
    for (int axis = 0; axis < 3; ++axis) d.repeat[axis] = type.textureRepeat[axis];
    d.isCollidable = type.isCollidable;
    return d;
}

bool sameDefinition(const CubeTypeDefinition& a, const CubeTypeDefinition& b) {
    for (int face = 0; face < 6; ++face)
        if (a.faceNames[face] != b.faceNames[face]) return false;
    for (int axis = 0; axis < 3; ++axis)
        if (a.repeat[axis] != b.repeat[axis]) return false;
    return a.isCollidable == b.isCollidable;
}

std::vector<CubeTypeDefinition> currentTypes() {
    std::vector<CubeTypeDefinition> types;
    // Copies each type's face names, repeat flags and collidability in list order; index i stands
    // for type i.
    for (const CubeType* type : *cubeTypeManager) types.push_back(definitionOf(*type));
    return types;
}

void setTypes(const std::vector<CubeTypeDefinition>& types) {
    std::vector<CubeType*>& list = *cubeTypeManager;
    // Types past the target count are deleted from the end first. Then each remaining index is
    // modified only when its definition differs, and missing ones are appended, so the CubeType
    // objects at unchanged indices stay the same pointers.
    while (list.size() > types.size()) {
        delete list.back();
        list.pop_back();
    }
    for (size_t i = 0; i < types.size(); ++i) {
        const CubeTypeDefinition& d = types[i];
        if (i == list.size())
            list.push_back(new CubeType(d.faceNames, d.repeat, d.isCollidable));
        else if (!sameDefinition(definitionOf(*list[i]), d))
            list[i]->modify(d.faceNames, d.repeat, d.isCollidable);
    }
}

// Gives the table the extent it had at that point of the history. A region outside it that is
// not empty (a script moved an object there since) keeps its place.
void reshapeTable(Int3 min, Int3 size) {
    WorldIndexator& table = *worldIndexator;
    Int3 max = min + size - Int3(1, 1, 1);
    // Starts from the wanted extent and widens it to every region outside it that still holds
    // zones or objects.
    for (int x = 0; x < table.tableRegionSize.x(); ++x)
        for (int y = 0; y < table.tableRegionSize.y(); ++y)
            for (int z = 0; z < table.tableRegionSize.z(); ++z) {
                const Int3 absolute = table.minIndex + Int3(x, y, z);
                if (absolute >= min && absolute <= max) continue;
                const Region* region = table.getRegion(Int3(x, y, z));
                if (region->zones.empty() && region->objects.empty()) continue;
                for (int axis = 0; axis < 3; ++axis) {
                    min[axis] = std::min(min[axis], absolute[axis]);
                    max[axis] = std::max(max[axis], absolute[axis]);
                }
            }
    const Int3 tableMax = table.minIndex + table.tableRegionSize - Int3(1, 1, 1);
    if (min == table.minIndex && max == tableMax) return;
    table.resizeTable(min - table.minIndex, max - tableMax);
}

}  // namespace

void EditorHistory::begin(const std::string& command, int currentCubeType) {
    recording = true;
    // A begin during recording discards any unfinished step and its snapshots.
    pending = EditorStep();
    pending.command = command;
    pending.minBefore = worldIndexator->minIndex;
    pending.sizeBefore = worldIndexator->tableRegionSize;
    pending.currentCubeTypeBefore = currentCubeType;
    snapshots.clear();
    typesSnapshot.clear();
    typesTouched = false;
}

void EditorHistory::touchRegion(const Int3& absoluteIndex) {
    // Only the first touch of a region in a command counts, so the snapshot holds its state before
    // any change by this command.
    if (!recording || snapshots.count(key(absoluteIndex))) return;
    Snapshot& snapshot = snapshots[key(absoluteIndex)];
    // A region outside the table gets an empty snapshot, so whatever it holds at end is recorded
    // as added.
    if (const Region* region = regionOrNull(absoluteIndex)) {
        snapshot.zones = region->zones;
        snapshot.objects = region->objects;
    }
}

void EditorHistory::touchAllRegions() {
    const WorldIndexator& table = *worldIndexator;
    // Covers only the regions inside the current table; regions the command adds are found by end.
    for (int x = 0; x < table.tableRegionSize.x(); ++x)
        for (int y = 0; y < table.tableRegionSize.y(); ++y)
            for (int z = 0; z < table.tableRegionSize.z(); ++z) touchRegion(table.minIndex + Int3(x, y, z));
}

void EditorHistory::touchCubeTypes() {
    if (!recording || typesTouched) return;
    typesTouched = true;
    // Copied once, at the first touch, as touchRegion does for regions.
    typesSnapshot = currentTypes();
}

bool EditorHistory::end(int currentCubeType) {
    if (!recording) return false;
    recording = false;
    EditorStep& step = pending;
    step.minAfter = worldIndexator->minIndex;
    step.sizeAfter = worldIndexator->tableRegionSize;
    step.currentCubeTypeAfter = currentCubeType;
    // These static empties stand for a region the table no longer has, so its former contents
    // count as removed.
    static const std::vector<CubeZone> noZones;
    static const std::vector<CustomObject> noObjects;
    for (auto& entry : snapshots) {
        RegionChange change;
        change.region = Int3(std::get<0>(entry.first), std::get<1>(entry.first), std::get<2>(entry.first));
        const Region* region = regionOrNull(change.region);
        change.zones = difference(entry.second.zones, region ? region->zones : noZones);
        change.objects = difference(entry.second.objects, region ? region->objects : noObjects);
        // A touched region that ended as it began leaves nothing in the step.
        if (change.zones.before.empty() && change.zones.after.empty() && change.objects.before.empty() &&
            change.objects.after.empty())
            continue;
        step.bytes += sizeof change + listBytes(change.zones.before) + listBytes(change.zones.after) +
                      listBytes(change.objects.before) + listBytes(change.objects.after);
        step.regions.push_back(std::move(change));
    }
    snapshots.clear();
    // Regions the table grew by were empty before; a command may have filled them.
    const Int3 maxBefore = step.minBefore + step.sizeBefore - Int3(1, 1, 1);
    for (int x = 0; x < step.sizeAfter.x(); ++x)
        for (int y = 0; y < step.sizeAfter.y(); ++y)
            for (int z = 0; z < step.sizeAfter.z(); ++z) {
                const Int3 absolute = step.minAfter + Int3(x, y, z);
                if (absolute >= step.minBefore && absolute <= maxBefore) continue;
                const Region* region = worldIndexator->getRegion(Int3(x, y, z));
                if (region->zones.empty() && region->objects.empty()) continue;
                bool isKnown = false;
                // Skips regions already recorded from a snapshot, so no region appears twice in a
                // step.
                for (const RegionChange& known : step.regions) isKnown = isKnown || known.region == absolute;
                if (isKnown) continue;
                RegionChange change;
                change.region = absolute;
                change.zones.after = region->zones;
                change.objects.after = region->objects;
                step.bytes += sizeof change + listBytes(change.zones.after) + listBytes(change.objects.after);
                step.regions.push_back(std::move(change));
            }
    if (typesTouched) {
        std::vector<CubeTypeDefinition> after = currentTypes();
        // std::equal is reached only when the sizes match, so it never reads past typesSnapshot.
        step.typesChanged = after.size() != typesSnapshot.size() ||
                            !std::equal(after.begin(), after.end(), typesSnapshot.begin(), sameDefinition);
        if (step.typesChanged) {
            step.typesBefore = std::move(typesSnapshot);
            step.typesAfter = std::move(after);
            step.bytes += (step.typesBefore.size() + step.typesAfter.size()) * sizeof(CubeTypeDefinition);
        }
    }
    // A step with no region, type or extent change is dropped before undone is cleared, so redo
    // still works after it.
    if (step.regions.empty() && !step.typesChanged && step.minBefore == step.minAfter &&
        step.sizeBefore == step.sizeAfter)
        return false;
    step.bytes += sizeof step;
    // A new step ends the redo branch, and the undone steps' bytes leave the total with them.
    for (const EditorStep& dropped : undone) totalBytes -= dropped.bytes;
    undone.clear();
    totalBytes += step.bytes;
    done.push_back(std::move(step));
    pending = EditorStep();
    // The newest step stays even alone above the bound: it is the one a user wants back.
    while (done.size() > maxSteps || (totalBytes > maxBytes && done.size() > 1)) dropOldest();
    return true;
}

void EditorHistory::dropOldest() {
    totalBytes -= done.front().bytes;
    done.pop_front();
}

void EditorHistory::apply(const EditorStep& step, bool forward) {
    WorldIndexator& table = *worldIndexator;
    for (const RegionChange& change : step.regions) {
        // A region the table no longer reaches is grown into before its lists are rewritten.
        if (!table.isIndexInTableRegion(change.region - table.minIndex)) table.growToInclude(change.region);
        Region* region = table.getRegion(change.region - table.minIndex);
        replaceMiddle(region->zones, change.zones, forward);
        replaceMiddle(region->objects, change.objects, forward);
        region->discardBatch();
    }
    currentObject = nullptr;  // object lists changed
    // Reshaping comes after the regions are rewritten, so regions outside the target extent that
    // the step emptied no longer hold the table wider.
    if (forward)
        reshapeTable(step.minAfter, step.sizeAfter);
    else
        reshapeTable(step.minBefore, step.sizeBefore);
    // A step that did not change types leaves the current type list as it is.
    if (step.typesChanged) setTypes(forward ? step.typesAfter : step.typesBefore);
}

static void printRestored(const char* what, const EditorStep& step, bool forward) {
    // Counts what the step puts back: the before lists for undo, the after lists for redo.
    size_t zones = 0, objects = 0;
    for (const RegionChange& change : step.regions) {
        zones += (forward ? change.zones.after : change.zones.before).size();
        objects += (forward ? change.objects.after : change.objects.before).size();
    }
    std::printf("%s %s: restored %zu zones and %zu objects\n", what, step.command.c_str(), zones, objects);
}

bool EditorHistory::undo(int& currentCubeType) {
    if (done.empty()) {
        std::printf("Nothing to undo\n");
        return false;
    }
    EditorStep step = std::move(done.back());
    done.pop_back();
    apply(step, false);
    // currentCubeType is written only when the command changed it, so otherwise a selection made
    // since the command stays.
    if (step.currentCubeTypeBefore != step.currentCubeTypeAfter) currentCubeType = step.currentCubeTypeBefore;
    printRestored("Undo", step, false);
    undone.push_back(std::move(step));
    return true;
}

bool EditorHistory::redo(int& currentCubeType) {
    if (undone.empty()) {
        std::printf("Nothing to redo\n");
        return false;
    }
    EditorStep step = std::move(undone.back());
    undone.pop_back();
    apply(step, true);
    if (step.currentCubeTypeBefore != step.currentCubeTypeAfter) currentCubeType = step.currentCubeTypeAfter;
    printRestored("Redo", step, true);
    done.push_back(std::move(step));
    return true;
}

void EditorHistory::clear() {
    done.clear();
    undone.clear();
    totalBytes = 0;
    // Also abandons a step being recorded; the next begin overwrites its pending data.
    recording = false;
    snapshots.clear();
}
