/*
 * Builds the text of a failed argument check of a script function. The text starts with the
 * function name the script used. When the condition compares the argument count, it gives the
 * count given and the count expected; otherwise it lists the arguments given. The script's file
 * and line come last. The text is kept in one file-level string, so the pointer returned stays
 * valid only until the next check message is built.
 */
#include "ScriptCheck.h"
#include "ErrorReport.h"

#include <lua5.1/lauxlib.h>
#include <lua5.1/lua.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Overwritten by each call of scriptCheckMessage; the returned c_str points into it.
std::string message;

// The name the script called the function by; calls from the engine itself have none.
std::string functionName(lua_State* lua) {
    lua_Debug ar;
    // Stack level 0 is the running C function, and "n" asks for the name it was called by.
    if (lua_getstack(lua, 0, &ar) && lua_getinfo(lua, "n", &ar) && ar.name) return ar.name;
    return "script function";
}

// "world.lua:13", or empty when no script line called.
std::string whereCalled(lua_State* lua) {
    // Level 1 is the caller; Lua pushes "chunk:line: " for a script line, else an empty string,
    // and the trailing ": " is cut.
    luaL_where(lua, 1);
    std::string where = lua_tostring(lua, -1);
    lua_pop(lua, 1);
    if (where.size() >= 2 && where.compare(where.size() - 2, 2, ": ") == 0) where.resize(where.size() - 2);
    return where;
}

std::string argumentText(lua_State* lua, int index) {
    switch (lua_type(lua, index)) {
        case LUA_TNUMBER: {
            char text[32];
            // For example 3 gives "3" and 0.5 gives "0.5".
            std::snprintf(text, sizeof text, "%.14g", lua_tonumber(lua, index));
            return text;
        }
        case LUA_TSTRING: {
            std::string text = lua_tostring(lua, index);
            if (text.size() > 40) text = text.substr(0, 40) + "...";
            return "\"" + text + "\"";
        }
        default: return lua_typename(lua, lua_type(lua, index));
    }
}

// The count a condition on the argument count asks for ("argc == 3" gives "3", "argc >= 2"
// gives "at least 2"); empty for other conditions.
std::string expectedCount(const char* condition) {
    // "lua_gettop(lua) <= 4" gives "at most 4"; a condition not starting with either subject gives
    // empty.
    for (const char* subject : {"argc ", "lua_gettop(lua) "}) {
        const size_t length = std::strlen(subject);
        if (std::strncmp(condition, subject, length) != 0) continue;
        const std::string rest = condition + length;
        if (rest.compare(0, 3, "== ") == 0) return rest.substr(3);
        if (rest.compare(0, 3, ">= ") == 0) return "at least " + rest.substr(3);
        if (rest.compare(0, 3, "<= ") == 0) return "at most " + rest.substr(3);
    }
    return "";
}

}  // namespace

const char* scriptCheckMessage(lua_State* lua, const char* condition) {
    const int argc = lua_gettop(lua);
    const std::string expected = expectedCount(condition);
    message = functionName(lua) + ": ";
    if (!expected.empty()) {
        // For example, with two arguments and "argc == 3": "2 arguments, expected 3".
        message += std::to_string(argc) + (argc == 1 ? " argument" : " arguments") + ", expected " + expected;
    } else {
        message += "check failed, given (";
        for (int i = 1; i <= argc; ++i) message += (i > 1 ? ", " : "") + argumentText(lua, i);
        message += ")";
    }
    const std::string where = whereCalled(lua);
    if (!where.empty()) message += " (" + where + ")";
    return message.c_str();
}

void reportScriptCheck(lua_State* lua, const char* file, int line, const char* condition) {
    reportError(file, __TIME__, condition, line, scriptCheckMessage(lua, condition));
}
