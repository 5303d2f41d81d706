#pragma once
// Opening a file to read it. On Linux fopen also opens a folder, whose reads then fail or read
// nothing; every reader that expects a file opens it here instead.
#include <cstdio>
#include <string>

namespace platform {

// Like std::fopen(path, mode) with a reading mode, but a folder is not opened: null, with errno
// EISDIR, exactly as a file that cannot be opened.
FILE* openFileForReading(const std::string& path, const char* mode);

}  // namespace platform
