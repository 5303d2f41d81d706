/*
 * Registers ten extra Lua globals a game script may call, and keeps the generator behind the
 * script's math.random. Each function checks its argument count and types with SCRIPT_CHECK before
 * it touches GL, the key and mouse state, sounds or the window. useStandardLibraries opens the
 * base library and removes every global it added outside the safe list, keeping the engine's print
 * and assert. It then opens math, string and table, and points math.random and math.randomseed at
 * a state that is reset to seed 0. A script can call none of these until registerGameFunctions has
 * run on its state.
 */
#include "LuaGameFuncs.h"
#include "EngineConstants.h"
#include "ErrorReport.h"
#include "GLManager.h"
#include "KeyboardManager.h"
#include "LuaFuncs.h"
#include "ScriptCheck.h"
#include "ScriptState.h"
#include "SoundManager.h"
#include "Sound_Abstract.h"

#include <GL/gl.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>
#include <lua5.1/lualib.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// Shared by seedScriptRandom and nextScriptRandom; starting at 0 matches what seedScriptRandom(0)
// sets.
uint64_t randomState = 0;

float floatArgument(lua_State* lua, int index) { return static_cast<float>(lua_tonumber(lua, index)); }

// The length is kept, so embedded zero bytes survive; the callers check that the value is a string
// first.
std::string textArgument(lua_State* lua, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(lua, index, &length);
    return std::string(text, length);
}

// Accepts the pointer only if it equals one of soundManager's sounds, so a userdata that names no
// sound fails the check before any call through it.
Sound_Abstract* soundArgument(lua_State* lua, int index) {
    Sound_Abstract* soundp = static_cast<Sound_Abstract*>(lua_touserdata(lua, index));
    bool isSound = false;
    for (const auto& entry : soundManager->sounds) isSound = isSound || entry.second == soundp;
    SCRIPT_CHECK(isSound);
    return soundp;
}

// Base functions a game may use: none of them reaches files, the system or the interpreter's
// internals. The engine keeps its own print and assert.
const char* const SAFE_BASE_FUNCTIONS[] = {"pairs",    "ipairs",   "next",         "select",      "type",
                                           "tostring", "tonumber", "pcall",        "error",       "unpack",
                                           "rawget",   "rawset",   "setmetatable", "getmetatable"};

void openLibrary(lua_State* lua, lua_CFunction open, const char* name) {
    lua_pushcfunction(lua, open);
    lua_pushstring(lua, name);
    lua_call(lua, 1, 0);
}

std::set<std::string> globalNames(lua_State* lua) {
    std::set<std::string> names;
    lua_pushnil(lua);
    // Each pass pops the value and leaves the key for lua_next; keys that are not strings are
    // skipped, so lua_tostring never converts a key in place mid-walk.
    while (lua_next(lua, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(lua, -2) == LUA_TSTRING) names.insert(lua_tostring(lua, -2));
        lua_pop(lua, 1);
    }
    return names;
}

int randomFunction(lua_State* lua) {
    // As Lua's own math.random, on the engine's generator.
    const lua_Number r = nextScriptRandom();
    switch (lua_gettop(lua)) {
        case 0: lua_pushnumber(lua, r); return 1;
        case 1: {
            const int u = luaL_checkint(lua, 1);
            luaL_argcheck(lua, 1 <= u, 1, "interval is empty");
            // r is in [0, 1), so the result is in 1..u: with r = 0.5 and u = 6, floor(3) + 1 gives
            // 4.
            lua_pushnumber(lua, std::floor(r * u) + 1);
            return 1;
        }
        case 2: {
            const int l = luaL_checkint(lua, 1), u = luaL_checkint(lua, 2);
            luaL_argcheck(lua, l <= u, 2, "interval is empty");
            // The width is computed as lua_Number so that u - l + 1 cannot overflow int; with l =
            // -3 and u = 3, floor(r * 7) - 3 lies in -3..3.
            lua_pushnumber(lua, std::floor(r * (static_cast<lua_Number>(u) - l + 1)) + l);
            return 1;
        }
        default: return luaL_error(lua, "wrong number of arguments");
    }
}

int randomSeedFunction(lua_State* lua) {
    // The seed is truncated to a signed 64-bit value and then reinterpreted, so -1 becomes a state
    // with all bits set.
    seedScriptRandom(static_cast<uint64_t>(static_cast<int64_t>(luaL_checknumber(lua, 1))));
    return 0;
}

int useStandardLibraries(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    const std::set<std::string> before = globalNames(lua);
    // print and assert are pushed onto the stack before luaopen_base overwrites them.
    lua_getfield(lua, LUA_GLOBALSINDEX, "print");
    lua_getfield(lua, LUA_GLOBALSINDEX, "assert");
    openLibrary(lua, luaopen_base, "");
    // The base library brings more than the safe functions: the rest goes again.
    for (const std::string& name : globalNames(lua)) {
        if (before.count(name)) continue;
        bool isSafe = false;
        for (const char* safe : SAFE_BASE_FUNCTIONS) isSafe = isSafe || name == safe;
        if (isSafe) continue;
        lua_pushnil(lua);
        lua_setfield(lua, LUA_GLOBALSINDEX, name.c_str());
    }
    // assert is on top of the stack, so it must be set first and print second.
    lua_setfield(lua, LUA_GLOBALSINDEX, "assert");
    lua_setfield(lua, LUA_GLOBALSINDEX, "print");
    openLibrary(lua, luaopen_math, LUA_MATHLIBNAME);
    openLibrary(lua, luaopen_string, LUA_STRLIBNAME);
    openLibrary(lua, luaopen_table, LUA_TABLIBNAME);
    lua_getfield(lua, LUA_GLOBALSINDEX, LUA_MATHLIBNAME);
    lua_pushcfunction(lua, randomFunction);
    lua_setfield(lua, -2, "random");
    lua_pushcfunction(lua, randomSeedFunction);
    lua_setfield(lua, -2, "randomseed");
    lua_pop(lua, 1);
    // Every call restarts the sequence, so each script that opens the libraries draws the same
    // numbers.
    seedScriptRandom(0);
    return 0;
}

