// The editor's undo of F2 + Delete on the demo's world: recording the step (the whole world's
// zones and objects kept aside), undoing it, and the memory the step holds.
#include "BenchSupport.h"
#include "EditorHistory.h"
#include "IndexedWorld.h"
#include "Region.h"
#include "WorldIndexator.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

int64_t nbZones() {
    int64_t n = 0;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) n += worldIndexator->tableRegions[i]->zones.size();
    return n;
}

void clearAll(EditorHistory& history) {
    history.begin("F2 + Delete", 0);
    history.touchAllRegions();
    benchWorld()->resetRegions();
    history.end(0);
}

// isUndoTimed false: the command with its recording is timed; true: its undo.
void demoClearAndUndo(benchmark::State& state, bool isUndoTimed) {
    QuietStdout quiet;
    DemoWorldInBench demo;
    if (!demo.isLoaded) state.SkipWithError("the demo's world.dat does not load");
    const int64_t zones = nbZones();
    EditorHistory history;
    int currentCubeType = 0;
    size_t stepBytes = 0;
    for (auto _ : state) {
        if (isUndoTimed) state.PauseTiming();
        clearAll(history);
        stepBytes = history.bytes();
        if (isUndoTimed) state.ResumeTiming();
        if (!isUndoTimed) state.PauseTiming();
        history.undo(currentCubeType);
        history.clear();
        if (!isUndoTimed) state.ResumeTiming();
    }
    if (nbZones() != zones) state.SkipWithError("the undo did not bring every zone back");
    state.counters["zones"] = static_cast<double>(zones);
    state.counters["stepMB"] = static_cast<double>(stepBytes) / (1 << 20);
}

void BM_DemoClearAllRecorded(benchmark::State& state) { demoClearAndUndo(state, false); }
void BM_DemoUndoClearAll(benchmark::State& state) { demoClearAndUndo(state, true); }

}  // namespace

BENCHMARK(BM_DemoClearAllRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoUndoClearAll)->Unit(benchmark::kMillisecond);
