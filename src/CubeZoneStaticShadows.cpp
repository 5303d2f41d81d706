#include "CubeZoneStaticShadows.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "EngineConstants.h"
#include "ErrorReport.h"
#include "GLState.h"
#include "Region.h"
#include "WorldIndexator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace {

const float CELL_SIZE = 10.f;  // world units; the first level of the grid on every face
const float TINY_CELL = 1.f;   // cells with three corners in shadow stop halving below this
// Both are float constants widened to double: the sums and comparisons using them are made in
// double, and saved worlds depend on their exact results.
const double CELL_INSET = static_cast<double>(0.001f);        // corners are tested this far inside the cell
const double BOUNDARY_TOLERANCE = static_cast<double>(0.1f);  // bisection stops below this on both axes

const int NB_BOX_CORNERS = 8;

const float INF = std::numeric_limits<float>::infinity();
// Stands for a corner that does not project onto a face; triangles using it are dropped.
const Float3 NO_PROJECTION(INF, INF, INF);

// Corner k of a box, relative to its centre, as signs of the half-size.
const float CORNER_SIGNS[NB_BOX_CORNERS][3] = {{+1, +1, +1}, {-1, +1, +1}, {+1, -1, +1}, {+1, +1, -1},
                                               {-1, -1, +1}, {+1, -1, -1}, {-1, +1, -1}, {-1, -1, -1}};

// Two triangles per box face, by corner number, faces in the shadow face order.
const int FACE_TRIANGLE_CORNERS[NB_SHADOW_FACES][6] = {{1, 7, 4, 1, 6, 7}, {0, 2, 5, 0, 5, 3}, {2, 4, 7, 2, 7, 5},
                                                       {0, 6, 1, 0, 3, 6}, {3, 5, 7, 3, 7, 6}, {0, 1, 4, 0, 4, 2}};

// The in-plane axes of a face (horizontal u, vertical v); the face's plane fixes axis f / 2.
const int U_AXIS[3] = {1, 0, 0};
const int V_AXIS[3] = {2, 2, 1};

bool isNoProjection(const Float3& p) { return p.x() == INF && p.y() == INF && p.z() == INF; }

Float2 toFacePlane(int f, const Float3& p) { return Float2(p[U_AXIS[f / 2]], p[V_AXIS[f / 2]]); }

Float3 fromFacePlane(int f, float a, const Float2& p) {
    Float3 r;
    r[f / 2] = a;
    r[U_AXIS[f / 2]] = p.x();
    r[V_AXIS[f / 2]] = p.y();
    return r;
}

// Each region has its own sun, placed from the region's centre by the world's sun offset.
Float3 regionLight(const WorldIndexator& table, const Int3& index) {
    Float3 light;
    for (int axis = 0; axis < 3; ++axis) {
        const float regionCenter = (static_cast<float>(table.minIndex[axis] + index[axis]) + 0.5f) * table.regionSize;
        light[axis] = regionCenter + SUN_OFFSET[axis];
    }
    return light;
}

// ---------------------------------------------------------------------------------------------
// Saved worlds hold the triangles in the order they are made, so every float that reaches them
// is computed with the same operations in the same order as the plain algorithm: stage 1 projects
// each caster's corners, stage 2 tests points against the projected triangles. What is faster is
// which triangles a point is tested against. A point is in shadow when any triangle holds it, so
// leaving out triangles that cannot hold it changes no answer, and the bounds below are made with
// margins far above float rounding.

// Bounds are only trusted where every coordinate is at most this: no product in them overflows.
const double LARGEST_BOUNDED = 1e15;

bool isBounded(float x) { return std::fabs(x) <= LARGEST_BOUNDED; }  // false for NaN
bool isBounded(const Float3& p) { return isBounded(p.x()) && isBounded(p.y()) && isBounded(p.z()); }

