#pragma once
// Static sun shadows, computed on the editor's request and saved with the zones. Every face of a
// receiving zone gets the triangles of the face that casters hide from the light, found on a
// 10 x 10 grid refined by halving; faces that look away from the light are only flagged.
// Face numbers are those of CubeZone: 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z.
#include "BasicVector.h"

#include <vector>

class CubeZone;
class WorldIndexator;

// The zones that can shade region column (x, z) (table indices) with the sun toward -x and -z:
// for each y upward, the zones of (x, y, z), then of (x - 1, y, z) and (x, y, z - 1) when those
// lie in the table. Zones whose cube type does not exist are left out. The pointers stay valid
// while no zone is added to or removed from those regions.
std::vector<const CubeZone*> gatherCasters(const WorldIndexator& table, int x, int z);

// Replaces the zone's shadow triangles and shadowed-face flags for a point light at `light`
// (world units). The zone may be among the casters; it never shades itself.
void computeZoneShadows(const std::vector<const CubeZone*>& casters, CubeZone& zone, const Float3& light);

// One cell [minHoriz, maxHoriz] x [minVert, maxVert] of face f, whose plane lies at `a` from the
// zone's centre: appends to `out` the triangles covering the part in shadow of triangles2D
// (three points a triangle, face coordinates). True when the whole cell was found in shadow.
bool shadowCell(std::vector<Float3>& out, float a, const std::vector<Float2>& triangles2D, int f, float minHoriz,
                float maxHoriz, float minVert, float maxVert);

// A point within 0.1 of the shadow's edge on the segment from `inside` (in shadow) to `outside`.
Float2 findBoundary(const std::vector<Float2>& triangles2D, const Float2& inside, const Float2& outside);

bool isInShadow2D(const std::vector<Float2>& triangles2D, const Float2& p);

// Even-odd crossing test; a point on an edge belongs to the triangle when the edge bounds it
// from above or from the right, so two triangles sharing an edge never both hold its points.
bool isInTriangle(const Float2& p0, const Float2& p1, const Float2& p2, const Float2& p);
