#include "ScriptHost.h"
#include "ErrorReport.h"
#include "LuaFuncs.h"
#include "ScriptState.h"

#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>

#include <cstdio>
#include <string>

ScriptHost* ScriptHost::running = nullptr;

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
    if (luaL_loadfile(lua, scriptFileName) != 0 || lua_pcall(lua, 0, 0, 0) != 0)
        reportScriptError(scriptFileName, true);
    std::printf("done.\n");
}

ScriptHost::~ScriptHost() {
    forgetScriptHandles();
    lua_close(lua);
    if (running == this) running = nullptr;
}

void ScriptHost::callScriptFunction(const char* name) {
    lua_getfield(lua, LUA_GLOBALSINDEX, name);
    if (lua_pcall(lua, 0, 1, 0) != 0) reportScriptError(name, false);
    lua_pop(lua, 1);
}

int32_t ScriptHost::getNbObjects() {
    lua_getfield(lua, LUA_GLOBALSINDEX, "lua_getNbObjects");
    if (lua_pcall(lua, 0, 1, 0) != 0) reportScriptError("lua_getNbObjects", false);
    ASSERT(lua_isnumber(lua, -1));
    const int32_t n = roundedInteger(lua_tonumber(lua, -1));
    lua_pop(lua, 1);
    return n;
}

void ScriptHost::reportScriptError(const char* functionName, bool isInFile) {
    ASSERT(functionName != NULL);
    // Errors are strings or numbers; anything else raised with error() has no text of its own.
    const char* text = lua_isstring(lua, -1) ? lua_tostring(lua, -1) : "(error object is not a string)";
    const std::string message =
        std::string("lua ('") + (isInFile ? "in file " : "calling function ") + functionName + "'): " + text;
    FATAL_ERROR(message);
}

bool ScriptHost::hasFunction(const char* name) {
    lua_getfield(lua, LUA_GLOBALSINDEX, name);
    const bool isFunction = lua_isfunction(lua, -1);
    lua_pop(lua, 1);
    return isFunction;
}
