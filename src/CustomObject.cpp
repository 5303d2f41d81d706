#include "CustomObject.h"
#include "Animated3DModel.h"
#include "ErrorReport.h"
#include "Player.h"
#include "Scene3D.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "World.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

std::vector<int32_t> customObjectIsUsed;
CustomObject* currentObject = nullptr;
float distanceToPlayer = 0.f;

static std::string objectFunction(const char* base, int32_t id) { return std::string(base) + "_" + std::to_string(id); }

// Type numbers below 0 can only come from world files written by other tools: such objects are
// kept and saved but never reach the script.
static bool isScriptType(int32_t id) {
    if (id >= 0) return true;
    static std::set<int32_t> reported;
    if (reported.insert(id).second)
        std::printf("Custom objects of type %d are ignored: type numbers start at 0\n", static_cast<int>(id));
    return false;
}

// The table of types is indexed by type number, and a world file may name any number, so the
// table grows only for a type the script knows (its load function exists; otherwise the call
// below ends in the script's report) and only up to a bound. It grows before the load function
// runs and never shrinks: a load function may draw the world, and the nested draw finds the
// type's entry in place (still not loaded, so it loads the type again, as calls nest).
const int32_t MAX_OBJECT_TYPE = 1 << 20;

static void growTypeTable(int32_t id) {
    if (id < static_cast<int32_t>(customObjectIsUsed.size())) return;
    const std::string load = objectFunction("lua_load", id);
    // Calling the missing function is deliberate: the script's own report names it.
    if (!currentScript->hasFunction(load.c_str())) currentScript->callScriptFunction(load.c_str());
    if (id > MAX_OBJECT_TYPE)
        FATAL_ERROR("Custom objects of type " + std::to_string(id) + ": type numbers above " +
                    std::to_string(MAX_OBJECT_TYPE) + " are not supported");
    customObjectIsUsed.resize(static_cast<size_t>(id) + 1, OBJECT_NOT_LOADED);
    // Holds by construction: the engine has always checked a new entry this way.
    ASSERT(customObjectIsUsed[id] == 0);
}

static void loadTypeIfNeeded(int32_t id) {
    if (customObjectIsUsed[id] != OBJECT_NOT_LOADED) return;
    currentScript->callScriptFunction(objectFunction("lua_load", id).c_str());
    customObjectIsUsed[id] = OBJECT_LOADED;
}

static float playerDistance(const CustomObject& object) {
    const Float3 d = object.position - currentWorld->player->model->position;
    return std::sqrt((d.x() * d.x() + d.y() * d.y()) + d.z() * d.z());
}

void manageObject(CustomObject& object) {
    if (!currentScript || !isScriptType(object.id)) return;
    growTypeTable(object.id);
    currentObject = &object;
    distanceToPlayer = playerDistance(object);
    loadTypeIfNeeded(object.id);
    customObjectIsUsed[object.id] = OBJECT_USED;
    currentScript->callScriptFunction(objectFunction("lua_manage", object.id).c_str());
}

void drawObject(CustomObject& object) {
    if (!currentScript || !isScriptType(object.id)) return;
    growTypeTable(object.id);
    glPushMatrix();
    glLoadMatrixf(scene3D->modelview);
    glTranslatef(object.position.x(), object.position.y(), object.position.z());
    loadTypeIfNeeded(object.id);
    // The draw function reads the object it draws; managing goes on with the one it left.
    CustomObject* const managed = currentObject;
    const float managedDistance = distanceToPlayer;
    currentObject = &object;
    distanceToPlayer = playerDistance(object);
    currentScript->callScriptFunction(objectFunction("lua_draw", object.id).c_str());
    currentObject = managed;
    distanceToPlayer = managedDistance;
    glPopMatrix();
}

void beginObjectFrame() {
    for (int32_t& state : customObjectIsUsed)
        if (state == OBJECT_USED) state = OBJECT_LOADED;
}

void unloadUnusedObjectTypes() {
    for (size_t id = 0; id < customObjectIsUsed.size(); ++id) {
        if (customObjectIsUsed[id] != OBJECT_LOADED) continue;
        currentScript->callScriptFunction(objectFunction("lua_unload", static_cast<int32_t>(id)).c_str());
        customObjectIsUsed[id] = OBJECT_NOT_LOADED;
    }
}
