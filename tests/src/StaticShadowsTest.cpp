#include "CaptureOutput.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "CubeZoneStaticShadows.h"
#include "GLTestContext.h"
#include "Geometry.h"
#include "Region.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "VBO.h"
#include "WorldIndexator.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The sun of the region at the origin: its centre (160, 160, 160) plus the sun offset.
const Float3 SUN(-2840.f, 10160.f, -2840.f);

// Face 3 (+y) of a zone centred at the origin, lying under a much wider zone 100 units above it.
CubeZone zoneUnderARoof(const Float3& size) {
    CubeZone roof(Float3(0.f, size.y() * 0.5f + 100.f, 0.f), Float3(200.f, 10.f, 200.f), 0);
    CubeZone zone(Float3(0.f, 0.f, 0.f), size, 0);
    computeZoneShadows({&roof, &zone}, zone, SUN);
    return zone;
}

// Normal of triangle (p0, p1, p2), following its winding.
Float3 normalOf(const Float3& p0, const Float3& p1, const Float3& p2) { return cross(p1 - p0, p2 - p0); }

}  // namespace

TEST(StaticShadowsMath, PointsOnEdgesBelongToOneTriangleOnly) {
    // The square [0, 10]^2 cut along its diagonal: lower-left and upper-right halves.
    const Float2 lowerLeft[3] = {Float2(0.f, 0.f), Float2(10.f, 0.f), Float2(0.f, 10.f)};
    const Float2 upperRight[3] = {Float2(10.f, 0.f), Float2(10.f, 10.f), Float2(0.f, 10.f)};
    struct Case {
        Float2 p;
        bool inLowerLeft, inUpperRight;
    };
    const Case cases[] = {
        {Float2(2.f, 2.f), true, false},    {Float2(8.f, 8.f), false, true},
        {Float2(5.f, 5.f), true, false},   // the shared diagonal, once
        {Float2(3.f, 7.f), true, false},   //
        {Float2(2.f, 0.f), false, false},  // bottom edge: the band is open at its low end
        {Float2(5.f, 10.f), false, true},  // top edge: closed at its high end
        {Float2(0.f, 5.f), false, false},  // left edge
        {Float2(10.f, 5.f), false, true},  // right edge
        {Float2(-1.f, 5.f), false, false},  {Float2(11.f, 5.f), false, false},
        {Float2(5.f, 10.5f), false, false}, {Float2(5.f, -0.5f), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isInTriangle(lowerLeft[0], lowerLeft[1], lowerLeft[2], c.p), c.inLowerLeft) << c.p;
        EXPECT_EQ(isInTriangle(upperRight[0], upperRight[1], upperRight[2], c.p), c.inUpperRight) << c.p;
        const std::vector<Float2> both = {lowerLeft[0],  lowerLeft[1],  lowerLeft[2],
                                          upperRight[0], upperRight[1], upperRight[2]};
        EXPECT_EQ(isInShadow2D(both, c.p), c.inLowerLeft || c.inUpperRight) << c.p;
    }
}

TEST(StaticShadowsMath, LoneZoneFlagsTheFacesAwayFromTheSun) {
    CubeZone zone(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 0);
    for (int face = 0; face < NB_SHADOW_FACES; ++face) zone.faceShadowed[face] = face % 2 == 0;
    computeZoneShadows({&zone}, zone, SUN);  // never its own caster
    const bool flagged[NB_SHADOW_FACES] = {false, true, true, false, false, true};
    for (int face = 0; face < NB_SHADOW_FACES; ++face) {
        EXPECT_EQ(zone.faceShadowed[face], flagged[face]) << face;
        EXPECT_TRUE(zone.shadowTriangles[face].empty()) << face;
    }
}

