#include "SavedGame.h"
#include "Helpers.h"
#include "Player.h"
#include "ScriptState.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

static void writeUint32(FILE* file, uint32_t value) {
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

static bool readUint32(FILE* file, uint32_t& value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

void saveGameFile(FILE* file) {
    writeUint32(file, static_cast<uint32_t>(globalVars.size()));
    for (const auto& entry : globalVars) {
        writeUint32(file, static_cast<uint32_t>(entry.first.size()));
        std::fwrite(entry.first.data(), 1, entry.first.size(), file);
        writeUint32(file, static_cast<uint32_t>(entry.second));
    }
}

void loadGameFile(FILE* file) {
    globalVars.clear();
    uint32_t count = 0;
    readUint32(file, count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        bool complete = readUint32(file, length);
        // A length beyond the end of the file reads what is there, without allocating the rest.
        long left = bytesLeftInFile(file);
        size_t available = length <= static_cast<unsigned long>(left) ? length : static_cast<size_t>(left);
        std::vector<char> name(available + 1, '\0');
        complete = std::fread(name.data(), 1, available, file) == available && available == length && complete;
        uint32_t value = static_cast<uint32_t>(-1);
        complete = readUint32(file, value) && complete;
        globalVars[std::string(name.data())] = static_cast<int32_t>(value);
        // Past the end every further record reads as the empty name with -1: store it once.
        if (!complete && std::feof(file)) {
            if (i + 1 < count) globalVars[std::string()] = -1;
            break;
        }
    }
}

bool writeSavedGame(const std::string& name, Player& player, std::string& why) {
    const std::string temporary = name + ".saving";
    FILE* file = std::fopen(temporary.c_str(), "w+b");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    player.savePlayerState(file);
    saveGameFile(file);
    // The writes above do not report: the stream's error flag and the flush tell for all of them.
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), name.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::remove(temporary.c_str());
        why = std::strerror(error);
    }
    return written;
}
