#include "ShadowOracle.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "ErrorReport.h"
#include "Region.h"
#include "WorldIndexator.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>

namespace shadowOracle {

namespace {

const float CELL_SIZE = 10.f;  // world units; the first level of the grid on every face
const float TINY_CELL = 1.f;   // cells with three corners in shadow stop halving below this
// Both are float constants widened to double: the sums and comparisons using them are made in
// double, and saved worlds depend on their exact results.
const double CELL_INSET = static_cast<double>(0.001f);        // corners are tested this far inside the cell
const double BOUNDARY_TOLERANCE = static_cast<double>(0.1f);  // bisection stops below this on both axes

const int NB_BOX_CORNERS = 8;

// The engine's sun offset, repeated so that the reference does not lean on the code it checks.
const Float3 SUN_OFFSET(-3000.f, 10000.f, -3000.f);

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

// One "=" per zone on the progress line, skipped zones included.
void computeRegionShadows(Region& region, const std::vector<const CubeZone*>& casters, const Float3& light) {
    region.discardBatch();
    for (CubeZone& zone : region.zones) {
        std::printf("=");
        std::fflush(stdout);
        // A zone whose type no longer exists keeps the shadows it had.
        if (!findCubeType(zone.id)) continue;
        computeZoneShadows(casters, zone, light);
    }
}

// The all-regions computation leaves region drawing's GL state set (lighting aside); the math
// itself needs no GL.
void applyShadowComputationState() {
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_BACK, GL_LINE);
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_CULL_FACE);
}

}  // namespace

