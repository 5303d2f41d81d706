#pragma once
// The one place that knows the engine runs on Linux/X11: clocks, sleeping, the modal message
// box and GL entry-point lookup. Everything else calls these and stays portable.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Microseconds from a monotonic clock; only differences are meaningful.
int64_t monotonicMicroseconds();

// The wall clock as whole seconds and microseconds within that second (0 to 999999).
void wallClock(int64_t& seconds, int64_t& microseconds);

void sleepMilliseconds(int milliseconds);

// Lets the heap keep what is freed for the next allocations instead of handing it back to the
// system at once: loading a world frees and allocates hundreds of thousands of small blocks.
void keepFreedMemory();

// Shows a modal box with a warning mark, the (multi-line) text and one OK button, and returns
// when OK is clicked or Enter or Escape is pressed. Returns at once, showing nothing, when the
// environment variable CUBIST_NO_DIALOG is set or no X display can be opened.
void showMessageBox(const std::string& title, const std::string& text);

// Address of a GL or GL extension function by name, or null.
void* getGLProcAddress(const char* name);

// Whether the display offers multisampled pixel formats (GLX_ARB_multisample).
bool hasMultisamplePixelFormats();

// The current GL window as the screen shows it, rows top first, 3 bytes (RGB) a pixel, black
// where the window lies off the screen; false when the display cannot give it.
bool readShownWindow(int& width, int& height, std::vector<unsigned char>& rgb);

// The running program's file, absolute; empty when it cannot be found.
std::string executablePath();

}  // namespace platform
