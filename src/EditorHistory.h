#pragma once
// The editor's undo and redo. A step keeps, for each region a command changed, only the part of
// its zone and object lists that differs (what was removed and what was added), the table's
// extent, and the cube types when the command changed them; never a copy of the whole world.
//
// Use: begin(name), touch what the command may change (before changing it), run the command,
// end(). A command that changed nothing leaves no step.
#include "BasicVector.h"
#include "CubeZone.h"
#include "CustomObject.h"

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// The part of a list that a step changed: the first `prefix` and the last `suffix` items are
// the same before and after; `before` and `after` hold the items in between.
template <typename Item>
struct ListChange {
    size_t prefix = 0;
    size_t suffix = 0;
    std::vector<Item> before;
    std::vector<Item> after;
};

struct RegionChange {
    Int3 region;  // absolute region index
    ListChange<CubeZone> zones;
    ListChange<CustomObject> objects;
};

struct CubeTypeDefinition {
    std::string faceNames[6];
    bool repeat[3];
    bool isCollidable;
};

struct EditorStep {
    std::string command;
    std::vector<RegionChange> regions;
    Int3 minBefore, sizeBefore, minAfter, sizeAfter;  // the region table's extent
    bool typesChanged = false;
    std::vector<CubeTypeDefinition> typesBefore, typesAfter;
    int currentCubeTypeBefore = 0, currentCubeTypeAfter = 0;
    size_t bytes = 0;  // memory held by the step
};

class EditorHistory {
public:
    size_t maxSteps = 64;
    size_t maxBytes = size_t(256) << 20;

    void begin(const std::string& command, int currentCubeType);
    // Remembers a region (absolute index) as it is before the command changes it; a region not
    // in the table counts as empty.
    void touchRegion(const Int3& absoluteIndex);
    void touchAllRegions();
    void touchCubeTypes();
    // True when the command changed something: the step is kept and the redo steps dropped.
    bool end(int currentCubeType);
    bool isRecording() const { return recording; }

    // Each prints one line naming the command and what it restored; false when there is no
    // step. currentCubeType follows the step when the command changed it.
    bool undo(int& currentCubeType);
    bool redo(int& currentCubeType);
    // After the world was replaced: no step applies to it any more.
    void clear();

    size_t nbUndoSteps() const { return done.size(); }
    size_t nbRedoSteps() const { return undone.size(); }
    size_t bytes() const { return totalBytes; }

private:
    struct Snapshot {
        std::vector<CubeZone> zones;
        std::vector<CustomObject> objects;
    };
    std::deque<EditorStep> done;     // oldest first
    std::vector<EditorStep> undone;  // the next redo last
    size_t totalBytes = 0;

    bool recording = false;
    EditorStep pending;
    std::map<std::tuple<int, int, int>, Snapshot> snapshots;  // by absolute index
    std::vector<CubeTypeDefinition> typesSnapshot;
    bool typesTouched = false;

    void apply(const EditorStep& step, bool forward);
    void dropOldest();
};

// Bitwise equality, so that an undone step gives back the same file bytes.
bool sameZone(const CubeZone& a, const CubeZone& b);
bool sameObject(const CustomObject& a, const CustomObject& b);