// The range of slopes (offset along a face's u or v over offset along its axis) of a caster's
// corners on one side of the light. A corner meets the plane at distance D from the light at
// light + D * slope.
struct SlopeRange {
    double lowU = INF, highU = -INF, lowV = INF, highV = -INF;
    // A corner next to the light's plane has a very large slope and lands very far away, and the
    // crossing test of a triangle reaching there rounds in proportion: it can find points of a
    // face inside a triangle whose exact shadow lies well beside it. So the bounds widen by this
    // much, in slopes, for the rounding of corners landing that far (see canReach).
    double farU = 0., farV = 0.;
    void add(double su, double sv) {
        lowU = std::min(lowU, su);
        highU = std::max(highU, su);
        lowV = std::min(lowV, sv);
        highV = std::max(highV, sv);
        farU = 2e-5 * std::max(-lowU, highU);
        farV = 2e-5 * std::max(-lowV, highV);
    }
};

// A caster seen from one light: its corners as stage 1 computes them, and for each face axis and
// each side of the light (corners toward +axis, toward -axis) the range of their slopes.
struct CasterView {
    const CubeZone* zone;
    Float3 p[NB_BOX_CORNERS];  // corners
    Float3 d[NB_BOX_CORNERS];  // their offsets from the light
    SlopeRange slopes[3][2];
    bool isUnbounded[3];  // a corner level with the light, or numbers too large: never left out
};

std::vector<CasterView> viewCasters(const std::vector<const CubeZone*>& casters, const Float3& light) {
    std::vector<CasterView> views(casters.size());
    for (size_t i = 0; i < casters.size(); ++i) {
        CasterView& view = views[i];
        view.zone = casters[i];
        const Float3 ch = casters[i]->size * 0.5f;
        bool isFar = false;
        for (int k = 0; k < NB_BOX_CORNERS; ++k) {
            const Float3 corner(CORNER_SIGNS[k][0] * ch.x(), CORNER_SIGNS[k][1] * ch.y(), CORNER_SIGNS[k][2] * ch.z());
            view.p[k] = casters[i]->center + corner;
            view.d[k] = view.p[k] - light;
            isFar = isFar || !isBounded(view.p[k]) || !isBounded(view.d[k]);
        }
        for (int axis = 0; axis < 3; ++axis) {
            view.isUnbounded[axis] = isFar;
            for (int k = 0; k < NB_BOX_CORNERS && !isFar; ++k) {
                const double along = view.d[k][axis];
                if (along == 0.) {
                    view.isUnbounded[axis] = true;
                    break;
                }
                view.slopes[axis][along > 0. ? 0 : 1].add(view.d[k][U_AXIS[axis]] / along,
                                                          view.d[k][V_AXIS[axis]] / along);
            }
        }
    }
    return views;
}

// Whether the caster's corners can land on the face [-H, H] x [-V, V] around `c`, in the plane
// `plane` of `axis` (the light not in that plane), or near enough for rounding to matter.
bool canReach(const CasterView& view, int axis, float plane, const Float3& c, float H, float V, const Float3& light) {
    if (view.isUnbounded[axis]) return true;
    const int u = U_AXIS[axis], v = V_AXIS[axis];
    const double D = static_cast<double>(plane) - light[axis];
    const SlopeRange& range = view.slopes[axis][D > 0. ? 0 : 1];
    if (range.lowU > range.highU) return false;  // no corner on the face's side of the light
    // Float rounding of the projection, of the points tested and of the crossing test, with
    // room to spare. The crossing test rounds by a millionth of the coordinates of the corners,
    // at most |light - c| + |D| * |slope| from the face's centre: the first term is in the
    // margin, the second in the slopes' own widening.
    const double marginU = 1e-2 + 1e-5 * (4. * std::fabs(light[u]) + 4. * std::fabs(c[u]) + 4. * H);
    const double marginV = 1e-2 + 1e-5 * (4. * std::fabs(light[v]) + 4. * std::fabs(c[v]) + 4. * V);
    double lowU = (c[u] - H - marginU - light[u]) / D, highU = (c[u] + H + marginU - light[u]) / D;
    double lowV = (c[v] - V - marginV - light[v]) / D, highV = (c[v] + V + marginV - light[v]) / D;
    if (D < 0.) {
        std::swap(lowU, highU);
        std::swap(lowV, highV);
    }
    const double slackU = 1e-9 * (std::fabs(lowU) + std::fabs(highU)) + range.farU,
                 slackV = 1e-9 * (std::fabs(lowV) + std::fabs(highV)) + range.farV;
    return range.lowU <= highU + slackU && range.highU >= lowU - slackU && range.lowV <= highV + slackV &&
           range.highV >= lowV - slackV;
}

