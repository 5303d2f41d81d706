// The script functions with whatever arguments a script may pass: each input is a Lua snippet run
// against the registered functions in a small world (two cube types, zones, one custom object),
// followed by one world update and the script's lua_loop, as in a frame. Arguments the functions
// cannot use must end in the fatal report, never in a crash. The snippet runs with an instruction
// and a memory budget, so loops and huge strings end as ordinary script errors.
#include "Animated3DModel.h"
#include "Camera.h"
#include "CustomObject.h"
#include "FatalReportCatcher.h"
#include "FuzzGame.h"
#include "GLTestContext.h"
#include "Player.h"
#include "Scene3D.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "SoundManager.h"
#include "Sound_Abstract.h"
#include "World.h"

#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>

#include <cstdlib>

namespace {

const size_t SCRIPT_MEMORY_BUDGET = 32u << 20;  // bytes
const int SCRIPT_INSTRUCTION_BUDGET = 200000;

struct MemoryBudget {
    lua_Alloc inner;
    void* innerData;
    size_t used;
};

void* budgetedAlloc(void* data, void* block, size_t oldSize, size_t newSize) {
    MemoryBudget* budget = static_cast<MemoryBudget*>(data);
    if (block == nullptr) oldSize = 0;
    // Lua takes a failed growth as a memory error; shrinking must not fail.
    if (newSize > oldSize && budget->used - oldSize + newSize > SCRIPT_MEMORY_BUDGET) return nullptr;
    void* result = budget->inner(budget->innerData, block, oldSize, newSize);
    if (result != nullptr || newSize == 0) budget->used = budget->used - oldSize + newSize;
    return result;
}

void instructionBudgetSpent(lua_State* lua, lua_Debug*) { luaL_error(lua, "instruction budget spent"); }

// What a snippet may change and the next one must not see.
struct WorldState {
    Float3 playerPosition;
    float speeds[3];
    float cameraDistance;
    int32_t movementType;
    float rotX, rotY;
    float viewDistance;
};

WorldState saveState(World& world) {
    const Player& p = *world.player;
    return {p.model->position,      {p.speedForward, p.speedVertical, p.speedSide},
            p.cameraDistance,       p.mvtType,
            scene3D->camera.rotX(), scene3D->camera.rotY(),
            world.viewDistance};
}

void restoreState(World& world, const WorldState& s) {
    Player& p = *world.player;
    p.model->position = s.playerPosition;
    p.speedForward = s.speeds[0];
    p.speedVertical = s.speeds[1];
    p.speedSide = s.speeds[2];
    p.cameraDistance = s.cameraDistance;
    p.mvtType = s.movementType;
    scene3D->camera.setRotX(s.rotX);
    scene3D->camera.setRotY(s.rotY);
    world.viewDistance = s.viewDistance;
    world.editorMode = false;
    world.isFullScreenSpriteShown = false;
    globalVars.clear();
    quitRequested = false;
    pendingLoadFile.clear();
    pendingSaveFile.clear();
    waterEnable = true;
    fogColor = WHITE;
    isFullScreenSpriteDrawn = false;
    // A sound still playing would be heard by the next snippet for as long as real time lets it,
    // and the walk sound's "still playing" test would then take another path.
    for (const auto& entry : testSoundManager()->sounds) {
        entry.second->setLooping(false);
        entry.second->stop();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = fuzzWorld();
    static const WorldState initial = saveState(world);
    currentWorld = &world;

    ScriptHost* host = nullptr;
    MemoryBudget budget = {nullptr, nullptr, 0};
    catchFatalReport([&] {
        host = new ScriptHost(testSoundManager(), world.font);
        currentScript = host;  // as the engine's first frame leaves it
        budget.inner = lua_getallocf(host->lua, &budget.innerData);
        budget.used = static_cast<size_t>(lua_gc(host->lua, LUA_GCCOUNT, 0)) * 1024 +
                      static_cast<size_t>(lua_gc(host->lua, LUA_GCCOUNTB, 0));
        lua_setallocf(host->lua, budgetedAlloc, &budget);
        lua_sethook(host->lua, instructionBudgetSpent, LUA_MASKCOUNT, SCRIPT_INSTRUCTION_BUDGET);
        if (luaL_loadbuffer(host->lua, reinterpret_cast<const char*>(data), size, "fuzzed") != 0 ||
            lua_pcall(host->lua, 0, 0, 0) != 0)
            return;  // a script error of the snippet itself: the engine would report it
        world.manage(host);
        host->callScriptFunction("lua_loop");
    });
    catchFatalReport([&] {
        if (!host) return;
        beginObjectFrame();
        unloadUnusedObjectTypes();
    });
    delete host;
    currentScript = nullptr;
    // Objects a snippet moved go back where the world file has them.
    catchFatalReport([&] { world.indexedWorld.loadWorld(); });
    restoreState(world, initial);
    currentObject = nullptr;
    return 0;
}
