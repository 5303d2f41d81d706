#pragma once
// State the script functions share with the engine: plain globals on the main thread.
#include "Color.h"

#include <cstdint>
#include <map>
#include <string>

class Font;
class ScriptHost;
class SoundManager;
class World;

// Script global variables by name, in byte-wise name order; only integers are kept.
extern std::map<std::string, int32_t> globalVars;
extern bool quitRequested;           // set by the script; the engine stops at the next frame
extern std::string pendingLoadFile;  // saved game to load, empty when none
extern std::string pendingSaveFile;  // saved game to write, empty when none
extern World* currentWorld;          // the world the script functions work on
extern bool waterEnable;             // copied into the world every frame
extern Color fogColor;               // copied into the world every frame
extern bool isFullScreenSpriteDrawn;  // set by the full-screen sprite functions, cleared by the 2D pass
extern const char* scriptFileName;     // "world.lua", relative to the game folder
extern SoundManager* soundManager;     // what the script functions play sounds with; not owned
extern Font* font;                     // what they draw text with; not owned

// The running script, whose object types the world loads, manages, draws and unloads and whose
// functions the editor checks placed objects against. World::manage sets it at each frame's
// region update, Engine::releaseScript around the last unloading of its types, and then it is
// null: objects stay inert while a new script runs its file and lua_onInitGame. A script
// function reaches its own host with ScriptHost::of instead.
extern ScriptHost* currentScript;