// A projected triangle with the region of the face where it can hold points: isInTriangle needs
// lowV < p.v <= highV and p.u <= highU exactly, and p.u at least lowU less the rounding of its
// crossing abscissa, which stays under a millionth of the coordinates (when the triangle's v are
// 0 or not tiny, so that no division by a tiny difference magnifies an underflow).
struct FaceTriangle {
    Float2 p[3];
    bool hasBounds;
    float lowV, highV, highU;
    double lowU;  // less the margin

    explicit FaceTriangle(const Float2 points[3]) : p{points[0], points[1], points[2]} {
        hasBounds = true;
        float lu = INF, hu = -INF, lv = INF, hv = -INF;
        for (const Float2& q : p) {
            hasBounds =
                hasBounds && isBounded(q.x()) && isBounded(q.y()) && (q.y() == 0.f || std::fabs(q.y()) >= 1e-20f);
            lu = std::min(lu, q.x());
            hu = std::max(hu, q.x());
            lv = std::min(lv, q.y());
            hv = std::max(hv, q.y());
        }
        lowV = lv;
        highV = hv;
        highU = hu;
        lowU = lu - (1e-3 + 1e-5 * std::max(std::fabs(static_cast<double>(lu)), std::fabs(static_cast<double>(hu))));
    }
    // Whether it can hold points of [minU, maxU] x [minV, maxV].
    bool canHold(float minU, float maxU, float minV, float maxV) const {
        return !hasBounds || (lowV < maxV && highV >= minV && highU >= minU && lowU <= maxU);
    }
};

// Stage 1 for one face: the caster's twelve face triangles whose three corners project onto it.
void projectCaster(const CasterView& view, int f, float plane, const Float3& c, const Float3& light,
                   std::vector<FaceTriangle>& out) {
    const int axis = f / 2;
    const bool isMinFace = f % 2 == 0;
    Float3 projected[NB_BOX_CORNERS];
    for (int k = 0; k < NB_BOX_CORNERS; ++k) {
        const Float3& p = view.p[k];
        // Only a corner between the light and the plane projects onto it.
        const bool projects =
            isMinFace ? light[axis] <= p[axis] && p[axis] <= plane : plane <= p[axis] && p[axis] <= light[axis];
        if (!projects) {
            projected[k] = NO_PROJECTION;
            continue;
        }
        const float t = (plane - light[axis]) / view.d[k][axis];
        Float3 q;
        for (int i = 0; i < 3; ++i) q[i] = i == axis ? plane : light[i] + t * view.d[k][i];
        projected[k] = q - c;
    }
    for (int boxFace = 0; boxFace < NB_SHADOW_FACES; ++boxFace)
        for (int first = 0; first < 6; first += 3) {
            const int* corners = &FACE_TRIANGLE_CORNERS[boxFace][first];
            if (isNoProjection(projected[corners[0]]) || isNoProjection(projected[corners[1]]) ||
                isNoProjection(projected[corners[2]]))
                continue;
            const Float2 points[3] = {toFacePlane(f, projected[corners[0]]), toFacePlane(f, projected[corners[1]]),
                                      toFacePlane(f, projected[corners[2]])};
            out.push_back(FaceTriangle(points));
        }
}

