/*
 * Opens a path with fopen, then uses fstat on the opened stream to turn a folder into null with
 * errno EISDIR.
 */
#include "OpenFile.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

FILE* openFileForReading(const std::string& path, const char* mode) {
    FILE* file = std::fopen(path.c_str(), mode);
    if (!file) return nullptr;
    struct stat info;
    // When fstat itself fails, the stream is returned as opened; only a confirmed folder is
    // closed.
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        // Set after fclose, so that fclose cannot overwrite the reason the caller sees.
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

}  // namespace platform
