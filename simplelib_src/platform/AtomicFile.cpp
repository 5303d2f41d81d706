#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace platform {

AtomicFileCalls atomicFileCalls = {::fsync, ::fsync, ::rename};

static std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static std::string baseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at; the name itself when it is no link or does not
// exist yet. A link to a file not yet there names the file to create.
static bool resolveLinks(const std::string& name, std::string& target, std::string& why) {
    target = name;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == 40) {
            why = std::strerror(ELOOP);
            return false;
        }
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = readlink(target.c_str(), buffer.data(), PATH_MAX);
        if (length < 0) {
            why = std::strerror(errno);
            return false;
        }
        const std::string link(buffer.data(), static_cast<size_t>(length));
        target = link[0] == '/' ? link : folderOf(target) + "/" + link;
    }
}

static mode_t usualMode() {
    const mode_t mask = umask(0);  // umask can only be read by setting it
    umask(mask);
    return 0666 & ~mask;
}

bool writeFileAtomically(const std::string& name, const std::function<bool(FILE*)>& write, std::string& why) {
    std::string target;
    if (!resolveLinks(name, target, why)) return false;
    mode_t mode = usualMode();
    struct stat st;
    if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

    // Hidden and random: no script or user picks this name by accident, and mkstemp never opens
    // a file that already exists.
    const std::string folder = folderOf(target);
    std::string temporary = folder + "/." + baseNameOf(target) + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        why = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    int error = 0;
    errno = 0;
    if (!write(file) || std::fflush(file) != 0 || std::ferror(file)) error = errno ? errno : EIO;
    if (!error && fchmod(fd, mode) != 0) error = errno;
    if (!error && atomicFileCalls.syncFile(fd) != 0) error = errno;
    if (std::fclose(file) != 0 && !error) error = errno;
    if (!error && atomicFileCalls.renameFile(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        unlink(temporary.c_str());
        why = std::strerror(error);
        return false;
    }
    // The rename itself reaches the disk with the folder. Some file systems cannot sync a folder
    // at all; there the rename is as durable as they make it.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd < 0) return true;
    // The file is replaced already, and every reader sees the new bytes: a save, which only a
    // crash before the disk has the folder may still undo.
    if (atomicFileCalls.syncFolder(folderFd) != 0 && errno != EINVAL && errno != ENOTSUP)
        why = std::string("its folder could not be flushed to the disk (") + std::strerror(errno) +
              "), so a crash may still undo the save";
    close(folderFd);
    return true;
}

}  // namespace platform
