#pragma once
// Script functions beyond the base set, for writing a whole game: Lua's own libraries on request,
// model rotation and scale, special keys and the mouse, sound control and the window title. A
// script that does not call them runs exactly as before.
#include <cstdint>

struct lua_State;

// Registers useStandardLibraries, rotate3D, scale3D, getSpecialKey, getMousePosition,
// getMouseButton, stopSound, setSoundLooping, setSoundVolume and setWindowTitle as globals.
void registerGameFunctions(lua_State* lua);

// The generator behind math.random: its own state, so that the C library's rand (terrain
// generation) draws the same numbers whatever a script does. Every script starts it at the
// same seed, as Lua's own would.
void seedScriptRandom(uint64_t seed);
double nextScriptRandom();  // in [0, 1)