void shadeZone(const std::vector<CasterView>& casters, CubeZone& zone, const Float3& light) {
    const Float3 c = zone.center;
    const Float3 h = zone.size * 0.5f;
    const Float3 mn = c - h, mx = c + h;
    for (std::vector<Float3>& triangles : zone.shadowTriangles) triangles.clear();
    // A face looks away from the light, or has it in its plane.
    for (int axis = 0; axis < 3; ++axis) {
        zone.faceShadowed[2 * axis] = mn[axis] <= light[axis];
        zone.faceShadowed[2 * axis + 1] = mx[axis] >= light[axis];
    }
    const bool canLeaveOut = isBounded(c) && isBounded(h) && isBounded(light);

    std::vector<FaceTriangle> faceTriangles, columnTriangles;
    std::vector<Float2> cellTriangles;
    for (int f = 0; f < NB_SHADOW_FACES; ++f) {
        if (zone.faceShadowed[f]) continue;  // drawn with the shadowed texture instead
        const int axis = f / 2;
        const float H = h[U_AXIS[axis]], V = h[V_AXIS[axis]];
        const float a = f % 2 == 0 ? -h[axis] : h[axis];
        const float plane = f % 2 == 0 ? mn[axis] : mx[axis];
        faceTriangles.clear();
        for (const CasterView& caster : casters)
            if (caster.zone != &zone && (!canLeaveOut || canReach(caster, axis, plane, c, H, V, light)))
                projectCaster(caster, f, plane, c, light, faceTriangles);

        // Cells are centred every 10 units from the face's low edge; the last one is clipped at
        // the high edge, and a last strip no wider than half a cell is not examined. Every point
        // a cell tests lies in it, so it only needs the triangles that can hold its points.
        const float half = CELL_SIZE * 0.5f;
        for (float u0 = -H + half; u0 < H; u0 += CELL_SIZE) {
            const float minU = u0 - half, maxU = u0 <= H - half ? u0 + half : H;
            columnTriangles.clear();
            for (const FaceTriangle& t : faceTriangles)
                if (t.canHold(minU, maxU, -INF, INF)) columnTriangles.push_back(t);
            for (float v0 = -V + half; v0 < V; v0 += CELL_SIZE) {
                const float minV = v0 - half, maxV = v0 <= V - half ? v0 + half : V;
                cellTriangles.clear();
                for (const FaceTriangle& t : columnTriangles)
                    if (t.canHold(minU, maxU, minV, maxV)) cellTriangles.insert(cellTriangles.end(), t.p, t.p + 3);
                shadowCell(zone.shadowTriangles[f], a, cellTriangles, f, minU, maxU, minV, maxV);
            }
        }
    }
}

// Zones done out of the computation's total, told to the table's progress callback.
struct Progress {
    const WorldIndexator& table;
    int64_t done, total;
    void zoneDone() {
        ++done;
        if (table.shadowProgress) table.shadowProgress(done, total);
    }
};

// One "=" per zone on the progress line, skipped zones included.
void computeRegionShadows(Region& region, const std::vector<const CubeZone*>& casters, const Float3& light,
                          Progress& progress) {
    region.discardBatch();
    const std::vector<CasterView> views = viewCasters(casters, light);
    for (CubeZone& zone : region.zones) {
        std::printf("=");
        std::fflush(stdout);
        // A zone whose type no longer exists keeps the shadows it had.
        if (findCubeType(zone.id)) shadeZone(views, zone, light);
        progress.zoneDone();
    }
}

}  // namespace

std::vector<const CubeZone*> gatherCasters(const WorldIndexator& table, int x, int z) {
    std::vector<const CubeZone*> casters;
    for (int y = 0; y < table.tableRegionSize.y(); ++y) {
        // Only the regions toward -x and toward -z, not the one diagonally between them: shadows have
        // always been cast from these, and saved worlds hold the result.
        const Int3 own(x, y, z), west(x - 1, y, z), north(x, y, z - 1);
        for (const Int3& index : {own, west, north}) {
            if (index != own && !table.isIndexInTableRegion(index)) continue;
            for (const CubeZone& zone : table.getRegion(index)->zones)
                if (findCubeType(zone.id)) casters.push_back(&zone);
        }
    }
    return casters;
}

void computeZoneShadows(const std::vector<const CubeZone*>& casters, CubeZone& zone, const Float3& light) {
    shadeZone(viewCasters(casters, light), zone, light);
}

