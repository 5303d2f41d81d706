// The script side: one script function call, and a frame that manages and draws 1,000 custom
// objects through their script functions.
#include "BenchSupport.h"
#include "IndexedWorld.h"
#include "Scene3D.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "World.h"
#include "WorldIndexator.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

// This must match the loop bound inside lua_loop below (1000 getGlobalVar calls), since items
// processed counts those calls.
const int CALLS_PER_LOOP = 1000;

// The host is made once per process, so the world passed after the first call is ignored.
// world.lua is written into the current working directory, which benchGameWorld has just set to
// the world's folder.
ScriptHost* benchScript(World* world) {
    static ScriptHost* host = nullptr;
    if (host) return host;
    // lua_getNbObjects returns 1, so the script has one object type, 0. Its manage and draw
    // functions each make one call per object.
    std::ofstream("world.lua") << "function lua_onInitGame() end\n"
                                  "function lua_onUninitGame() end\n"
                                  "function lua_getNbObjects() return 1 end\n"
                                  "function lua_loop() for i = 1, 1000 do getGlobalVar('x') end end\n"
                                  "function lua_load_0() end\n"
                                  "function lua_unload_0() end\n"
                                  "function lua_manage_0() local x, y, z = getCurrentObjectPosition() end\n"
                                  "function lua_draw_0() move3DPosition(0, 1, 0) end\n";
    QuietStdout quiet;
    // currentWorld is set before the host is built, and the host takes the world's font.
    currentWorld = world;
    host = new ScriptHost(nullptr, world->font);
    return host;
}

void BM_ScriptFunctionCall(benchmark::State& state) {
    ScriptHost* host = benchScript(benchGameWorld());
    for (auto _ : state) host->callScriptFunction("lua_loop");
    // For example, 50 iterations give 50,000 items.
    state.SetItemsProcessed(state.iterations() * CALLS_PER_LOOP);
}
BENCHMARK(BM_ScriptFunctionCall)->Unit(benchmark::kMicrosecond);

// 1,000 objects of one type spread over the regions around the camera, all managed and drawn.
void BM_FrameWith1000Objects(benchmark::State& state) {
    World* world = benchGameWorld();
    ScriptHost* host = benchScript(world);
    QuietStdout quiet;
    // Earlier benchmarks leave their own zones and objects behind, so the regions are emptied
    // first.
    world->indexedWorld.resetRegions();
    for (int i = 0; i < 1000; ++i)
        world->indexedWorld.addCustomObject(Float3((i % 30) * 20.f - 300.f, 5.f, (i / 30) * 20.f - 330.f), 0);
    world->viewDistance = 700.f;
    worldIndexator->viewDistance = 700.f;
    scene3D->camera.position() = Float3(0.f, 50.f, 0.f);
    for (auto _ : state) {
        // Each iteration manages every object through the script first, then draws the regions
        // around the camera.
        world->manage(host);
        scene3D->begin3D();
        worldIndexator->drawRegions(false);
    }
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
