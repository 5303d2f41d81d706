// The editor's static shadows for every region (F2 + H), on a generated world of a few thousand
// zones and on the demo's landscape, each beside the plain computation the engine's must match.
#include "BenchSupport.h"
#include "CubeZone.h"
#include "IndexedWorld.h"
#include "Region.h"
#include "ShadowOracle.h"
#include "TestGame.h"
#include "WorldIndexator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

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

// Counts what the computation made, so that both versions show the same figures.
void countShadows(benchmark::State& state) {
    int64_t nbZones = 0, nbShadowPoints = 0;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i)
        for (const CubeZone& zone : worldIndexator->tableRegions[i]->zones) {
            ++nbZones;
            for (const std::vector<Float3>& triangles : zone.shadowTriangles) nbShadowPoints += triangles.size();
        }
    state.counters["zones"] = static_cast<double>(nbZones);
    state.counters["shadowPoints"] = static_cast<double>(nbShadowPoints);
}

void generatedWorld(benchmark::State& state, const std::function<void()>& compute) {
    QuietStdout quiet;
    fillShadowWorld();
    if (worldIndexator->tableRegionSize != Int3(4, 2, 4)) state.SkipWithError("the world is not 4 x 2 x 4 regions");
    for (auto _ : state) compute();
    countShadows(state);
}

void demoWorld(benchmark::State& state, const std::function<void()>& compute) {
    QuietStdout quiet;
    DemoWorldInBench demo;
    if (!demo.isLoaded) state.SkipWithError("the demo's world.dat does not load");
    for (auto _ : state) compute();
    countShadows(state);
}

void computeAll() { worldIndexator->computeShadowsForAllRegions(); }
void computeAllFaithfully() { shadowOracle::computeShadowsForAllRegions(*worldIndexator); }

void BM_ShadowsForAllRegions(benchmark::State& state) { generatedWorld(state, computeAll); }
void BM_ShadowsForAllRegionsFaithful(benchmark::State& state) { generatedWorld(state, computeAllFaithfully); }
void BM_DemoShadowsForAllRegions(benchmark::State& state) { demoWorld(state, computeAll); }
void BM_DemoShadowsForAllRegionsFaithful(benchmark::State& state) { demoWorld(state, computeAllFaithfully); }
BENCHMARK(BM_ShadowsForAllRegions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowsForAllRegionsFaithful)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DemoShadowsForAllRegions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoShadowsForAllRegionsFaithful)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