bool shadowCell(std::vector<Float3>& out, float a, const std::vector<Float2>& triangles2D, int f, float minHoriz,
                float maxHoriz, float minVert, float maxVert) {
    ASSERT(minHoriz < maxHoriz && minVert < maxVert);
    enum { A, B, C, D };  // cell corners: A low-low, B high u, C high v, D high-high
    Float2 corner[4] = {
        Float2(static_cast<float>(minHoriz + CELL_INSET), static_cast<float>(minVert + CELL_INSET)),
        Float2(static_cast<float>(maxHoriz - CELL_INSET), static_cast<float>(minVert + CELL_INSET)),
        Float2(static_cast<float>(minHoriz + CELL_INSET), static_cast<float>(maxVert - CELL_INSET)),
        Float2(static_cast<float>(maxHoriz - CELL_INSET), static_cast<float>(maxVert - CELL_INSET)),
    };
    const bool small = maxHoriz - minHoriz < CELL_SIZE || maxVert - minVert < CELL_SIZE;
    const bool tiny = maxHoriz - minHoriz < TINY_CELL || maxVert - minVert < TINY_CELL;

    bool inside[4] = {false, false, false, false};
    int nbPointsInside = 0;
    for (size_t t = 0; t + 3 <= triangles2D.size() && nbPointsInside < 4; t += 3)
        for (int k = 0; k < 4; ++k)
            if (!inside[k] && isInTriangle(triangles2D[t], triangles2D[t + 1], triangles2D[t + 2], corner[k])) {
                inside[k] = true;
                ++nbPointsInside;
            }
    if (nbPointsInside == 0) return false;

    const bool emit = nbPointsInside == 4 || (small && (nbPointsInside < 3 || tiny));
    if (!emit) {
        const float mh = (minHoriz + maxHoriz) * 0.5f, mv = (minVert + maxVert) * 0.5f;
        // All four quarters are always visited: each appends its own triangles.
        const bool low = shadowCell(out, a, triangles2D, f, minHoriz, mh, minVert, mv);
        const bool lowRight = shadowCell(out, a, triangles2D, f, mh, maxHoriz, minVert, mv);
        const bool highLeft = shadowCell(out, a, triangles2D, f, minHoriz, mh, mv, maxVert);
        const bool high = shadowCell(out, a, triangles2D, f, mh, maxHoriz, mv, maxVert);
        return low && lowRight && highLeft && high;
    }

    // In a small cell, the corners out of shadow next to a shadowed one slide along the cell's
    // sides onto the shadow's edge. Diagonal pairs and three corners keep the cell's corners.
    if (small) {
        auto slide = [&](int from, int to) { corner[to] = findBoundary(triangles2D, corner[from], corner[to]); };
        const int mask = (inside[A] ? 1 : 0) | (inside[B] ? 2 : 0) | (inside[C] ? 4 : 0) | (inside[D] ? 8 : 0);
        switch (mask) {
            case 1:
                slide(A, B);
                slide(A, C);
                break;
            case 2:
                slide(B, A);
                slide(B, D);
                break;
            case 4:
                slide(C, D);
                slide(C, A);
                break;
            case 8:
                slide(D, B);
                slide(D, C);
                break;
            case 1 | 2:
                slide(A, C);
                slide(B, D);
                break;
            case 1 | 4:
                slide(A, B);
                slide(C, D);
                break;
            case 2 | 8:
                slide(B, A);
                slide(D, C);
                break;
            case 4 | 8:
                slide(C, A);
                slide(D, B);
                break;
            default: break;
        }
    }

    const Float3 pa = fromFacePlane(f, a, corner[A]), pb = fromFacePlane(f, a, corner[B]);
    const Float3 pc = fromFacePlane(f, a, corner[C]), pd = fromFacePlane(f, a, corner[D]);
    auto append = [&out](std::initializer_list<Float3> points) { out.insert(out.end(), points); };
    if (nbPointsInside == 1) {
        // Both windings, so that the triangle shows whichever way the face is drawn.
        if (inside[A])
            append({pa, pc, pb, pb, pc, pa});
        else if (inside[B])
            append({pa, pd, pb, pb, pd, pa});
        else if (inside[C])
            append({pa, pc, pd, pd, pc, pa});
        else if (inside[D])
            append({pb, pc, pd, pd, pc, pb});
        else
            // Deliberate: nbPointsInside is 1 here, so this fails whenever the count and the flags
            // disagree, and the report must show this condition text.
            ASSERT(nbPointsInside != 1);
    } else if (f == 0 || f == 3 || f == 4) {  // quads turn counter-clockwise seen from outside
        append({pa, pd, pb, pa, pc, pd});
    } else {
        append({pb, pd, pa, pd, pc, pa});
    }
    return true;
}