TEST(StaticShadowsMath, TopUnderARoofGetsTwoTrianglesPerCell) {
    const CubeZone zone = zoneUnderARoof(Float3(20.f, 10.f, 30.f));
    EXPECT_FALSE(zone.faceShadowed[3]);
    const std::vector<Float3>& top = zone.shadowTriangles[3];
    ASSERT_EQ(top.size(), 2u * 3u * 6u);  // 2 x 3 cells
    // Cells along x outermost, each covered by its two triangles corner to corner (0.001 inside).
    int cell = 0;
    for (float x = -10.f; x < 10.f; x += 10.f)
        for (float z = -15.f; z < 15.f; z += 10.f, ++cell) {
            float lowX = 1e9f, highX = -1e9f, lowZ = 1e9f, highZ = -1e9f;
            for (int i = 0; i < 6; ++i) {
                const Float3& p = top[cell * 6 + i];
                EXPECT_EQ(p.y(), 5.f);
                lowX = std::min(lowX, p.x());
                highX = std::max(highX, p.x());
                lowZ = std::min(lowZ, p.z());
                highZ = std::max(highZ, p.z());
            }
            EXPECT_NEAR(lowX, x + 0.001f, 1e-5f) << cell;
            EXPECT_NEAR(highX, x + 9.999f, 1e-5f) << cell;
            EXPECT_NEAR(lowZ, z + 0.001f, 1e-5f) << cell;
            EXPECT_NEAR(highZ, z + 9.999f, 1e-5f) << cell;
            for (int t = 0; t < 2; ++t) {
                const Float3* p = &top[cell * 6 + t * 3];
                EXPECT_GT(normalOf(p[0], p[1], p[2]).y(), 0.f) << "counter-clockwise from +y, cell " << cell;
            }
        }
}

TEST(StaticShadowsMath, CellsCoverTheFaceFromItsLowEdge) {
    struct Case {
        float width;  // along x, the face's u
        size_t nbCells;
        float lowU, highU;  // the part of the face examined
    };
    const Case cases[] = {
        {20.f, 2, -10.f, 10.f},
        {16.f, 2, -8.f, 8.f},  // the second cell clipped to [2, 8]
        {14.f, 1, -7.f, 3.f},  // the last 4 units are not examined
        {15.f, 1, -7.5f, 2.5f},
    };
    for (const Case& c : cases) {
        const CubeZone zone = zoneUnderARoof(Float3(c.width, 10.f, 10.f));
        const std::vector<Float3>& top = zone.shadowTriangles[3];
        ASSERT_EQ(top.size(), c.nbCells * 6) << c.width;
        float lowU = 1e9f, highU = -1e9f;
        for (const Float3& p : top) {
            lowU = std::min(lowU, p.x());
            highU = std::max(highU, p.x());
        }
        EXPECT_NEAR(lowU, c.lowU + 0.001f, 1e-5f) << c.width;
        EXPECT_NEAR(highU, c.highU - 0.001f, 1e-5f) << c.width;
    }
}

TEST(StaticShadowsMath, QuadsFaceOutOfTheirFace) {
    const std::vector<Float2> everywhere = {Float2(-100.f, -100.f), Float2(300.f, -100.f), Float2(-100.f, 300.f)};
    for (int f = 0; f < NB_SHADOW_FACES; ++f) {
        const float a = f % 2 == 0 ? -5.f : 5.f;
        std::vector<Float3> out;
        EXPECT_TRUE(shadowCell(out, a, everywhere, f, 0.f, 10.f, 0.f, 10.f));
        ASSERT_EQ(out.size(), 6u) << f;
        for (const Float3& p : out) EXPECT_EQ(p[f / 2], a) << f;
        for (int t = 0; t < 2; ++t) {
            const Float3 n = normalOf(out[t * 3], out[t * 3 + 1], out[t * 3 + 2]);
            EXPECT_GT(n[f / 2] * a, 0.f) << "face " << f << " triangle " << t;
        }
    }
}

