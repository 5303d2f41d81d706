// The demo's start-up, and one frame of the demo's world along a fixed flight over the island: the engine's 3D pass
// (sky, player, fog, regions, water) against the plain drawing with everything blended, and against a minimal
// loop of our own that draws the same region buffers with the same GL state and nothing else. Times are the whole
// process's CPU, so that Mesa's rendering threads count.
#include <GL/glew.h>  // before any other GL header

#include "BenchSupport.h"
#include "Animated3DModel.h"
#include "IndexedWorld.h"
#include "Player.h"
#include "Region.h"
#include "RegionDrawing.h"
#include "Scene3D.h"
#include "TestGame.h"
#include "VBO.h"
#include "World.h"
#include "WorldIndexator.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const DEMO = CUBIST_SOURCE_DIR "/games/demo";
const int NB_PATH_FRAMES = 600;

// The demo's world without its custom objects (they belong to the demo's script), seen as far as
// the demo starts seeing.
class DemoWorld {
public:
    explicit DemoWorld(benchmark::State& state) : world(benchGameWorld()) {
        if (!demo.isLoaded) state.SkipWithError("the demo's world.dat does not load");
        for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) worldIndexator->tableRegions[i]->objects.clear();
        world->viewDistance = 1500.f;
        world->player->cameraDistance = 30.f;
    }

    // Frame i of a slow circle at the height of the hills, the camera following the player.
    void placePlayer(int64_t i) {
        const float angle = static_cast<float>(i % NB_PATH_FRAMES) * (6.2831853f / NB_PATH_FRAMES);
        world->player->model->position = Float3(250.f * std::cos(angle), 60.f, 250.f * std::sin(angle));
        scene3D->camera.setRotation(Float3(-15.f, -angle * 57.29578f, 0.f));
    }

    DemoWorldInBench demo;
    World* world;
};

// The engine's frame, with the region drawing switched as asked; the batches are made again for it.
void runDemoFrames(benchmark::State& state, bool plain) {
    QuietStdout quiet;
    DemoWorld demo(state);
    plainRegionDrawing = plain;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) worldIndexator->tableRegions[i]->discardBatch();
    int64_t frame = 0, vertices = 0;
    for (auto _ : state) {
        demo.placePlayer(frame++);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo.world->placeWorldCamera();
        demo.world->draw();
        glFinish();
        vertices += nbVerticesSent;
    }
    state.counters["vertices"] = benchmark::Counter(static_cast<double>(vertices) / std::max<int64_t>(frame, 1));
    plainRegionDrawing = false;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) worldIndexator->tableRegions[i]->discardBatch();
}

void BM_DemoFrame(benchmark::State& state) { runDemoFrames(state, false); }
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(3.0);

void BM_DemoFramePlain(benchmark::State& state) { runDemoFrames(state, true); }
BENCHMARK(BM_DemoFramePlain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(3.0);

// The regions the engine would draw from the same camera, once built by it; then only their
// buffers, as plainly as GL allows.
void BM_DemoFrameMinimal(benchmark::State& state) {
    QuietStdout quiet;
    DemoWorld demo(state);
    worldIndexator->viewDistance = demo.world->viewDistance;
    // Builds every region near the path; the camera's neighbourhood moves slowly along it.
    for (int64_t frame = 0; frame < NB_PATH_FRAMES; frame += 10) {
        demo.placePlayer(frame);
        demo.world->placeWorldCamera();
        worldIndexator->drawRegions(false);
        glFinish();
    }
    int64_t frame = 0;
    for (auto _ : state) {
        demo.placePlayer(frame++);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo.world->placeWorldCamera();
        scene3D->setFog(demo.world->worldFogColor, demo.world->viewDistance - 400.f);
        applyRegionDrawingState();
        glLoadMatrixf(scene3D->modelview);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The regions the engine sends: those near the camera, less those out of view.
        const ViewVolume view = ViewVolume::current();
        const Int3 c = worldIndexator->regionIndexOf(scene3D->camera.position());
        worldIndexator->forNeighbourhood(c, [&view](const Int3& index) {
            const VBOBatch* batch = worldIndexator->getRegion(index)->batch;
            if (!batch || batch->nbVertices == 0 || view.excludes(batch->boundsMin, batch->boundsMax)) return;
            for (const VBO* vbo : batch->vbos) {
                glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->vertexBufferId);
                glVertexPointer(3, GL_FLOAT, 0, nullptr);
                glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->texCoordBufferId);
                glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
                glBindTexture(GL_TEXTURE_2D, vbo->textureId);
                glDrawArrays(vbo->isQuads ? GL_QUADS : GL_TRIANGLES, 0, vbo->nbVertices);
            }
        });
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_FOG);
        glFinish();
    }
}
BENCHMARK(BM_DemoFrameMinimal)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(3.0);

}  // namespace

namespace {

// From the engine's start in a copy of the demo folder to the end of its first frame, the demo's
// own script told to say so and quit there.
void BM_DemoStartUp(benchmark::State& state) {
    namespace fs = std::filesystem;
    char folder[] = "/tmp/cubist-bench-startup-XXXXXX";
    if (!mkdtemp(folder)) state.SkipWithError("no temporary folder");
    fs::copy(DEMO, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(std::string(folder) + "/world.lua", std::ios::app)
        << "\nlocal demoLoop = lua_loop\nfunction lua_loop()\n  demoLoop()\n  print(\"first frame\")\n"
           "  quitGame()\nend\n";
    for (auto _ : state) {
        int output[2];
        if (pipe(output) != 0) state.SkipWithError("no pipe");
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            dup2(output[1], 1);
            close(output[0]);
            if (chdir(folder) == 0) execl(CUBIST_ENGINE, CUBIST_ENGINE, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        std::string console;
        char bytes[4096];
        for (ssize_t n;
             console.find("first frame") == std::string::npos && (n = read(output[0], bytes, sizeof bytes)) > 0;)
            console.append(bytes, static_cast<size_t>(n));
        const auto firstFrame = std::chrono::steady_clock::now();
        while (read(output[0], bytes, sizeof bytes) > 0) {
        }
        close(output[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (console.find("first frame") == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the demo did not reach its first frame");
        state.SetIterationTime(std::chrono::duration<double>(firstFrame - start).count());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_DemoStartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
