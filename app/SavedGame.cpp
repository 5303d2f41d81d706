#include "SavedGame.h"
#include "Helpers.h"
#include "LittleEndian.h"
#include "Player.h"
#include "ScriptState.h"
#include "platform/AtomicFile.h"

#include <cstdint>
#include <vector>

void saveGameFile(FILE* file) {
    littleEndian::write32(file, static_cast<uint32_t>(globalVars.size()));
    for (const auto& entry : globalVars) {
        littleEndian::write32(file, static_cast<uint32_t>(entry.first.size()));
        std::fwrite(entry.first.data(), 1, entry.first.size(), file);
        littleEndian::write32(file, static_cast<uint32_t>(entry.second));
    }
}

void loadGameFile(FILE* file) {
    globalVars.clear();
    uint32_t count = 0;
    littleEndian::read32(file, count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        bool complete = littleEndian::read32(file, length);
        // A length beyond the end of the file reads what is there, without allocating the rest.
        long left = bytesLeftInFile(file);
        size_t available = length <= static_cast<unsigned long>(left) ? length : static_cast<size_t>(left);
        std::vector<char> name(available + 1, '\0');
        complete = std::fread(name.data(), 1, available, file) == available && available == length && complete;
        uint32_t value = static_cast<uint32_t>(-1);
        complete = littleEndian::read32(file, value) && complete;
        // The name ends at its first zero byte, as saved games have always been read.
        globalVars[std::string(name.data())] = static_cast<int32_t>(value);
        // Past the end every further record reads as the empty name with -1: store it once.
        if (!complete && std::feof(file)) {
            if (i + 1 < count) globalVars[std::string()] = -1;
            break;
        }
    }
}

bool writeSavedGame(const std::string& name, Player& player, std::string& why) {
    return platform::writeFileAtomically(name, [&player](FILE* file) {
        player.savePlayerState(file);
        saveGameFile(file);
        return true;  // the writes do not report: the stream's error flag tells for all of them
    }, why);
}
