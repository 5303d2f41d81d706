#include "ScriptHost.h"
#include "ErrorReport.h"
#include "LuaFuncs.h"
#include "ScriptState.h"

#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

bool ScriptHost::keepsErrors = false;

namespace {

// Where the interpreter's registry keeps its host; scripts cannot reach the registry.
const char* const HOST_KEY = "cubist.host";

struct ScriptCheckFailed {
    std::string text;
};

bool isScriptFunctionFile(const std::string& name) {
    for (const std::string own : {"LuaFuncs.cpp", "LuaGameFuncs.cpp"})
        if (name.size() >= own.size() && name.compare(name.size() - own.size(), own.size(), own) == 0) return true;
    return false;
}

// Only the script functions' own checks come back to the script; any other report is the
// engine's and stays fatal.
void throwScriptCheck(const char* file, const char* condition, const char* message) {
    if (!isScriptFunctionFile(file ? file : "")) return;
    std::string text;
    if (condition) text = std::string("Condition: ") + condition;
    if (message) text += (text.empty() ? "" : " ") + std::string("Message: ") + message;
    throw ScriptCheckFailed{text};
}

std::vector<lua_CFunction> guardedFunctions;

// Runs the script function of the closure's upvalue; on a failed check pushes its text and
// returns false. The exception never crosses the interpreter's own frames.
bool runGuarded(lua_State* lua, int& results) {
    const lua_CFunction function = guardedFunctions[static_cast<size_t>(lua_tointeger(lua, lua_upvalueindex(1)))];
    void (*previous)(const char*, const char*, const char*) = recoverableReportHook;
    recoverableReportHook = throwScriptCheck;
    try {
        results = function(lua);
        recoverableReportHook = previous;
        return true;
    } catch (const ScriptCheckFailed& failed) {
        recoverableReportHook = previous;
        lua_pushstring(lua, failed.text.c_str());
        return false;
    }
}

// Nothing here needs destroying: the interpreter's error jumps over this frame.
int guardedScriptFunction(lua_State* lua) {
    int results = 0;
    if (runGuarded(lua, results)) return results;
    luaL_where(lua, 1);
    lua_insert(lua, -2);
    lua_concat(lua, 2);
    return lua_error(lua);
}

// Development mode: a failed check of a script function becomes an error of the script, with
// the place in the file, instead of the end of the program.
void guardScriptFunctions(lua_State* lua) {
    std::vector<std::pair<std::string, lua_CFunction>> found;
    lua_pushnil(lua);
    while (lua_next(lua, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(lua, -2) == LUA_TSTRING && lua_iscfunction(lua, -1))
            found.emplace_back(lua_tostring(lua, -2), lua_tocfunction(lua, -1));
        lua_pop(lua, 1);
    }
    for (const auto& entry : found) {
        size_t index = std::find(guardedFunctions.begin(), guardedFunctions.end(), entry.second) - guardedFunctions.begin();
        if (index == guardedFunctions.size()) guardedFunctions.push_back(entry.second);
        lua_pushinteger(lua, static_cast<lua_Integer>(index));
        lua_pushcclosure(lua, guardedScriptFunction, 1);
        lua_setfield(lua, LUA_GLOBALSINDEX, entry.first.c_str());
    }
}

}  // namespace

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
    lua_pushlightuserdata(lua, this);
    lua_setfield(lua, LUA_REGISTRYINDEX, HOST_KEY);
    registerScriptFunctions(lua);
    if (keepsErrors) guardScriptFunctions(lua);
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
}

ScriptHost* ScriptHost::of(lua_State* lua) {
    lua_getfield(lua, LUA_REGISTRYINDEX, HOST_KEY);
    ScriptHost* const host = static_cast<ScriptHost*>(lua_touserdata(lua, -1));
    lua_pop(lua, 1);
    return host;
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
        // The text the fatal check below would report.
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

bool ScriptHost::hasFunction(const char* name) {
    lua_getfield(lua, LUA_GLOBALSINDEX, name);
    const bool isFunction = lua_isfunction(lua, -1);
    lua_pop(lua, 1);
    return isFunction;
}
