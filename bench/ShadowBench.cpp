// The editor's static shadows for every region, on a generated world of a few thousand zones.
#include "BenchSupport.h"
#include "CubeZone.h"
#include "IndexedWorld.h"
#include "Region.h"
#include "WorldIndexator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

const int NB_COLUMN_ZONES = 180;  // above the ground slab of each region column

// A 4 x 2 x 4 region table from a fixed seed: a ground slab 10 units thick under each of the
// 16 region columns, and above it towers of 10-unit cubes and slabs floating at random heights.
void fillShadowWorld() {
    IndexedWorld* world = benchWorld();
    world->resetRegions();
    std::mt19937 random(20240611);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    for (int rx = -2; rx < 2; ++rx)
        for (int rz = -2; rz < 2; ++rz) {
            const float x0 = rx * REGION_SIZE, z0 = rz * REGION_SIZE;
            world->addCubeZone(Float3(x0 + 160.f, -5.f, z0 + 160.f), Float3(320.f, 10.f, 320.f), 0);
            for (int i = 0; i < NB_COLUMN_ZONES; ++i) {
                if (i % 3 != 0) {
                    const int height = 1 + pick(8);
                    const float x = x0 + pick(32) * 10.f + 5.f, z = z0 + pick(32) * 10.f + 5.f;
                    world->addCubeZone(Float3(x, height * 5.f, z), Float3(10.f, height * 10.f, 10.f), 0);
                } else {
                    const int w = 1 + pick(6), d = 1 + pick(6);
                    const float x = x0 + pick(33 - w) * 10.f + w * 5.f, z = z0 + pick(33 - d) * 10.f + d * 5.f;
                    world->addCubeZone(Float3(x, (3 + pick(25)) * 10.f + 5.f, z), Float3(w * 10.f, 10.f, d * 10.f), 0);
                }
            }
        }
}

void BM_ShadowsForAllRegions(benchmark::State& state) {
    QuietStdout quiet;
    fillShadowWorld();
    if (worldIndexator->tableRegionSize != Int3(4, 2, 4)) state.SkipWithError("the world is not 4 x 2 x 4 regions");
    for (auto _ : state) worldIndexator->computeShadowsForAllRegions();

    int64_t nbZones = 0, nbShadowPoints = 0;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i)
        for (const CubeZone& zone : worldIndexator->tableRegions[i]->zones) {
            ++nbZones;
            for (const std::vector<Float3>& triangles : zone.shadowTriangles) nbShadowPoints += triangles.size();
        }
    state.counters["zones"] = static_cast<double>(nbZones);
    state.counters["shadowPoints"] = static_cast<double>(nbShadowPoints);
}
BENCHMARK(BM_ShadowsForAllRegions)->Unit(benchmark::kMillisecond);

}  // namespace
