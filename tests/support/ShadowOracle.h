#pragma once
// The static shadows computed the plain way: every point test walks every triangle of the face.
// Slow, and kept only as the reference that the engine's own computation must match byte for
// byte (the same triangles in the same order, the same flags, the same console lines).
#include "BasicVector.h"

#include <string>
#include <vector>

class CubeZone;
class WorldIndexator;

namespace shadowOracle {

std::vector<const CubeZone*> gatherCasters(const WorldIndexator& table, int x, int z);
void computeZoneShadows(const std::vector<const CubeZone*>& casters, CubeZone& zone, const Float3& light);
bool shadowCell(std::vector<Float3>& out, float a, const std::vector<Float2>& triangles2D, int f, float minHoriz,
                float maxHoriz, float minVert, float maxVert);
Float2 findBoundary(const std::vector<Float2>& triangles2D, const Float2& inside, const Float2& outside);
bool isInShadow2D(const std::vector<Float2>& triangles2D, const Float2& p);
bool isInTriangle(const Float2& p0, const Float2& p1, const Float2& p2, const Float2& p);

// WorldIndexator::computeShadowsForAllRegions and computeShadowsForRegion, GL state and console
// lines included.
void computeShadowsForAllRegions(WorldIndexator& table);
void computeShadowsForRegion(WorldIndexator& table, const Float3& p);

}  // namespace shadowOracle

// The demo game's world file in the source tree that this program was built from (found through
// the build tree's CMakeCache.txt), so that comparisons follow the committed demo; empty when
// the program does not run from a build tree.
std::string demoWorldFile();
