#pragma once
// All-or-nothing file writes: the bytes go to a fresh hidden file beside the target, reach the
// disk, and only then replace the target in one rename. A save that fails at any step leaves
// the target and every other file as they were.
#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Writes `name` through `write`, which returns false when it could not write everything (the
// stream's own error flag is checked as well). A name that is a symbolic link is written
// through to the file it points to, and the link stays; an existing file keeps its permission
// bits, a new one gets the usual ones (0666 less the umask). False with the reason in `why` when
// the file could not be written; then nothing was changed. True once the file is replaced, with
// `why` empty, or, when the folder could not be flushed to the disk after the rename, saying
// that a crash may still undo the save.
bool writeFileAtomically(const std::string& name, const std::function<bool(FILE*)>& write, std::string& why);

// The system calls that make the write durable and final, replaceable by tests that check their
// order or make them fail. The defaults are fsync and rename.
struct AtomicFileCalls {
    int (*syncFile)(int fd);
    int (*syncFolder)(int fd);
    int (*renameFile)(const char* from, const char* to);
};
extern AtomicFileCalls atomicFileCalls;

}  // namespace platform
