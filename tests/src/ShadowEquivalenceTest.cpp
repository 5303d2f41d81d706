// The engine's static shadows against the plain reference computation (ShadowOracle): the same
// triangles in the same order and the same flags, bit for bit; for whole worlds the same saved
// file, byte for byte, and the same console lines.
#include "CaptureOutput.h"
#include "CubeZone.h"
#include "CubeZoneStaticShadows.h"
#include "GLTestContext.h"
#include "IndexedWorld.h"
#include "Region.h"
#include "ShadowOracle.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "WorldIndexator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Uniform numbers straight from the generator, whose sequence the standard fixes (its
// distributions it does not), so that a seed makes the same world everywhere.
class Random {
public:
    explicit Random(uint32_t seed) : generator(seed) {}
    int pick(int n) { return static_cast<int>(generator() % static_cast<uint32_t>(n)); }
    float real(float low, float high) { return low + (high - low) * static_cast<float>(generator() >> 8) / 16777216.f; }

private:
    std::mt19937 generator;
};

// Empty when equal; otherwise where the two part, which a diff of megabytes would not show.
std::string difference(const std::string& engine, const std::string& oracle) {
    if (engine == oracle) return "";
    size_t at = 0;
    while (at < engine.size() && at < oracle.size() && engine[at] == oracle[at]) ++at;
    return "sizes " + std::to_string(engine.size()) + " and " + std::to_string(oracle.size()) +
           ", first difference at byte " + std::to_string(at);
}

// The zone's shadows as bytes: -0 and +0, or two NaNs, are not the same bytes.
std::string shadowBytes(const CubeZone& zone) {
    std::string bytes(reinterpret_cast<const char*>(zone.faceShadowed), sizeof zone.faceShadowed);
    for (const std::vector<Float3>& triangles : zone.shadowTriangles) {
        bytes += std::to_string(triangles.size()) + ":";
        bytes.append(reinterpret_cast<const char*>(triangles.data()), triangles.size() * sizeof(Float3));
    }
    return bytes;
}

int64_t nbShadowPoints(const CubeZone& zone) {
    int64_t n = 0;
    for (const std::vector<Float3>& triangles : zone.shadowTriangles) n += static_cast<int64_t>(triangles.size());
    return n;
}

// Both computations for `receiver` (one of `casters` or not), which is left as it was. Returns
// the shadows made.
CubeZone expectSameZoneShadows(const std::vector<const CubeZone*>& casters, CubeZone& receiver, const Float3& light,
                               const std::string& name) {
    const CubeZone before = receiver;
    computeZoneShadows(casters, receiver, light);
    const CubeZone engine = receiver;
    receiver = before;
    shadowOracle::computeZoneShadows(casters, receiver, light);
    EXPECT_EQ(difference(shadowBytes(engine), shadowBytes(receiver)), "") << name;
    receiver = before;
    return engine;
}

}  // namespace

