// Region geometry: building one region's vertex batch, and a frame drawing many built regions.
#include "BenchSupport.h"
#include "CubeZone.h"
#include "Editor3D.h"
#include "IndexedWorld.h"
#include "Region.h"
#include "RegionDrawing.h"
#include "Scene3D.h"
#include "VBO.h"
#include "World.h"
#include "WorldIndexator.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace {

// A block of 10 x 10 x 10 cubes in the region at the origin, each with two shadow triangles on
// its top face, as the shadow computation leaves a zone under another.
Region& regionOf1000Zones() {
    IndexedWorld* world = benchWorld();
    world->resetRegions();
    for (int i = 0; i < 1000; ++i)
        world->addCubeZone(Float3((i % 10) * 10.f + 5.f, (i / 10 % 10) * 10.f + 5.f, (i / 100) * 10.f + 5.f),
                           Float3(10.f, 10.f, 10.f), 0);
    Region* region = worldIndexator->regionAt(Float3(5.f, 5.f, 5.f));
    for (CubeZone& zone : region->zones)
        zone.shadowTriangles[3] = {Float3(-5.f, 5.f, -5.f), Float3(5.f, 5.f, 5.f),  Float3(5.f, 5.f, -5.f),
                                   Float3(-5.f, 5.f, -5.f), Float3(-5.f, 5.f, 5.f), Float3(5.f, 5.f, 5.f)};
    return *region;
}

void BM_BuildRegionOf1000Zones(benchmark::State& state) {
    QuietStdout quiet;
    Region& region = regionOf1000Zones();
    scene3D->begin3D();
    applyRegionDrawingState();
    for (auto _ : state) {
        region.discardBatch();
        drawRegion(region);
        glFinish();
    }
}
BENCHMARK(BM_BuildRegionOf1000Zones)->Unit(benchmark::kMillisecond);

// The editor's response to one edit: a one-cube aggregate on top of the 1,000-zone block through
// the editor, then the next frame's region pass, which rebuilds the region's batch. The cube is
// taken away again between iterations, outside the timing.
void BM_EditOneAggregateThenDraw(benchmark::State& state) {
    QuietStdout quiet;
    World* world = benchGameWorld();
    Region& region = regionOf1000Zones();
    worldIndexator->viewDistance = 0.f;  // the camera's region alone, the edited one
    scene3D->camera.position() = Float3(50.f, 150.f, 50.f);
    scene3D->begin3D();
    applyRegionDrawingState();
    worldIndexator->drawRegions(false);
    for (auto _ : state) {
        if (!world->editor.addCubeAggregate(Int3(4, 10, 4), Int3(5, 11, 5), 0)) state.SkipWithError("no room");
        scene3D->begin3D();
        worldIndexator->drawRegions(false);
        glFinish();
        state.PauseTiming();
        worldIndexator->removeAtPoint(Float3(45.f, 105.f, 45.f));
        worldIndexator->drawRegions(false);
        glFinish();
        state.ResumeTiming();
    }
    state.counters["zones"] = static_cast<double>(region.zones.size());
}
BENCHMARK(BM_EditOneAggregateThenDraw)->Unit(benchmark::kMillisecond);

// 100 regions (a 10 x 10 square of them, one high) of 100 cubes each: a floor of cubes with a
// row of pillars, all built once; then each frame draws them from the centre.
void BM_Draw100BuiltRegions(benchmark::State& state) {
    QuietStdout quiet;
    IndexedWorld* world = benchWorld();
    world->resetRegions();
    for (int rx = -5; rx < 5; ++rx)
        for (int rz = -5; rz < 5; ++rz)
            for (int i = 0; i < 100; ++i) {
                const float x = rx * 320.f + (i % 10) * 32.f + 5.f, z = rz * 320.f + (i / 10) * 32.f + 5.f;
                world->addCubeZone(Float3(x, 5.f, z), Float3(10.f, 10.f + (i % 7) * 10.f, 10.f), 0);
            }
    worldIndexator->viewDistance = 1600.f;
    scene3D->farPlane = 3200.f;
    scene3D->camera.position() = Float3(0.f, 100.f, 0.f);
    scene3D->camera.setRotation(Float3(-20.f, 45.f, 0.f));
    scene3D->begin3D();
    worldIndexator->drawRegions(false);
    int regions = 0;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) {
        const VBOBatch* batch = worldIndexator->tableRegions[i]->batch;
        regions += batch && batch->nbVertices > 0;
    }
    state.counters["regions"] = regions;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene3D->begin3D();
        worldIndexator->drawRegions(false);
        glFinish();
    }
}
BENCHMARK(BM_Draw100BuiltRegions)->Unit(benchmark::kMillisecond);

}  // namespace
