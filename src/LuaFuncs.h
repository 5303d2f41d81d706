#pragma once
// The functions "world.lua" calls: models, sprites, text, keys, time, global variables, the
// player and the camera, the current custom object, sounds, colours and the world's passes.
#include <cstdint>

struct lua_State;

// Registers the 55 functions as globals, in the order the editor's help and scripts know them,
// then the game functions of LuaGameFuncs.h.
void registerScriptFunctions(lua_State* lua);

// Releases the models and sprites the script loaded and never unloaded; their handles die.
void forgetScriptHandles();

class Animated3DModel;
// The model a script handle names, or null when it names none (or no longer).
Animated3DModel* liveScriptModel(void* handle);

// Number conversions of the script functions, defined for every double: NaN gives 0 and values
// beyond the 32-bit range give its nearest end.
int32_t roundedInteger(double v);    // nearest, halves to the even neighbour
int32_t truncatedInteger(double v);  // toward zero