TEST(ShadowEquivalence, ZonesUnderLightsFromEverySideMatch) {
    // A receiver among boxes of any size, some on the grid, some touching or crossing it, with
    // the light on any side: every face orientation receives shadows in some case.
    int64_t nbPoints[NB_SHADOW_FACES] = {0, 0, 0, 0, 0, 0};
    auto count = [&nbPoints](const CubeZone& zone) {
        for (int f = 0; f < NB_SHADOW_FACES; ++f) nbPoints[f] += static_cast<int64_t>(zone.shadowTriangles[f].size());
    };
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        Random random(seed);
        std::vector<CubeZone> zones;
        zones.push_back(
            CubeZone(Float3(random.real(-50.f, 50.f), random.real(-50.f, 50.f), random.real(-50.f, 50.f)),
                     Float3(10.f * (1 + random.pick(12)), 10.f * (1 + random.pick(12)), random.real(0.5f, 60.f)), 0));
        const int nbCasters = 5 + random.pick(30);
        for (int i = 0; i < nbCasters; ++i) {
            const bool onGrid = random.pick(2) == 0;
            Float3 center, size;
            for (int axis = 0; axis < 3; ++axis) {
                size[axis] = onGrid ? 10.f * (1 + random.pick(6)) : random.real(0.2f, 50.f);
                center[axis] = onGrid ? 10.f * random.pick(30) - 150.f + size[axis] * 0.5f : random.real(-150.f, 150.f);
            }
            zones.push_back(CubeZone(center, size, 0));
        }
        std::vector<const CubeZone*> casters;
        for (const CubeZone& zone : zones) casters.push_back(&zone);
        Float3 light;
        for (int axis = 0; axis < 3; ++axis) light[axis] = random.real(1000.f, 10000.f) * (random.pick(2) ? 1.f : -1.f);
        count(expectSameZoneShadows(casters, zones[0], light, "seed " + std::to_string(seed)));
        // The casters as receivers too: smaller faces, and the first zone among the casters.
        for (int i = 1; i < 4; ++i)
            count(expectSameZoneShadows(casters, zones[i], light,
                                        "seed " + std::to_string(seed) + " zone " + std::to_string(i)));
    }
    for (int f = 0; f < NB_SHADOW_FACES; ++f) EXPECT_GT(nbPoints[f], 1000) << "face " << f << " should be shaded";
}

TEST(ShadowEquivalence, DegenerateProjectionsMatch) {
    const Float3 light(-2840.f, 10160.f, -2840.f);
    const CubeZone receiver(Float3(0.f, 0.f, 0.f), Float3(40.f, 10.f, 40.f), 0);
    struct Case {
        const char* name;
        Float3 light;
        std::vector<CubeZone> casters;
    };
    const Case cases[] = {
        // Corners level with the light project to infinity, or to NaN straight across from it.
        {"corners level with the light",
         light,
         {CubeZone(Float3(-2840.f, 10150.f, -2840.f), Float3(20.f, 20.f, 20.f), 0),
          CubeZone(Float3(-2845.f, 10150.f, -2845.f), Float3(10.f, 20.f, 10.f), 0),
          CubeZone(Float3(-20.f, 30.f, -20.f), Float3(20.f, 10.f, 20.f), 0)}},
        // The light in the plane of the receiver's faces, and casters with corners there too.
        {"light in the face planes",
         Float3(-20.f, 5.f, 20.f),
         {CubeZone(Float3(-40.f, 20.f, 0.f), Float3(40.f, 10.f, 20.f), 0),
          CubeZone(Float3(-25.f, 10.f, 30.f), Float3(10.f, 10.f, 20.f), 0)}},
        // Casters resting on the receiver's top, crossing it, and one the receiver's own box.
        {"casters touching or crossing",
         light,
         {CubeZone(Float3(-10.f, 10.f, -10.f), Float3(20.f, 10.f, 20.f), 0),
          CubeZone(Float3(15.f, 0.f, 15.f), Float3(20.f, 30.f, 20.f), 0),
          CubeZone(Float3(0.f, 0.f, 0.f), Float3(40.f, 10.f, 40.f), 0)}},
        // A caster far above, close to the light: its shadow's corners land far apart.
        {"caster near the light", light, {CubeZone(Float3(-2800.f, 10000.f, -2800.f), Float3(30.f, 30.f, 30.f), 0)}},
        // The light straight above the receiver's edges.
        {"light above the edges",
         Float3(20.f, 10000.f, -20.f),
         {CubeZone(Float3(20.f, 100.f, -20.f), Float3(20.f, 10.f, 20.f), 0)}},
    };
    for (const Case& c : cases) {
        std::vector<CubeZone> zones = c.casters;
        zones.push_back(receiver);
        std::vector<const CubeZone*> casters;
        for (const CubeZone& zone : zones) casters.push_back(&zone);
        expectSameZoneShadows(casters, zones.back(), c.light, c.name);
    }
}

