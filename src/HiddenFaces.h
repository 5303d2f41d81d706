#pragma once
// Which zone faces nothing outside the zones can see: a face whose whole rectangle lies against
// faces of opaque boxes touching it from the other side. Pure geometry on the exact float corners
// the region geometry is made of.
#include "BasicVector.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// A zone's box as its geometry has it: corners center + (-half) and center + half.
struct ZoneBox {
    Float3 low, high;
};

ZoneBox zoneBoxOf(const Float3& center, const Float3& size);

// Box face order of the region geometry: 0 top (+y), 1 bottom (-y), 2 front (+z), 3 back (-z),
// 4 left (-x), 5 right (+x).
int faceAxis(int face);
bool isFaceOnHighSide(int face);

// Whether the box lies inside the union of `around`, off their faces across `axis`, where no
// camera outside them can see it.
bool isBoxInside(const ZoneBox& inner, int axis, const std::vector<ZoneBox>& around);

class FaceCovers {
public:
    // Boxes whose every visible face is drawn opaque.
    void addOpaqueBox(const ZoneBox& box);
    bool isEmpty() const { return boxes.empty(); }
    // Whether the face of the box lies entirely against opaque boxes on its outer side.
    bool isFaceCovered(const ZoneBox& box, int face) const;
    // The opaque boxes that reach across `near` on the two other axes and hold its extent on
    // `axis` off their own faces.
    std::vector<ZoneBox> boxesAround(const ZoneBox& near, int axis) const;
    // The opaque boxes touching that face of the box from its outer side: the first to try.
    std::vector<ZoneBox> boxesTouching(const ZoneBox& box, int face) const;

private:
    std::vector<ZoneBox> boxes;
    // Boxes by one of their faces' plane: (face, plane coordinate) -> box numbers.
    std::unordered_map<uint64_t, std::vector<int>> byFacePlane;
};
