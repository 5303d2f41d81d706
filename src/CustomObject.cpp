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

// A type is loaded with its first object. The table of types is indexed by type number, and a
// world file may name any number: the script's load function is called before the table grows
// to the number, so that a number the script does not know ends in the script's report instead
// of a table of billions of entries.
static void loadTypeIfNeeded(int32_t id) {
    const bool isListed = id < static_cast<int32_t>(customObjectIsUsed.size());
    if (isListed && customObjectIsUsed[id] != OBJECT_NOT_LOADED) return;
    currentScript->callScriptFunction(objectFunction("lua_load", id).c_str());
    if (!isListed) {
        customObjectIsUsed.resize(static_cast<size_t>(id) + 1, OBJECT_NOT_LOADED);
        ASSERT(customObjectIsUsed[id] == 0);
    }
    customObjectIsUsed[id] = OBJECT_LOADED;
}

void manageObject(CustomObject& object) {
    if (!currentScript || !isScriptType(object.id)) return;
    currentObject = &object;
    const Float3 d = object.position - currentWorld->player->model->position;
    distanceToPlayer = std::sqrt((d.x() * d.x() + d.y() * d.y()) + d.z() * d.z());
    loadTypeIfNeeded(object.id);
    customObjectIsUsed[object.id] = OBJECT_USED;
    currentScript->callScriptFunction(objectFunction("lua_manage", object.id).c_str());
}

// As the distance of a managed object.
static float playerDistance(const CustomObject& object) {
    const Float3 d = object.position - currentWorld->player->model->position;
    return std::sqrt((d.x() * d.x() + d.y() * d.y()) + d.z() * d.z());
}

void drawObject(CustomObject& object) {
    if (!currentScript || !isScriptType(object.id)) return;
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
