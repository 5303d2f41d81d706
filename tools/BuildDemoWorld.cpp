// Builds the demo's world with the engine's own editor operations: the height-map landscape, a
// tower in the sea reached by a bridge, stairs, custom objects, then the static shadows, and saves
// it as world.dat. Needs an X display (the engine's pictures are GL textures).
// Usage: cubist_build_demo_world <game folder>   (world.dat there holds the cube types)
#include "CubeZone.h"
#include "DeviceManager.h"
#include "Editor3D.h"
#include "Editor3DWorldGeneration.h"
#include "IndexedWorld.h"
#include "Region.h"
#include "WorldIndexator.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The demo's cube types, in world.dat's order.
enum { GRASS, DIRT, ROCK, BRICK, WOOD, SAND };
enum { COIN, PLATFORM, SWITCH, DOOR };

// World units above the highest collidable cube at (x, z), scanning down from the sky.
float surfaceAt(float x, float z) {
    for (float y = 400.f; y > -60.f; y -= 1.f)
        if (worldIndexator->isPointInside(Float3(x, y, z))) return y + 1.f;
    return -30.f;
}

void box(Editor3D& editor, Int3 a, Int3 b, int type) {
    if (!editor.addCubeAggregate(a, b, type)) std::fprintf(stderr, "a box did not fit its regions\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: cubist_build_demo_world <game folder>\n");
        return 1;
    }
    createDeviceManager(argv[0], "", 800, 600, false);
    IndexedWorld* world = new IndexedWorld(nullptr, nullptr);
    Editor3D editor(nullptr, world);
    world->resetRegions();

    // The island: grass over dirt, built from three cubes below the ground line.
    if (!generateHeightmapWorld(editor, Int3(0, -3, 0), editor.regionSizeInCubes(), DIRT, GRASS)) return 1;

    // A rock tower standing in the sea east of the island, with a brick top and a door gap, and
    // a wooden bridge from the shore.
    box(editor, Int3(96, -4, -4), Int3(97, 8, -1), ROCK);  // west wall, around the door
    box(editor, Int3(96, -4, 1), Int3(97, 8, 4), ROCK);
    box(editor, Int3(96, -4, -1), Int3(97, 1, 1), ROCK);
    box(editor, Int3(96, 4, -1), Int3(97, 8, 1), ROCK);
    box(editor, Int3(103, -4, -4), Int3(104, 8, 4), ROCK);  // east, north and south walls
    box(editor, Int3(97, -4, -4), Int3(103, 8, -3), ROCK);
    box(editor, Int3(97, -4, 3), Int3(103, 8, 4), ROCK);
    box(editor, Int3(97, -4, -3), Int3(103, 1, 3), ROCK);  // the floor inside, at the bridge's height
    box(editor, Int3(95, 8, -5), Int3(105, 9, 5), BRICK);
    for (int step = 0; step < 8; ++step)
        box(editor, Int3(104, -3 + step, -4 + step), Int3(106, -2 + step, -3 + step), WOOD);
    box(editor, Int3(60, 0, -1), Int3(96, 1, 2), WOOD);
    for (int post = 62; post < 96; post += 6) box(editor, Int3(post, -4, -2), Int3(post + 1, 0, -1), WOOD);
    // A sandy stair of blocks up a hill in the west.
    for (int step = 0; step < 6; ++step)
        box(editor, Int3(-40 + step * 2, 0, 20), Int3(-38 + step * 2, 3 + step, 24), SAND);

    // Coins across the island and on the tower; a platform over the water north of the bridge;
    // a switch on the bridge opens the door of the tower.
    const float coins[][2] = {{40, 60},  {150, 100}, {-200, 60}, {-120, -180}, {250, -150}, {-300, -40},
                              {80, 280}, {-60, 320}, {330, 200}, {-250, 250},  {500, 60},   {200, -320}};
    for (const auto& c : coins) world->addCustomObject(Float3(c[0], surfaceAt(c[0], c[1]) + 2.f, c[1]), COIN);
    world->addCustomObject(Float3(1000.f, 12.f, 0.f), COIN);  // inside the tower, behind the door
    world->addCustomObject(Float3(820.f, 10.f, 120.f), PLATFORM);
    world->addCustomObject(Float3(900.f, 10.f, 10.f), SWITCH);
    world->addCustomObject(Float3(965.f, 10.f, 0.f), DOOR);

    worldIndexator->computeShadowsForAllRegions();
    world->saveWorld();
    int64_t zones = 0;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) zones += worldIndexator->tableRegions[i]->zones.size();
    std::printf("Demo world: %lld zones\n", static_cast<long long>(zones));
    delete world;
    destroyDeviceManager();
    return 0;
}
