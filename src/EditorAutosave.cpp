/*
 * Tracks whether the world differs from the world file and writes it to the autosave file once
 * changes have waited PERIOD_MS, or at once through writeNow. noteChange starts the wait only at
 * the first change since the last write, update tests it each frame, and a failed write restarts
 * the wait. reportUnsavedWork compares the two files' write times, and also reports when the world
 * file's time cannot be read.
 */
#include "EditorAutosave.h"
#include "Helpers.h"
#include "IndexedWorld.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

EditorAutosave::EditorAutosave() : clock([] { return static_cast<int64_t>(getTimeMs()); }) {}

void EditorAutosave::noteChange() {
    isUnsaved = true;
    // Example: changes at 0 s and at 100 s are written together at 120 s, not at 220 s.
    if (isPending) return;
    isPending = true;
    pendingSince = clock();
}

void EditorAutosave::noteSaved() {
    isUnsaved = false;
    isPending = false;
}

bool EditorAutosave::update(IndexedWorld& world) {
    if (!isPending || clock() - pendingSince < PERIOD_MS) return false;
    return write(world);
}

bool EditorAutosave::writeNow(IndexedWorld& world) { return isPending && write(world); }

bool EditorAutosave::write(IndexedWorld& world) {
    std::string why;
    if (!world.saveWorld(fileName(), &why)) {
        // Tried again after another period; the editor goes on.
        std::printf("Could not write the autosave: %s\n", why.c_str());
        pendingSince = clock();
        return false;
    }
    isPending = false;
    return true;
}

std::string EditorAutosave::fileName() { return worldFileName + ".autosave"; }

bool EditorAutosave::reportUnsavedWork() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_time_type autosaved = fs::last_write_time(fileName(), error);
    if (error) return false;
    const fs::file_time_type saved = fs::last_write_time(worldFileName, error);
    if (!error && autosaved <= saved) return false;
    std::printf("Unsaved editor work from an earlier run is in '%s', newer than '%s': to use it, rename it to '%s'\n",
                fileName().c_str(), worldFileName.c_str(), worldFileName.c_str());
    return true;
}
