#pragma once
// Unsaved editor work written every two minutes, and at the end of a run, to
// "world.dat.autosave" beside the world file; the world file itself is written only by S.
#include <cstdint>
#include <functional>
#include <string>

class IndexedWorld;

class EditorAutosave {
public:
    static const int64_t PERIOD_MS = 120000;
    std::function<int64_t()> clock;  // milliseconds; the program's clock unless a test sets one

    EditorAutosave();

    // An edit, an undo or a redo changed the world.
    void noteChange();
    // S or L: the world file holds the world again.
    void noteSaved();
    bool hasUnsavedChanges() const { return isUnsaved; }
    // Every frame: writes once changes have waited two minutes. True when it wrote.
    bool update(IndexedWorld& world);
    // At the end of a run: writes the changes not written yet. True when it wrote.
    bool writeNow(IndexedWorld& world);

    static std::string fileName();
    // The start-up line when the autosave is newer than the world file; false when there is none.
    static bool reportUnsavedWork();

private:
    bool isUnsaved = false;  // the world differs from the world file
    bool isPending = false;  // changes that the autosave file does not hold yet
    int64_t pendingSince = 0;

    bool write(IndexedWorld& world);
};