TEST(ShadowEquivalence, FarFromTheOriginWhereFloatsAreCoarse) {
    // Neighbouring floats lie 0.25 to 0.5 apart: boundary searches stop on equal middles.
    for (float origin : {3e6f, -5e6f}) {
        const Float3 base(origin, 0.f, origin);
        std::vector<CubeZone> zones = {CubeZone(base, Float3(60.f, 10.f, 60.f), 0),
                                       CubeZone(base + Float3(-7.f, 33.f, 3.f), Float3(13.f, 10.f, 9.f), 0),
                                       CubeZone(base + Float3(-30.f, 60.f, -25.f), Float3(25.f, 5.f, 25.f), 0)};
        std::vector<const CubeZone*> casters;
        for (const CubeZone& zone : zones) casters.push_back(&zone);
        const Float3 light = base + Float3(-2840.f, 10160.f, -2840.f);
        EXPECT_FALSE(expectSameZoneShadows(casters, zones[0], light, "origin " + std::to_string(origin))
                         .shadowTriangles[3]
                         .empty());
    }
}

namespace {

// `value` moved `ulps` floats toward `toward`.
float ulpsFrom(float value, int ulps, float toward) {
    for (int i = 0; i < ulps; ++i) value = std::nextafter(value, toward);
    return value;
}

// A box from `low` to `high`, whose corners come out at exactly those coordinates where the
// sums allow it.
CubeZone boxBetween(const Float3& low, const Float3& high) {
    const Float3 size = high - low;
    return CubeZone(low + size * 0.5f, size, 0);
}

}  // namespace

// A caster corner just on the receiver's side of one of the light's planes projects very far:
// the plain crossing test then rounds by hundreds of units and finds points of the face inside
// triangles whose exact shadow lies beside it. The fast path must find the same.
TEST(ShadowEquivalence, CornersNextToTheLightsPlanesMatch) {
    const Float3 light(-2840.f, 10160.f, -2840.f);
    const CubeZone receiver(Float3(85.f, 165.f, 110.f), Float3(50.f, 70.f, 140.f), 0);
    // The example that was found: its corner 10 ulps below the light; the plain computation
    // gives the receiver's top 112 triangles.
    {
        std::vector<CubeZone> zones = {CubeZone(Float3(175.f, 5254.99512f, 50.f), Float3(150.f, 9809.99023f, 140.f), 0),
                                       receiver};
        const std::vector<const CubeZone*> casters = {&zones[0], &zones[1]};
        EXPECT_EQ(expectSameZoneShadows(casters, zones[1], light, "found").shadowTriangles[3].size(), 112u * 3u);
    }
    struct Row {
        int axis;        // the light's plane: x, y or z = the light's
        int ulps;        // how far the caster's corner lies from it, toward the receiver
        float distance;  // or this far, when ulps is 0
    };
    std::vector<Row> rows;
    for (int axis = 0; axis < 3; ++axis) {
        for (int ulps = 1; ulps <= 20; ++ulps) rows.push_back(Row{axis, ulps, 0.f});
        rows.push_back(Row{axis, 0, 0.01f});
    }
    int64_t nbPoints = 0;
    for (const Row& row : rows) {
        // The caster spans from the receiver's side up to next to the light's plane, beside the
        // receiver's shadow column on the other two axes.
        Float3 low(100.f, 350.f, -20.f), high(250.f, 0.f, 120.f);
        if (row.axis == 0) low = Float3(0.f, 300.f, 150.f), high = Float3(200.f, 500.f, 300.f);
        if (row.axis == 2) low = Float3(150.f, 300.f, 0.f), high = Float3(300.f, 500.f, 200.f);
        // Toward the light on the chosen axis the box reaches next to its plane.
        const float towardReceiver = receiver.center[row.axis];
        const float edge = row.ulps > 0
                               ? ulpsFrom(light[row.axis], row.ulps, towardReceiver)
                               : light[row.axis] + (towardReceiver > light[row.axis] ? row.distance : -row.distance);
        if (row.axis == 1)
            high[1] = edge;
        else
            low[row.axis] = edge;
        std::vector<CubeZone> zones = {boxBetween(low, high), receiver};
        const std::vector<const CubeZone*> casters = {&zones[0], &zones[1]};
        const std::string name = "axis " + std::to_string(row.axis) + ", " + std::to_string(row.ulps) + " ulps, " +
                                 std::to_string(row.distance);
        nbPoints += nbShadowPoints(expectSameZoneShadows(casters, zones[1], light, name));
    }
    EXPECT_GT(nbPoints, 0) << "the plain computation should shade some of these";
}

