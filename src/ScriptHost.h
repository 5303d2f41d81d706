#pragma once
// The Lua 5.1 interpreter that runs "world.lua": it registers the script functions, runs the file
// once, then calls the script's entry functions by name. Any script error ends the program with
// a report naming the file or the function. One host at a time, owned by the engine.
#include <cstdint>
#include <string>

struct lua_State;
class Font;
class SoundManager;

class ScriptHost {
public:
    lua_State* lua;  // owned

    // Empties the global variables, clears the quit request, and runs the script file.
    ScriptHost(SoundManager* soundManager, Font* font);
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Calls the script's global function `name` with no arguments; its result is dropped.
    void callScriptFunction(const char* name);
    // Whether the script defines a global function `name`.
    bool hasFunction(const char* name);
    // "lua_getNbObjects", rounded to the nearest integer (halves to even).
    int32_t getNbObjects();
    [[noreturn]] void reportScriptError(const char* functionName, bool isInFile);

    // Development mode: a script error is kept in `failure` instead of ending the program, and
    // from then on the host calls nothing of the script (getNbObjects gives 0).
    static bool keepsErrors;
    std::string failure;  // the message the report would carry; empty while the script is sound
    bool hasFailed() const { return !failure.empty(); }

    // The host that owns the interpreter, for script functions that call back into it. Which
    // script the world's objects run on is `currentScript` (ScriptState.h), not this.
    static ScriptHost* of(lua_State* lua);

private:
    std::string scriptErrorMessage(const char* functionName, bool isInFile);
    // Reports the error, or in development mode keeps it and stops the script.
    void failScript(const char* functionName, bool isInFile);
    void keepFailure(const std::string& message);
};