int rotate3D(lua_State* lua) {
    SCRIPT_CHECK_ARGC(4);
    glRotatef(floatArgument(lua, 1), floatArgument(lua, 2), floatArgument(lua, 3), floatArgument(lua, 4));
    return 0;
}

int scale3D(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    glScalef(floatArgument(lua, 1), floatArgument(lua, 2), floatArgument(lua, 3));
    return 0;
}

// Key code of a special key's name, or -1.
int specialKeyCode(const std::string& name) {
    static const struct {
        const char* name;
        int code;
    } named[] = {{"left", KEY_LEFT}, {"right", KEY_RIGHT},    {"up", KEY_UP},
                 {"down", KEY_DOWN}, {"pageup", KEY_PAGE_UP}, {"pagedown", KEY_PAGE_DOWN}};
    for (const auto& key : named)
        if (name == key.name) return key.code;
    // The names are exact and lowercase; "f3" gives KEY_F1 + 2, and "F3" gives -1.
    for (int k = 1; k <= 12; ++k)
        if (name == "f" + std::to_string(k)) return KEY_F1 + k - 1;
    return -1;
}

int getSpecialKey(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    SCRIPT_CHECK(lua_type(lua, 1) == LUA_TSTRING);
    const int code = specialKeyCode(textArgument(lua, 1));
    SCRIPT_CHECK(code >= 0);
    // The script receives 1 or 0, not a boolean.
    lua_pushinteger(lua, keyboardManager->keys[code] ? 1 : 0);
    return 1;
}

int getMousePosition(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    lua_pushinteger(lua, mouseScenePosition.x());
    lua_pushinteger(lua, mouseScenePosition.y());
    return 2;
}

// Buttons 1 left, 2 middle, 3 right.
int getMouseButton(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    SCRIPT_CHECK(lua_isnumber(lua, 1));
    const lua_Number n = lua_tonumber(lua, 1);
    // The value must equal 1, 2 or 3 exactly, so 2.5 is rejected; button n is read at index n - 1.
    SCRIPT_CHECK(n == 1 || n == 2 || n == 3);
    lua_pushinteger(lua, mouseButtons[static_cast<int>(n) - 1] ? 1 : 0);
    return 1;
}

int stopSound(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    soundArgument(lua, 1)->stop();
    return 0;
}

int setSoundLooping(lua_State* lua) {
    SCRIPT_CHECK_ARGC(2);
    SCRIPT_CHECK(lua_isnumber(lua, 2) || lua_isboolean(lua, 2));
    // A number flag is rounded, as setWaterEnable's.
    const bool looping = lua_isboolean(lua, 2) ? lua_toboolean(lua, 2) != 0 : roundedInteger(lua_tonumber(lua, 2)) != 0;
    soundArgument(lua, 1)->setLooping(looping);
    return 0;
}

int setSoundVolume(lua_State* lua) {
    SCRIPT_CHECK_ARGC(2);
    SCRIPT_CHECK(lua_isnumber(lua, 2));
    const lua_Number volume = lua_tonumber(lua, 2);
    // NaN fails both comparisons and is rejected.
    SCRIPT_CHECK(volume >= 0 && volume <= 1);
    soundArgument(lua, 1)->setVolume(static_cast<float>(volume));
    return 0;
}

int setWindowTitleFunction(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    SCRIPT_CHECK(lua_isstring(lua, 1));
    setWindowTitle(textArgument(lua, 1));
    return 0;
}

const luaL_Reg gameFunctions[] = {
    {"useStandardLibraries", useStandardLibraries},
    {"rotate3D", rotate3D},
    {"scale3D", scale3D},
    {"getSpecialKey", getSpecialKey},
    {"getMousePosition", getMousePosition},
    {"getMouseButton", getMouseButton},
    {"stopSound", stopSound},
    {"setSoundLooping", setSoundLooping},
    {"setSoundVolume", setSoundVolume},
    {"setWindowTitle", setWindowTitleFunction},
};

}  // namespace

void registerGameFunctions(lua_State* lua) {
    for (const luaL_Reg& f : gameFunctions) {
        // A closure with zero upvalues is registered the same way a plain C function would be.
        lua_pushcclosure(lua, f.func, 0);
        lua_setfield(lua, LUA_GLOBALSINDEX, f.name);
    }
}

void seedScriptRandom(uint64_t seed) { randomState = seed; }

// SplitMix64: any seed, zero included, starts a full-period sequence.
double nextScriptRandom() {
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits are divided by 2^53, so the largest result is just below 1 and 0 is
    // reachable.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}