// Random casters reaching to 1 to 20 ulps, or up to a hundredth, from a plane of the light,
// over receivers around the origin, with boxes casting ordinary shadows among them. Before the
// fast path widened its bounds for corners landing far away, some 1 seed in 100 differed.
TEST(ShadowEquivalence, RandomCastersNearTheLightsPlanesMatch) {
    const Float3 BASE_LIGHT(-2840.f, 10160.f, -2840.f);  // the sun of the region at the origin
    int64_t nbPoints = 0;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        Random random(seed);
        Float3 light;
        for (int axis = 0; axis < 3; ++axis) light[axis] = 320.f * random.pick(5) - 480.f + BASE_LIGHT[axis];
        std::vector<CubeZone> zones;
        zones.push_back(
            CubeZone(Float3(random.real(-100.f, 100.f), random.real(-100.f, 100.f), random.real(-100.f, 100.f)),
                     Float3(10.f * (1 + random.pick(8)), 10.f * (1 + random.pick(8)), 10.f * (1 + random.pick(8))), 0));
        const Float3 c = zones[0].center;
        const int nbCasters = 1 + random.pick(4);
        for (int i = 0; i < nbCasters; ++i) {
            Float3 low, high;
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = c[axis] + random.real(-150.f, 100.f);
                high[axis] = low[axis] + random.real(1.f, 100.f);
            }
            // Along one axis it reaches from next to the light's plane toward the receiver.
            const int axis = random.pick(3);
            const float side = c[axis] > light[axis] ? 1.f : -1.f;
            const float edge = random.pick(2) == 0 ? ulpsFrom(light[axis], 1 + random.pick(20), c[axis])
                                                   : light[axis] + random.real(0.f, 0.01f) * side;
            const float length = random.real(1.f, std::fabs(c[axis] - light[axis]) + 100.f);
            low[axis] = side > 0.f ? edge : edge - length;
            high[axis] = side > 0.f ? edge + length : edge;
            zones.push_back(boxBetween(low, high));
        }
        for (int i = 0; i < 2; ++i)
            zones.push_back(
                CubeZone(c + Float3(random.real(-200.f, 0.f), random.real(20.f, 300.f), random.real(-200.f, 0.f)),
                         Float3(random.real(1.f, 60.f), random.real(1.f, 60.f), random.real(1.f, 60.f)), 0));
        std::vector<const CubeZone*> casters;
        for (const CubeZone& zone : zones) casters.push_back(&zone);
        nbPoints += nbShadowPoints(expectSameZoneShadows(casters, zones[0], light, "seed " + std::to_string(seed)));
    }
    EXPECT_GT(nbPoints, 0);
}

