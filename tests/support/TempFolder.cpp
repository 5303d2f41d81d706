/*
 * Each TempFolder makes a fresh folder under /tmp, enters it and records it in a shared list. The
 * destructor takes it off the list, returns to the previous directory and deletes it. An exit
 * handler, registered by the first constructor, deletes whatever the list still holds.
 */
#include "TempFolder.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <stdexcept>

// A death-test child leaves through exit(), past every destructor: remove its folders then.
static std::vector<std::string> liveFolders;

static void removeLiveFolders() {
    for (const std::string& folder : liveFolders) {
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0) continue;
    }
}

TempFolder::TempFolder() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        // Registered once per process, so the handler runs once at exit however many folders were
        // made.
        std::atexit(removeLiveFolders);
    }
    char name[] = "/tmp/cubist-test-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("cannot make a temporary folder");
    folder = name;
    char here[4096];
    // Falls back to /tmp when the current directory cannot be read, so the destructor still has
    // somewhere to return to.
    previous = getcwd(here, sizeof here) ? here : "/tmp";
    if (chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter " + folder);
    liveFolders.push_back(folder);
}

TempFolder::~TempFolder() {
    liveFolders.erase(std::remove(liveFolders.begin(), liveFolders.end(), folder), liveFolders.end());
    if (chdir(previous.c_str()) != 0) return;
    std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) return;
}

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
