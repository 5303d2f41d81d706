/*
 * Keeps the last editor message and the time it was given, so the overlay shows it until
 * EDITOR_MESSAGE_SHOWN_MS have passed.
 */
#include "EditorMessage.h"
#include "Helpers.h"

#include <cstdio>

namespace {

std::string lastText;
int32_t lastTimeMs = 0;

}  // namespace

void editorMessage(const std::string& text) {
    std::printf("%s\n", text.c_str());
    lastText = text;
    lastTimeMs = getTimeMs();
}

std::string shownEditorMessage(int32_t nowMs) {
    // Differences, not sums: the millisecond clock may wrap.
    const uint32_t age = static_cast<uint32_t>(nowMs) - static_cast<uint32_t>(lastTimeMs);
    return age < static_cast<uint32_t>(EDITOR_MESSAGE_SHOWN_MS) ? lastText : std::string();
}

void clearEditorMessage() { lastText.clear(); }