std::vector<const CubeZone*> gatherCasters(const WorldIndexator& table, int x, int z) {
    std::vector<const CubeZone*> casters;
    for (int y = 0; y < table.tableRegionSize.y(); ++y) {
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
    const Float3 c = zone.center;
    const Float3 h = zone.size * 0.5f;
    const Float3 mn = c - h, mx = c + h;
    for (std::vector<Float3>& triangles : zone.shadowTriangles) triangles.clear();
    // A face looks away from the light, or has it in its plane.
    for (int axis = 0; axis < 3; ++axis) {
        zone.faceShadowed[2 * axis] = mn[axis] <= light[axis];
        zone.faceShadowed[2 * axis + 1] = mx[axis] >= light[axis];
    }

    // Stage 1: every caster's eight corners seen from the light on each face plane, and from
    // them the caster's twelve face triangles, which together cover its silhouette.
    std::vector<Float3> shadowTrianglesForEachFace[NB_SHADOW_FACES];
    for (const CubeZone* caster : casters) {
        if (caster == &zone) continue;
        const Float3 ch = caster->size * 0.5f;
        std::vector<Float3> tmpShadowTrianglesForEachFace[NB_SHADOW_FACES];
        for (int k = 0; k < NB_BOX_CORNERS; ++k) {
            const Float3 corner(CORNER_SIGNS[k][0] * ch.x(), CORNER_SIGNS[k][1] * ch.y(), CORNER_SIGNS[k][2] * ch.z());
            const Float3 p = caster->center + corner;
            const Float3 d = p - light;
            for (int f = 0; f < NB_SHADOW_FACES; ++f) {
                const int axis = f / 2;
                const bool isMinFace = f % 2 == 0;
                const float plane = isMinFace ? mn[axis] : mx[axis];
                if (p[axis] == light[axis] && p[axis] == plane) zone.faceShadowed[f] = true;
                // Only a corner between the light and the plane projects onto it.
                const bool projects =
                    isMinFace ? light[axis] <= p[axis] && p[axis] <= plane : plane <= p[axis] && p[axis] <= light[axis];
                if (!projects) {
                    tmpShadowTrianglesForEachFace[f].push_back(NO_PROJECTION);
                    continue;
                }
                const float t = (plane - light[axis]) / d[axis];
                Float3 q;
                for (int i = 0; i < 3; ++i) q[i] = i == axis ? plane : light[i] + t * d[i];
                tmpShadowTrianglesForEachFace[f].push_back(q - c);
            }
        }
        for (int i = 0; i < NB_SHADOW_FACES; ++i) {
            // The condition texts are reported exactly as written here.
            // clang-format off
            ASSERT(tmpShadowTrianglesForEachFace[i].size()==8);
            // clang-format on
            for (int boxFace = 0; boxFace < NB_SHADOW_FACES; ++boxFace)
                for (int k : FACE_TRIANGLE_CORNERS[boxFace])
                    shadowTrianglesForEachFace[i].push_back(tmpShadowTrianglesForEachFace[i][k]);
        }
    }
    ASSERT(shadowTrianglesForEachFace[0].size() % 6 == 0);

    // Stage 2: which parts of each face those triangles cover, cell by cell.
    for (int f = 0; f < NB_SHADOW_FACES; ++f) {
        if (zone.faceShadowed[f]) continue;  // drawn with the shadowed texture instead
        const float H = h[U_AXIS[f / 2]], V = h[V_AXIS[f / 2]];
        const float a = f % 2 == 0 ? -h[f / 2] : h[f / 2];
        const std::vector<Float3>& triangleVectorTmp = shadowTrianglesForEachFace[f];
        ASSERT(triangleVectorTmp.size() % 6 == 0);
        std::vector<Float3> triangleVectorTmp2;
        for (size_t i = 0; i + 3 <= triangleVectorTmp.size(); i += 3) {
            if (isNoProjection(triangleVectorTmp[i]) || isNoProjection(triangleVectorTmp[i + 1]) ||
                isNoProjection(triangleVectorTmp[i + 2]))
                continue;
            triangleVectorTmp2.insert(triangleVectorTmp2.end(), triangleVectorTmp.begin() + i,
                                      triangleVectorTmp.begin() + i + 3);
        }
        ASSERT(triangleVectorTmp2.size() % 3 == 0);
        std::vector<Float2> triangles2D;
        triangles2D.reserve(triangleVectorTmp2.size());
        for (const Float3& p : triangleVectorTmp2) triangles2D.push_back(toFacePlane(f, p));

        // Cells are centred every 10 units from the face's low edge; the last one is clipped at
        // the high edge, and a last strip no wider than half a cell is not examined.
        const float half = CELL_SIZE * 0.5f;
        for (float u0 = -H + half; u0 < H; u0 += CELL_SIZE)
            for (float v0 = -V + half; v0 < V; v0 += CELL_SIZE)
                shadowCell(zone.shadowTriangles[f], a, triangles2D, f, u0 - half, u0 <= H - half ? u0 + half : H,
                           v0 - half, v0 <= V - half ? v0 + half : V);
    }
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

void computeShadowsForAllRegions(WorldIndexator& table) {
    std::printf("Calculating shadows ... please wait ...\n");
    applyShadowComputationState();
    for (int x = 0; x < table.tableRegionSize.x(); ++x)
        for (int z = 0; z < table.tableRegionSize.z(); ++z) {
            const std::vector<const CubeZone*> casters = gatherCasters(table, x, z);
            for (int y = 0; y < table.tableRegionSize.y(); ++y) {
                std::printf("Region %dx%dx%d ", x, y, z);
                std::fflush(stdout);
                const Int3 index(x, y, z);
                computeRegionShadows(*table.getRegion(index), casters, regionLight(table, index));
                std::printf("\n");
            }
        }
    std::printf("... calculating shadows done.\n");
}

void computeShadowsForRegion(WorldIndexator& table, const Float3& p) {
    const Int3 i = table.regionIndexOf(p);
    Region* region = table.getRegion(i);
    std::printf("Calculating shadows for region %dx%dx%d:\n", i.x(), i.y(), i.z());
    computeRegionShadows(*region, gatherCasters(table, i.x(), i.z()), regionLight(table, i));
    std::printf("\n");
    std::printf("Calculating shadows done.\n");
}

}  // namespace shadowOracle

std::string demoWorldFile() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string folder(exe, static_cast<size_t>(n));
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (size_t slash = folder.rfind('/'); slash != std::string::npos && slash > 0; slash = folder.rfind('/')) {
        folder.resize(slash);
        std::ifstream cache(folder + "/CMakeCache.txt");
        for (std::string line; std::getline(cache, line);)
            if (line.compare(0, key.size(), key) == 0) return line.substr(key.size()) + "/games/demo/world.dat";
    }
    return "";
}