TEST(StaticShadowsMath, OneShadowedCornerGivesOneTriangleWoundBothWays) {
    // The cell [0, 5]^2 of face 3; the shadow covers the corner K up to 3.5 along both sides.
    struct Case {
        const char* name;
        Float2 k;
        float su, sv;       // from K into the cell
        const char* order;  // the emitted corners
    };
    const Case cases[] = {
        {"A", Float2(0.f, 0.f), 1.f, 1.f, "ACBBCA"},
        {"B", Float2(5.f, 0.f), -1.f, 1.f, "ADBBDA"},
        {"C", Float2(0.f, 5.f), 1.f, -1.f, "ACDDCA"},
        {"D", Float2(5.f, 5.f), -1.f, -1.f, "BCDDCB"},
    };
    const Float2 cellCorners[4] = {Float2(0.f, 0.f), Float2(5.f, 0.f), Float2(0.f, 5.f), Float2(5.f, 5.f)};
    for (const Case& c : cases) {
        const Float2 k = c.k;
        const std::vector<Float2> shadow = {k + Float2(-10.f * c.su, -10.f * c.sv),
                                            k + Float2(13.5f * c.su, -10.f * c.sv),
                                            k + Float2(-10.f * c.su, 13.5f * c.sv)};
        // Where each corner should end: the shadowed one stays, its two neighbours slide along
        // the sides to the shadow's edge, the opposite one is not used.
        Float2 expected[4];
        for (int i = 0; i < 4; ++i) {
            const Float2& q = cellCorners[i];
            const float u = q.x() == k.x() ? k.x() + c.su * 0.001f : k.x() + c.su * 3.499f;
            const float v = q.y() == k.y() ? k.y() + c.sv * 0.001f : k.y() + c.sv * 3.499f;
            expected[i] = q.x() != k.x() && q.y() != k.y() ? Float2(-1e9f, -1e9f) : Float2(u, v);
        }
        std::vector<Float3> out;
        EXPECT_TRUE(shadowCell(out, 5.f, shadow, 3, 0.f, 5.f, 0.f, 5.f)) << c.name;
        ASSERT_EQ(out.size(), 6u) << c.name;
        std::string order;
        for (const Float3& p : out) {
            EXPECT_EQ(p.y(), 5.f);
            int nearest = 0;
            float distance = 1e9f;
            for (int i = 0; i < 4; ++i) {
                const float d = std::hypot(p.x() - expected[i].x(), p.z() - expected[i].y());
                if (d < distance) {
                    nearest = i;
                    distance = d;
                }
            }
            EXPECT_LT(distance, 0.1f) << c.name << " " << p;
            order += "ABCD"[nearest];
        }
        EXPECT_EQ(order, c.order) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], out[5 - i]) << c.name;  // the same triangle reversed
    }
}

TEST(StaticShadowsMath, ShadowEdgeThroughACellIsFollowedInItsQuarters) {
    // Shadow on u < 3.5: the left quarters of the cell are emitted with their right corners on
    // the edge, the right quarters get nothing.
    const std::vector<Float2> shadow = {Float2(-100.f, -100.f), Float2(3.5f, -100.f), Float2(3.5f, 100.f),
                                        Float2(-100.f, -100.f), Float2(3.5f, 100.f),  Float2(-100.f, 100.f)};
    std::vector<Float3> out;
    EXPECT_FALSE(shadowCell(out, -5.f, shadow, 4, 0.f, 10.f, 0.f, 10.f));
    ASSERT_EQ(out.size(), 12u);
    float highU = -1e9f;
    for (const Float3& p : out) {
        EXPECT_EQ(p.z(), -5.f);
        EXPECT_LT(p.x(), 3.6f);
        highU = std::max(highU, p.x());
    }
    EXPECT_NEAR(highU, 3.5f, 0.1f);
}

