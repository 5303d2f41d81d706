#pragma once
// The editor's last word to the author: each message goes to standard output at once and stays
// on the overlay for a few seconds, so that a refusal is seen without watching the console.
#include <cstdint>
#include <string>

const int32_t EDITOR_MESSAGE_SHOWN_MS = 4000;

// Prints the line and keeps it as the one the overlay shows.
void editorMessage(const std::string& text);
// The message to show at nowMs (the getTimeMs clock): empty when none is recent.
std::string shownEditorMessage(int32_t nowMs);
void clearEditorMessage();
