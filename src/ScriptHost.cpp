#include "ScriptHost.h"
#include "ErrorReport.h"
#include "LuaFuncs.h"
#include "ScriptState.h"

#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>

#include <cstdio>
#include <string>

ScriptHost* ScriptHost::running = nullptr;
bool ScriptHost::keepsErrors = false;

// Raised at the next instruction the interpreter runs after a kept failure: the script's code
// that called the failing function goes no further, back to the engine's own call.
static void stopAfterFailure(lua_State* lua, lua_Debug*) {
    lua_pushstring(lua, "the script was stopped");
    lua_error(lua);
}

ScriptHost::ScriptHost(SoundManager* soundManager_, Font* font_) : lua(nullptr) {
    soundManager = soundManager_;
    font = font_;
    globalVars.clear();
    quitRequested = false;
    std::printf("Loading script '%s' ... ", scriptFileName);
    std::fflush(stdout);
    lua = luaL_newstate();
    ASSERT_MSG(lua != NULL, "Script host: the Lua interpreter cannot be created");
    running = this;
    registerScriptFunctions(lua);
    if (luaL_loadfile(lua, scriptFileName) != 0 || lua_pcall(lua, 0, 0, 0) != 0) {
        failScript(scriptFileName, true);
        std::printf("failed.\n");
        return;
    }
    std::printf("done.\n");
}

ScriptHost::~ScriptHost() {
    forgetScriptHandles();
    lua_close(lua);
    if (running == this) running = nullptr;
}

void ScriptHost::callScriptFunction(const char* name) {
    if (hasFailed()) return;
    lua_getfield(lua, LUA_GLOBALSINDEX, name);
    if (lua_pcall(lua, 0, 1, 0) != 0) {
        failScript(name, false);
        return;
    }
    lua_pop(lua, 1);
}

int32_t ScriptHost::getNbObjects() {
    if (hasFailed()) return 0;
    lua_getfield(lua, LUA_GLOBALSINDEX, "lua_getNbObjects");
    if (lua_pcall(lua, 0, 1, 0) != 0) {
        failScript("lua_getNbObjects", false);
        return 0;
    }
    if (keepsErrors && !lua_isnumber(lua, -1)) {
        lua_pop(lua, 1);
        keepFailure("Condition: lua_isnumber(lua, -1)");
        return 0;
    }
    ASSERT(lua_isnumber(lua, -1));
    const int32_t n = roundedInteger(lua_tonumber(lua, -1));
    lua_pop(lua, 1);
    return n;
}

void ScriptHost::reportScriptError(const char* functionName, bool isInFile) {
    FATAL_ERROR(scriptErrorMessage(functionName, isInFile));
}

std::string ScriptHost::scriptErrorMessage(const char* functionName, bool isInFile) {
    ASSERT(functionName != NULL);
    // Errors are strings or numbers; anything else raised with error() has no text of its own.
    const char* text = lua_isstring(lua, -1) ? lua_tostring(lua, -1) : "(error object is not a string)";
    return std::string("lua ('") + (isInFile ? "in file " : "calling function ") + functionName + "'): " + text;
}

void ScriptHost::failScript(const char* functionName, bool isInFile) {
    if (!keepsErrors) reportScriptError(functionName, isInFile);
    // An outer call unwound by the stop below has nothing new to say: the first error stays.
    if (!hasFailed()) keepFailure(scriptErrorMessage(functionName, isInFile));
    lua_pop(lua, 1);
}

void ScriptHost::keepFailure(const std::string& message) {
    failure = message;
    lua_sethook(lua, stopAfterFailure, LUA_MASKCOUNT, 1);
}