// Worked by hand, apart from the cell code: a slab 45 to 55 units above the top of a 20 x 20
// zone ends at x = -12. Its top edge (y = 60) meets the zone's top (y = 5) on the line
// x = -2840 + (10155 / 10100) * 2828 = 3.39996, the whole way across in z. The left cells are
// wholly in shadow; each right cell has its two left corners in shadow, so it is halved and its
// left quarters slide their right corners from 0.001 toward 4.999 along u: the middles 2.5 (in),
// 3.7495 (out), 3.12475 (in), 3.437125 (out), 3.2809375 (in), 3.35903125 (in) leave an interval
// under 0.1 wide, whose middle 3.398078 is where the corners end.
TEST(StaticShadowsMath, SlabEdgeAcrossATopWorkedByHand) {
    CubeZone slab(Float3(-21.f, 55.f, 0.f), Float3(18.f, 10.f, 200.f), 0);
    CubeZone zone(Float3(0.f, 0.f, 0.f), Float3(20.f, 10.f, 20.f), 0);
    computeZoneShadows({&slab, &zone}, zone, SUN);
    const float e = 0.001f, edge = 3.398078f;
    struct Quad {
        float lowU, highU, lowV, highV;  // the corners A (low, low) to D (high, high)
    };
    // Cells along u outermost, v inner; the right cells as their two left quarters.
    const Quad quads[] = {
        {-10.f + e, -e, -10.f + e, -e}, {-10.f + e, -e, e, 10.f - e}, {e, edge, -10.f + e, -5.f - e},
        {e, edge, -5.f + e, -e},        {e, edge, e, 5.f - e},        {e, edge, 5.f + e, 10.f - e},
    };
    const std::vector<Float3>& top = zone.shadowTriangles[3];
    ASSERT_EQ(top.size(), 6u * 6u);
    for (int q = 0; q < 6; ++q) {
        const Quad& quad = quads[q];
        const Float3 a(quad.lowU, 5.f, quad.lowV), b(quad.highU, 5.f, quad.lowV);
        const Float3 c(quad.lowU, 5.f, quad.highV), d(quad.highU, 5.f, quad.highV);
        const Float3 expected[6] = {a, d, b, a, c, d};  // counter-clockwise seen from +y
        for (int i = 0; i < 6; ++i) {
            const Float3& p = top[q * 6 + i];
            EXPECT_EQ(p.y(), 5.f);
            EXPECT_NEAR(p.x(), expected[i].x(), 2e-5f) << "quad " << q << " point " << i;
            EXPECT_NEAR(p.z(), expected[i].z(), 2e-5f) << "quad " << q << " point " << i;
        }
    }
}

TEST(StaticShadowsMath, BoundarySearchEndsWhereFloatsAreFarApart) {
    // Beyond 2^22 neighbouring floats are 0.5 apart: the middle of A and B is A itself.
    const Float2 a(4194304.f, 0.f), b(4194304.5f, 0.f);
    const std::vector<Float2> shadow = {Float2(4194000.f, -1000.f), Float2(4194304.f, -1000.f),
                                        Float2(4194304.f, 1000.f)};
    ASSERT_TRUE(isInShadow2D(shadow, a));
    ASSERT_FALSE(isInShadow2D(shadow, b));
    EXPECT_EQ(findBoundary(shadow, a, b), a);
}

namespace {

// A region table with one cube type; type numbers 7 and -1 have no type.
class StaticShadowsTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        writePng("black_semi_transparent.png", 4, 4, true, std::vector<unsigned char>(4 * 4 * 4, 128));
        const std::string faces[6] = {"a.png", "a.png", "a.png", "a.png", "a.png", "a.png"};
        const bool repeat[3] = {false, false, false};
        cubeTypeManager = &types;
        CaptureStdout quiet;
        types.push_back(new CubeType(faces, repeat, true));
        table = new WorldIndexator(320.f);
    }
    void TearDown() override {
        CaptureStdout quiet;
        delete table;
        for (CubeType* type : types) delete type;
        cubeTypeManager = nullptr;
    }
    // The region at table index i (minIndex is -1 on every axis).
    Region& region(int x, int y, int z) { return *table->getRegion(Int3(x, y, z)); }

    TempFolder folder;
    std::vector<CubeType*> types;
    WorldIndexator* table = nullptr;
};

