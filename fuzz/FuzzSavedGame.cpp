// The saved game reader: the player record, then the script's global variables. Any file loads
// (a damaged one keeps what could be read), and what was loaded saves and loads back the same.
#include "Animated3DModel.h"
#include "FuzzGame.h"
#include "Player.h"
#include "SavedGame.h"
#include "ScriptState.h"
#include "World.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Player& player = *fuzzWorld().player;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;  // fmemopen refuses an empty buffer
    player.loadPlayerState(file);
    loadGameFile(file);
    std::fclose(file);

    const std::map<std::string, int32_t> loaded = globalVars;
    FILE* saved = std::tmpfile();
    player.savePlayerState(saved);
    saveGameFile(saved);
    std::rewind(saved);
    player.loadPlayerState(saved);
    loadGameFile(saved);
    std::fclose(saved);
    if (globalVars != loaded) fuzzFinding("the global variables do not survive a save and a load");
    globalVars.clear();
    return 0;
}