namespace {

// A game folder with cube types 0 and 1 and its world; the computations start from world files.
class ShadowEquivalenceTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        writeGameFolder(".", worldFileBytes({"a.png", "b.png"}));
        CaptureStdout quiet;
        world = new IndexedWorld(nullptr, nullptr);
    }
    void TearDown() override {
        CaptureStdout quiet;
        delete world;
    }

    struct Run {
        std::string console, file;
        int64_t nbShadowPoints = 0;
    };
    // Loads the world file `before`, computes, and saves.
    Run run(const std::string& before, const std::function<void()>& compute) {
        writeFileBytes("world.dat", before);
        Run r;
        {
            CaptureStdout quiet;
            world->loadWorld();
        }
        {
            CaptureStdout out;
            compute();
            r.console = out.take();
        }
        for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i)
            for (const CubeZone& zone : worldIndexator->tableRegions[i]->zones)
                r.nbShadowPoints += nbShadowPoints(zone);
        {
            CaptureStdout quiet;
            world->saveWorld();
        }
        r.file = readFileBytes("world.dat");
        return r;
    }
    // The number of shadow points made, after checking that both computations agree.
    int64_t expectSameFile(const std::string& before, const std::function<void()>& engine,
                           const std::function<void()>& oracle, const std::string& name) {
        const Run e = run(before, engine), o = run(before, oracle);
        EXPECT_EQ(e.console, o.console) << name;
        EXPECT_EQ(difference(e.file, o.file), "") << name;
        return e.nbShadowPoints;
    }
    std::string randomWorld(uint32_t seed);

    TempFolder folder;
    IndexedWorld* world = nullptr;
};

// A few dozen zones crowded around the corner where the four columns of the 2 x 2 x 2 region
// table meet, and around the height where its two layers meet, so that they shade each other
// across region borders: cube blocks, towers, floating slabs, boxes of any size off the grid,
// boxes against region borders, a ground slab, zones of a missing type, and stale shadows that
// must be replaced or kept.
std::string ShadowEquivalenceTest::randomWorld(uint32_t seed) {
    Random random(seed);
    world->resetRegions();
    const int nbZones = 20 + random.pick(40);
    for (int i = 0; i < nbZones; ++i) {
        const int region[3] = {random.pick(2) - 1, random.pick(2) - 1, random.pick(2) - 1};
        enum { BLOCK, TOWER, SLAB, FREE, BORDER, GROUND };
        const int kind = i == 0 ? GROUND : random.pick(GROUND);
        Float3 size;
        switch (kind) {
            case BLOCK:
                size = Float3(10.f * (1 + random.pick(4)), 10.f * (1 + random.pick(4)), 10.f * (1 + random.pick(4)));
                break;
            case TOWER: size = Float3(10.f, 10.f * (3 + random.pick(12)), 10.f); break;
            case SLAB: size = Float3(10.f * (2 + random.pick(9)), 10.f, 10.f * (2 + random.pick(9))); break;
            case FREE: size = Float3(random.real(0.3f, 45.f), random.real(0.3f, 45.f), random.real(0.3f, 45.f)); break;
            case BORDER:
                size = Float3(10.f * (1 + random.pick(3)), 10.f * (1 + random.pick(6)), 10.f * (1 + random.pick(3)));
                break;
            default: size = Float3(10.f * (5 + random.pick(9)), 10.f, 10.f * (5 + random.pick(9))); break;
        }
        Float3 low;
        for (int axis = 0; axis < 3; ++axis) {
            const float reach = axis == 1 ? (region[1] < 0 ? 150.f : 200.f) : 130.f;
            const float start = region[axis] < 0 ? -reach : 0.f, end = region[axis] < 0 ? 0.f : reach;
            const float room = end - start - size[axis];
            if (kind == FREE)
                low[axis] = start + random.real(0.f, room);
            else if (kind == BORDER && axis != 1 && random.pick(2) == 0)
                low[axis] = random.pick(2) == 0 ? start : end - size[axis];
            else
                low[axis] = start + 10.f * random.pick(static_cast<int>(room / 10.f) + 1);
        }
        if (kind == GROUND) low[1] = -10.f;
        const int id = random.pick(10) == 0 ? 7 : random.pick(2);
        world->addCubeZone(low + size * 0.5f, size, id);
    }
    for (int64_t r = 0; r < worldIndexator->nbRegions(); ++r)
        for (CubeZone& zone : worldIndexator->tableRegions[r]->zones)
            if (random.pick(4) == 0) {
                zone.shadowTriangles[random.pick(NB_SHADOW_FACES)].assign(3, Float3(1.f, 2.f, 3.f));
                zone.faceShadowed[random.pick(NB_SHADOW_FACES)] = true;
            }
    CaptureStdout quiet;
    world->saveWorld();
    return readFileBytes("world.dat");
}

