/*
 * Decides whether a face of an axis-aligned box is hidden by opaque boxes that sit flush against
 * it. FaceCovers indexes each added box under the planes of its six faces, keyed by face number
 * and exact coordinate. A face is then tested only against boxes whose opposite face lies in the
 * same plane. Those boxes are clipped to the face rectangle, and their union is tested on a grid
 * of their edges. isBoxInside applies the same union test to boxes that enclose a box along an
 * axis.
 */
#include "HiddenFaces.h"

#include <algorithm>
#include <cstring>

ZoneBox zoneBoxOf(const Float3& center, const Float3& size) {
    const Float3 half = size * 0.5f;
    ZoneBox box;
    for (int axis = 0; axis < 3; ++axis) {
        box.low[axis] = -half[axis] + center[axis];
        box.high[axis] = half[axis] + center[axis];
    }
    return box;
}

int faceAxis(int face) {
    // Faces 0 and 1 lie across y, 2 and 3 across z, and 4 and 5 across x; isFaceOnHighSide says
    // which face of each pair faces the +axis side.
    static const int AXES[6] = {1, 1, 2, 2, 0, 0};
    return AXES[face];
}

bool isFaceOnHighSide(int face) { return face == 0 || face == 2 || face == 5; }

// Faces come in pairs 0-1, 2-3 and 4-5, so flipping the low bit gives the face pointing the other
// way.
static int oppositeFace(int face) { return face ^ 1; }

static uint64_t planeKey(int face, float coordinate) {
    uint32_t bits;
    // +0 and -0 are the same plane.
    if (coordinate == 0.f) coordinate = 0.f;
    std::memcpy(&bits, &coordinate, sizeof bits);
    // The face goes in the upper 32 bits and the float's exact bits in the lower ones, so only
    // exactly equal coordinates share a plane.
    return (static_cast<uint64_t>(face) << 32) | bits;
}

static float planeOf(const ZoneBox& box, int face) {
    return isFaceOnHighSide(face) ? box.high[faceAxis(face)] : box.low[faceAxis(face)];
}

void FaceCovers::addOpaqueBox(const ZoneBox& box) {
    for (int axis = 0; axis < 3; ++axis)
        if (!(box.low[axis] < box.high[axis])) return;
    const int number = static_cast<int>(boxes.size());
    boxes.push_back(box);
    for (int face = 0; face < 6; ++face) byFacePlane[planeKey(face, planeOf(box, face))].push_back(number);
}

// Whether the rectangle [u0, u1] x [v0, v1] lies in the union of the pieces (boxes read on axes
// u and v, already clipped to the rectangle).
static bool isRectangleCovered(int u, int v, float u0, float u1, float v0, float v1, const std::vector<ZoneBox>& pieces) {
    // A single piece that spans the whole rectangle settles it without the grid.
    for (const ZoneBox& piece : pieces)
        if (piece.low[u] == u0 && piece.high[u] == u1 && piece.low[v] == v0 && piece.high[v] == v1) return true;
    if (pieces.empty()) return false;
    // Several pieces: every cell between their edges must lie in one of them.
    std::vector<float> us = {u0, u1}, vs = {v0, v1};
    for (const ZoneBox& piece : pieces) {
        us.push_back(piece.low[u]);
        us.push_back(piece.high[u]);
        vs.push_back(piece.low[v]);
        vs.push_back(piece.high[v]);
    }
    for (std::vector<float>* edges : {&us, &vs}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    // Each cell between consecutive distinct edges lies wholly inside or outside each piece, so
    // testing the cells gives the exact union. Example: pieces [0,1] and [1,2] on u over v [0,1]
    // make cells [0,1] and [1,2], each covered.
    for (size_t i = 0; i + 1 < us.size(); ++i)
        for (size_t j = 0; j + 1 < vs.size(); ++j) {
            const bool isCovered = std::any_of(pieces.begin(), pieces.end(), [&](const ZoneBox& piece) {
                return piece.low[u] <= us[i] && us[i + 1] <= piece.high[u] && piece.low[v] <= vs[j] &&
                       vs[j + 1] <= piece.high[v];
            });
            if (!isCovered) return false;
        }
    return true;
}

// The part of `other` over [u0, u1] x [v0, v1], or false when they share no area.
static bool clip(const ZoneBox& other, int u, int v, float u0, float u1, float v0, float v1, ZoneBox& piece) {
    piece.low[u] = std::max(u0, other.low[u]);
    piece.high[u] = std::min(u1, other.high[u]);
    piece.low[v] = std::max(v0, other.low[v]);
    piece.high[v] = std::min(v1, other.high[v]);
    return piece.low[u] < piece.high[u] && piece.low[v] < piece.high[v];
}

bool FaceCovers::isFaceCovered(const ZoneBox& box, int face) const {
    const int axis = faceAxis(face), u = (axis + 1) % 3, v = (axis + 2) % 3;
    const float u0 = box.low[u], u1 = box.high[u], v0 = box.low[v], v1 = box.high[v];
    if (!(u0 < u1 && v0 < v1)) return false;
    // The covering boxes are those whose opposite face sits in this face's plane: for a +y face at
    // y = 3, boxes whose -y face is at y = 3.
    const auto found = byFacePlane.find(planeKey(oppositeFace(face), planeOf(box, face)));
    if (found == byFacePlane.end()) return false;
    std::vector<ZoneBox> pieces;
    for (int number : found->second) {
        ZoneBox piece;
        if (!clip(boxes[number], u, v, u0, u1, v0, v1, piece)) continue;
        if (piece.low[u] == u0 && piece.high[u] == u1 && piece.low[v] == v0 && piece.high[v] == v1) return true;
        pieces.push_back(piece);
    }
    return isRectangleCovered(u, v, u0, u1, v0, v1, pieces);
}

std::vector<ZoneBox> FaceCovers::boxesAround(const ZoneBox& near, int axis) const {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    std::vector<ZoneBox> found;
    // Strict on the axis: the other box must reach past near on both sides and overlap it with
    // some area across.
    for (const ZoneBox& other : boxes)
        if (other.low[axis] < near.low[axis] && near.high[axis] < other.high[axis] && other.low[u] < near.high[u] &&
            near.low[u] < other.high[u] && other.low[v] < near.high[v] && near.low[v] < other.high[v])
            found.push_back(other);
    return found;
}

std::vector<ZoneBox> FaceCovers::boxesTouching(const ZoneBox& box, int face) const {
    std::vector<ZoneBox> found;
    // Unlike isFaceCovered, returns every box in the plane, even one that does not overlap the
    // face across u and v.
    const auto touching = byFacePlane.find(planeKey(oppositeFace(face), planeOf(box, face)));
    if (touching != byFacePlane.end())
        for (int number : touching->second) found.push_back(boxes[number]);
    return found;
}

bool isBoxInside(const ZoneBox& inner, int axis, const std::vector<ZoneBox>& around) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const float u0 = inner.low[u], u1 = inner.high[u], v0 = inner.low[v], v1 = inner.high[v];
    if (!(u0 < u1 && v0 < v1)) return false;
    std::vector<ZoneBox> pieces;
    for (const ZoneBox& other : around) {
        ZoneBox piece;
        // Off the boxes' faces across the axis, where a tie of depth could show it.
        if (other.low[axis] < inner.low[axis] && inner.high[axis] < other.high[axis] &&
            clip(other, u, v, u0, u1, v0, v1, piece))
            pieces.push_back(piece);
    }
    return isRectangleCovered(u, v, u0, u1, v0, v1, pieces);
}
