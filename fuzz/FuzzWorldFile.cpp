// The world file reader on all three of its roads: the editor's reload and merge (a reason back
// and the world untouched when the file cannot be used) and the start-up load (the fatal report).
// A file is either usable or not, whichever road reads it, and a usable one saves and reloads.
#include "FatalReportCatcher.h"
#include "FuzzGame.h"
#include "IndexedWorld.h"
#include "World.h"
#include "WorldIndexator.h"

// The state a failed reload or merge must leave as it was: the reset world of every run.
static bool isResetWorld(IndexedWorld& world) {
    return world.getNbCubeType() == 0 && worldIndexator->minIndex == Int3(-1, -1, -1) &&
           worldIndexator->tableRegionSize == Int3(2, 2, 2);
}

static void resetWorld(IndexedWorld& world) {
    world.resetRegions();
    world.clearCubeTypes();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IndexedWorld& world = fuzzWorld().indexedWorld;
    writeFuzzFile("fuzzed.dat", data, size);
    worldFileName = secondWorldFileName = "fuzzed.dat";
    resetWorld(world);

    std::string why;
    const bool reloaded = world.loadWorld(&why);
    if (!reloaded && !isResetWorld(world)) fuzzFinding("a failed reload changed the world: " + why);
    // The round trip only for tables of a usual size: a few hundred bytes can place a region so
    // far out that the table spans a million regions, and writing all of them is only slow.
    if (reloaded && worldIndexator->nbRegions() <= 65536) {
        worldFileName = "resaved.dat";
        world.saveWorld();
        resetWorld(world);
        if (!world.loadWorld(&why)) fuzzFinding("a saved world does not load again: " + why);
        worldFileName = "fuzzed.dat";
    }
    resetWorld(world);

    const bool merged = world.importWorldFile(&why);
    if (merged != reloaded) fuzzFinding("reload and merge disagree about the file");
    if (!merged && !isResetWorld(world)) fuzzFinding("a failed merge changed the world: " + why);
    resetWorld(world);

    const bool fatal = catchFatalReport([&] { world.loadWorld(); }).has_value();
    if (fatal == reloaded) fuzzFinding("the start-up load and the editor's reload disagree about the file");
    resetWorld(world);
    return 0;
}