// A point inside the region at table index i.
Float3 regionCenter(const Int3& i) {
    Float3 p;
    for (int axis = 0; axis < 3; ++axis)
        p[axis] = (static_cast<float>(worldIndexator->minIndex[axis] + i[axis]) + 0.5f) * worldIndexator->regionSize;
    return p;
}

}  // namespace

TEST_F(ShadowEquivalenceTest, GeneratedWorldsGiveTheSameFile) {
    int64_t nbPoints = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        const std::string before = randomWorld(seed), name = "seed " + std::to_string(seed);
        nbPoints += expectSameFile(
            before, [] { worldIndexator->computeShadowsForAllRegions(); },
            [] { shadowOracle::computeShadowsForAllRegions(*worldIndexator); }, name);
        // The command for one region: the lower one of the column with both sunward neighbours.
        const Float3 p = regionCenter(Int3(1, 0, 1));
        expectSameFile(
            before, [p] { worldIndexator->computeShadowsForRegion(p); },
            [p] { shadowOracle::computeShadowsForRegion(*worldIndexator, p); }, name + ", one region");
    }
    EXPECT_GT(nbPoints, 50000) << "the worlds should be shaded";
}

TEST_F(ShadowEquivalenceTest, DemoWorldGivesTheSameFile) {
    const std::string path = demoWorldFile();
    ASSERT_FALSE(path.empty()) << "no build tree around this test program";
    const std::string demo = readFileBytes(path);
    ASSERT_FALSE(demo.empty()) << path;
    run(demo, [] {});

    // The reference takes some 15 us per receiving zone and caster: the whole world when that
    // stays near a second, otherwise the largest regions that fit in it, one by one.
    const double BUDGET = 60000.;  // zones x casters
    struct Work {
        Int3 index;
        double cost;
    };
    std::vector<Work> regions;
    double total = 0.;
    const Int3 size = worldIndexator->tableRegionSize;
    for (int x = 0; x < size.x(); ++x)
        for (int z = 0; z < size.z(); ++z) {
            const double nbCasters = static_cast<double>(gatherCasters(*worldIndexator, x, z).size());
            for (int y = 0; y < size.y(); ++y) {
                const size_t nbZones = worldIndexator->getRegion(Int3(x, y, z))->zones.size();
                if (nbZones == 0) continue;
                regions.push_back(Work{Int3(x, y, z), nbZones * std::max(nbCasters, 1.)});
                total += regions.back().cost;
            }
        }
    if (total <= BUDGET) {
        expectSameFile(
            demo, [] { worldIndexator->computeShadowsForAllRegions(); },
            [] { shadowOracle::computeShadowsForAllRegions(*worldIndexator); }, "demo");
        return;
    }
    std::sort(regions.begin(), regions.end(), [](const Work& a, const Work& b) { return a.cost > b.cost; });
    std::vector<Float3> chosen;
    double left = BUDGET;
    for (const Work& w : regions)
        if (w.cost <= left) {
            chosen.push_back(regionCenter(w.index));
            left -= w.cost;
        }
    if (chosen.empty()) chosen.push_back(regionCenter(regions.back().index));  // the smallest, over budget
    expectSameFile(
        demo,
        [&] {
            for (const Float3& p : chosen) worldIndexator->computeShadowsForRegion(p);
        },
        [&] {
            for (const Float3& p : chosen) shadowOracle::computeShadowsForRegion(*worldIndexator, p);
        },
        "demo, " + std::to_string(chosen.size()) + " regions");
}
