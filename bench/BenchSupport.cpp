/*
 * Builds one shared World lazily in a temporary folder that becomes the working directory, and
 * lends that world the demo's world file for a while. The first call to benchGameWorld makes the
 * folder, the device manager, the game files and the World. Later calls only switch back into that
 * folder. DemoWorldInBench keeps the folder's own world.dat and loads the demo's in its place. Its
 * destructor writes the kept bytes back and reloads them.
 */
#include "BenchSupport.h"
#include "DeviceManager.h"
#include "IndexedWorld.h"
#include "SoundManager.h"
#include "TestGame.h"
#include "World.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>

// Other benchmarks work in folders of their own: every call comes back to the world's.
World* benchGameWorld() {
    static World* world = nullptr;
    // mkdtemp rewrites the XXXXXX in place, so this static array keeps the real folder name for
    // the chdir on later calls.
    static char folder[] = "/tmp/cubist-bench-world-XXXXXX";
    if (world) {
        if (chdir(folder) != 0) std::abort();
        return world;
    }
    if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
    platform::keepFreedMemory();  // as the engine's main does
    if (!deviceManager) createDeviceManager("cubist-bench", "", 800, 600, false);
    writeGameFolder(".", worldFileBytes({"stone.png"}));
    writeCubeTexture(".", "stone.png", 150, 150, 150);
    QuietStdout quiet;
    world = new World(nullptr, new SoundManager("cubist-bench"));
    return world;
}

IndexedWorld* benchWorld() { return &benchGameWorld()->indexedWorld; }

DemoWorldInBench::DemoWorldInBench() {
    IndexedWorld* world = benchWorld();
    // The folder's own world file is kept before it is overwritten, so the destructor can put it
    // back.
    own = readFileBytes("world.dat");
    const std::string demo = CUBIST_SOURCE_DIR "/games/demo";
    namespace fs = std::filesystem;
    for (const char* sub : {"cube_textures", "cube_shadowed_textures"})
        fs::copy(demo + "/" + sub, sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    writeFileBytes("world.dat", readFileBytes(demo + "/world.dat"));
    isLoaded = world->loadWorld();
}

DemoWorldInBench::~DemoWorldInBench() {
    writeFileBytes("world.dat", own);
    // The reload makes the indexed world match the restored file again; its result is not checked.
    benchWorld()->loadWorld();
}
