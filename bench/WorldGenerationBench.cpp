// The editor's F2 + G: a 15 x 15-square landscape from a 256 x 256 height map, into an empty
// world each run. Run under a virtual X server (the picture is stretched through GL).
#include "BenchSupport.h"
#include "CubeZone.h"
#include "Editor3D.h"
#include "Editor3DWorldGeneration.h"
#include "IndexedWorld.h"
#include "Region.h"
#include "TestPictures.h"
#include "World.h"
#include "WorldIndexator.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Rolling hills over the whole brightness range, as a drawn height map has.
std::vector<unsigned char> hills() {
    std::vector<unsigned char> pixels(256 * 256 * 3);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double h = 0.5 + 0.35 * std::sin(x / 23.0) * std::cos(y / 31.0) + 0.15 * std::sin((x + y) / 9.0);
            for (int c = 0; c < 3; ++c) pixels[(y * 256 + x) * 3 + c] = static_cast<unsigned char>(h * 255.0);
        }
    return pixels;
}

// A folder of its own holding "world_heightmap.png"; the other benchmarks' working folders are
// left alone.
const std::string& heightmapFolder() {
    static std::string folder;
    if (folder.empty()) {
        char name[] = "/tmp/cubist-bench-heightmap-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        folder = name;
        writePng(folder + "/world_heightmap.png", 256, 256, false, hills());
    }
    return folder;
}

void BM_HeightmapWorld256(benchmark::State& state) {
    World* world = benchGameWorld();
    char previous[PATH_MAX];
    if (!getcwd(previous, sizeof previous) || chdir(heightmapFolder().c_str()) != 0) std::abort();
    QuietStdout quiet;
    // One cube type serves as body and top: the zones are the same, and the shared world keeps
    // the single type the other benchmarks expect.
    const int type = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world->indexedWorld.resetRegions();
        std::srand(1);  // the same landscape every run
        state.ResumeTiming();
        generateHeightmapWorld(world->editor, Int3(0, 0, 0), world->editor.regionSizeInCubes(), type, type);
    }
    int64_t nbZones = 0;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) nbZones += worldIndexator->tableRegions[i]->zones.size();
    state.counters["zones"] = static_cast<double>(nbZones);
    world->indexedWorld.resetRegions();
    if (chdir(previous) != 0) std::abort();
}
BENCHMARK(BM_HeightmapWorld256)->Unit(benchmark::kMillisecond);

}  // namespace
