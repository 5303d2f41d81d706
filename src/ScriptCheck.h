#pragma once
// Argument checks of the script functions. A failed check ends the program through the fatal
// report with the condition as written, and a message naming the script function, what it was
// given and the script's file and line, e.g. "drawText: 2 arguments, expected 3 (world.lua:13)".
struct lua_State;

[[noreturn]] void reportScriptCheck(lua_State* lua, const char* file, int line, const char* condition);
// The message alone, for the report and the tests.
const char* scriptCheckMessage(lua_State* lua, const char* condition);

// Needs the interpreter in scope as `lua`.
#define SCRIPT_CHECK(condition)                                                   \
    do {                                                                          \
        if (!(condition)) reportScriptCheck(lua, __FILE__, __LINE__, #condition); \
    } while (0)

// The check most script functions start with: exactly `count` arguments. The message's expected
// count is read back from the condition text, so the text must carry the number itself
// ("argc == 3"): `count` is written as a number, never a name.
#define SCRIPT_CHECK_ARGC(count)                                                                       \
    do {                                                                                               \
        static_assert(#count[0] >= '0' && #count[0] <= '9', "write the argument count as a number");   \
        if (lua_gettop(lua) != (count)) reportScriptCheck(lua, __FILE__, __LINE__, "argc == " #count); \
    } while (0)
