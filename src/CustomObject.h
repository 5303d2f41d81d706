#pragma once
// Script-driven objects of the world: the engine keeps their position, type and two numbers for
// the script; each type's four script functions (lua_load_N, lua_manage_N, lua_draw_N,
// lua_unload_N) do the rest. A type is loaded when one of its objects is first managed or drawn,
// and unloaded at the end of the first world update that managed none of them.
#include "BasicVector.h"

#include <vector>

struct CustomObject {
    Float3 position;             // world units
    int32_t id;                  // type number: objects of one type share their script functions
    float localVariable1 = 0.f;  // for the script; not saved
    float localVariable2 = 0.f;
};

enum { OBJECT_NOT_LOADED = 0, OBJECT_LOADED = 1, OBJECT_USED = 2 };

// Load state by type number; grows as types are met, never shrinks.
extern std::vector<int32_t> customObjectIsUsed;
// The object managed last (inside a draw function, the object drawn), which the script's
// current-object functions read and change. Null before the first one, and again whenever
// object lists change outside the region update (editing, loading), so that it never points
// into a list that moved.
extern CustomObject* currentObject;
extern float distanceToPlayer;  // of currentObject, when it was managed

// Without a running script objects are inert: these do nothing.
void manageObject(CustomObject& object);
void drawObject(CustomObject& object);
// Around the region update: used types become merely loaded, then loaded types no object used
// are unloaded in ascending type order.
void beginObjectFrame();
void unloadUnusedObjectTypes();