Float2 findBoundary(const std::vector<Float2>& triangles2D, const Float2& inside, const Float2& outside) {
    const Float2 middle = (inside + outside) * 0.5f;
    if (std::fabs(outside.x() - inside.x()) < BOUNDARY_TOLERANCE &&
        std::fabs(outside.y() - inside.y()) < BOUNDARY_TOLERANCE)
        return middle;
    // Far from the zone's centre two neighbouring floats can lie further apart than the
    // tolerance; their middle is then one of them and halving would repeat the same call forever.
    if (middle == inside || middle == outside) return middle;
    if (isInShadow2D(triangles2D, middle)) return findBoundary(triangles2D, middle, outside);
    return findBoundary(triangles2D, inside, middle);
}

bool isInShadow2D(const std::vector<Float2>& triangles2D, const Float2& p) {
    for (size_t t = 0; t + 3 <= triangles2D.size(); t += 3)
        if (isInTriangle(triangles2D[t], triangles2D[t + 1], triangles2D[t + 2], p)) return true;
    return false;
}

bool isInTriangle(const Float2& p0, const Float2& p1, const Float2& p2, const Float2& p) {
    const Float2* points[3] = {&p0, &p1, &p2};
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const Float2& a = *points[i];
        const Float2& b = *points[(i + 1) % 3];
        // The band is half-open: strictly above the edge's low end, up to its high end.
        if (p.y() > std::min(a.y(), b.y()) && p.y() <= std::max(a.y(), b.y()) && p.x() <= std::max(a.x(), b.x()) &&
            a.y() != b.y()) {
            if (a.x() == b.x()) {
                ++count;
            } else {
                const float x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                if (p.x() <= x) ++count;
            }
        }
    }
    return count % 2 == 1;
}

void WorldIndexator::computeShadowsForAllRegions() {
    std::printf("Calculating shadows ... please wait ...\n");
    // Leaves region drawing's GL state set (lighting aside); the math itself needs no GL.
    applyCubeFaceState();
    Progress progress = {*this, 0, 0};
    for (int64_t i = 0; i < nbRegions(); ++i) progress.total += static_cast<int64_t>(tableRegions[i]->zones.size());
    for (int x = 0; x < tableRegionSize.x(); ++x)
        for (int z = 0; z < tableRegionSize.z(); ++z) {
            const std::vector<const CubeZone*> casters = gatherCasters(*this, x, z);
            for (int y = 0; y < tableRegionSize.y(); ++y) {
                std::printf("Region %dx%dx%d ", x, y, z);
                std::fflush(stdout);
                const Int3 index(x, y, z);
                computeRegionShadows(*getRegion(index), casters, regionLight(*this, index), progress);
                std::printf("\n");
            }
        }
    std::printf("... calculating shadows done.\n");
}

void WorldIndexator::computeShadowsForRegion(const Float3& p) {
    const Int3 i = regionIndexOf(p);
    Region* region = getRegion(i);
    std::printf("Calculating shadows for region %dx%dx%d:\n", i.x(), i.y(), i.z());
    Progress progress = {*this, 0, static_cast<int64_t>(region->zones.size())};
    computeRegionShadows(*region, gatherCasters(*this, i.x(), i.z()), regionLight(*this, i), progress);
    std::printf("\n");
    std::printf("Calculating shadows done.\n");
}