using StaticShadowsDeathTest = StaticShadowsTest;

const Float3 TEN(10.f, 10.f, 10.f);

}  // namespace

TEST_F(StaticShadowsTest, CastersComeFromTheColumnAndItsSunwardNeighbours) {
    // Each zone's x centre names its region (table x, y, z as digits).
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
                region(x, y, z).zones.push_back(CubeZone(Float3(x * 100 + y * 10 + z, 0.f, 0.f), TEN, 0));
    region(0, 1, 1).zones.push_back(CubeZone(Float3(-1.f, 0.f, 0.f), TEN, 7));
    auto centres = [&](int x, int z) {
        std::vector<int> ids;
        for (const CubeZone* zone : gatherCasters(*table, x, z)) ids.push_back(static_cast<int>(zone->center.x()));
        return ids;
    };
    EXPECT_EQ(centres(1, 1), (std::vector<int>{101, 1, 100, 111, 11, 110}));
    EXPECT_EQ(centres(0, 0), (std::vector<int>{0, 10}));
    EXPECT_EQ(centres(1, 0), (std::vector<int>{100, 0, 110, 10}));
}

TEST_F(StaticShadowsTest, RecomputingReplacesTrianglesAndDiscardsTheBatch) {
    Region& r = region(1, 1, 1);
    r.zones.push_back(CubeZone(Float3(105.f, 5.f, 105.f), TEN, 0));
    r.zones.push_back(CubeZone(Float3(105.f, 105.f, 105.f), Float3(100.f, 10.f, 100.f), 0));
    r.zones[0].shadowTriangles[3].assign(3, Float3(99.f, 99.f, 99.f));
    std::vector<Float3> first;
    for (int run = 0; run < 2; ++run) {
        r.batch = new VBOBatch;
        CaptureStdout out;
        table->computeShadowsForRegion(Float3(105.f, 5.f, 105.f));
        EXPECT_EQ(out.take(), "Calculating shadows for region 1x1x1:\n==\nCalculating shadows done.\n");
        EXPECT_EQ(r.batch, nullptr);
        const std::vector<Float3>& top = r.zones[0].shadowTriangles[3];
        EXPECT_EQ(top.size(), 6u) << run;  // one cell in shadow
        if (run == 0) first = top;
        EXPECT_EQ(top, first);
    }
}

TEST_F(StaticShadowsTest, ZonesOfMissingTypesNeitherReceiveNorCast) {
    Region& r = region(1, 1, 1);
    r.zones.push_back(CubeZone(Float3(105.f, 5.f, 105.f), TEN, 0));
    r.zones.push_back(CubeZone(Float3(105.f, 105.f, 105.f), Float3(100.f, 10.f, 100.f), 7));
    r.zones.push_back(CubeZone(Float3(205.f, 5.f, 205.f), TEN, -1));
    for (int i : {1, 2}) {
        r.zones[i].shadowTriangles[0].assign(3, Float3(1.f, 2.f, 3.f));
        r.zones[i].faceShadowed[0] = true;
    }
    CaptureStdout out;
    table->computeShadowsForRegion(Float3(105.f, 5.f, 105.f));
    EXPECT_EQ(out.take(), "Calculating shadows for region 1x1x1:\n===\nCalculating shadows done.\n");
    EXPECT_TRUE(r.zones[0].shadowTriangles[3].empty());  // the roof of type 7 casts nothing
    EXPECT_TRUE(r.zones[0].faceShadowed[1]);
    for (int i : {1, 2}) {
        EXPECT_EQ(r.zones[i].shadowTriangles[0], std::vector<Float3>(3, Float3(1.f, 2.f, 3.f))) << i;
        EXPECT_TRUE(r.zones[i].faceShadowed[0]) << i;
        EXPECT_FALSE(r.zones[i].faceShadowed[1]) << i;
    }
}

TEST_F(StaticShadowsTest, AllRegionsShowOneLinePerRegionAndOneMarkPerZone) {
    region(0, 0, 0).zones.push_back(CubeZone(Float3(-100.f, -100.f, -100.f), TEN, 0));
    region(1, 1, 1).zones.push_back(CubeZone(Float3(5.f, 5.f, 105.f), TEN, 0));
    region(1, 1, 1).zones.push_back(CubeZone(Float3(205.f, 5.f, 205.f), TEN, 7));
    // Across the region border, toward the sun: it shades part of the zone above.
    region(0, 1, 1).zones.push_back(CubeZone(Float3(-5.f, 25.f, 105.f), TEN, 0));
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    CaptureStdout out;
    table->computeShadowsForAllRegions();
    EXPECT_EQ(out.take(),
              "Calculating shadows ... please wait ...\n"
              "Region 0x0x0 =\nRegion 0x1x0 \n"
              "Region 0x0x1 \nRegion 0x1x1 =\n"
              "Region 1x0x0 \nRegion 1x1x0 \n"
              "Region 1x0x1 \nRegion 1x1x1 ==\n"
              "... calculating shadows done.\n");
    EXPECT_FALSE(region(1, 1, 1).zones[0].shadowTriangles[3].empty());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);  // front
    EXPECT_EQ(modes[1], GL_LINE);  // back
}

TEST_F(StaticShadowsDeathTest, BrokenInvariantsEndInTheReport) {
    std::vector<Float3> out;
    const std::vector<Float2> none;
    EXPECT_EXIT(shadowCell(out, 0.f, none, 3, 1.f, 1.f, 0.f, 10.f), testing::ExitedWithCode(1),
                "ERROR : (.|\n)*Condition: minHoriz < maxHoriz && minVert < maxVert\n");
    EXPECT_EXIT(shadowCell(out, 0.f, none, 3, 0.f, 10.f, 5.f, 4.f), testing::ExitedWithCode(1),
                "ERROR : (.|\n)*Condition: minHoriz < maxHoriz && minVert < maxVert\n");
    // A zone so wide that its cells collapse to nothing in float.
    CubeZone huge(Float3(0.f, 0.f, 0.f), Float3(1e9f, 10.f, 10.f), 0);
    EXPECT_EXIT(computeZoneShadows({}, huge, SUN), testing::ExitedWithCode(1),
                "ERROR : (.|\n)*Condition: minHoriz < maxHoriz && minVert < maxVert\n");
    EXPECT_EXIT(table->computeShadowsForRegion(Float3(5000.f, 0.f, 0.f)), testing::ExitedWithCode(1),
                "ERROR : (.|\n)*Condition: posIndex >= Int3\\(0,0,0\\) && posIndex < tableRegionSize\n");
}

TEST_F(StaticShadowsTest, ProgressCountsEveryZoneOfTheComputation) {
    region(0, 0, 0).zones.push_back(CubeZone(Float3(-100.f, -100.f, -100.f), TEN, 0));
    region(1, 1, 1).zones.push_back(CubeZone(Float3(105.f, 5.f, 105.f), TEN, 0));
    region(1, 1, 1).zones.push_back(CubeZone(Float3(125.f, 5.f, 105.f), TEN, 7));  // skipped, still counted
    std::vector<std::pair<int64_t, int64_t>> calls;
    table->shadowProgress = [&calls](int64_t done, int64_t total) { calls.emplace_back(done, total); };
    CaptureStdout quiet;
    table->computeShadowsForAllRegions();
    EXPECT_EQ(calls, (std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {2, 3}, {3, 3}}));
    calls.clear();
    table->computeShadowsForRegion(Float3(105.f, 5.f, 105.f));
    EXPECT_EQ(calls, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {2, 2}}));
}
