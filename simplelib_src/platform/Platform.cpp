#include "Platform.h"
#include "Helpers.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <malloc.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

#ifdef CUBIST_STEPPED_CLOCK
// Fuzz builds: every reading moves the clock on by one millisecond, so that an input meets the
// same times, and takes the same paths, on every run.
static int64_t steppedMicroseconds = 0;

int64_t monotonicMicroseconds() { return steppedMicroseconds += 1000; }

void wallClock(int64_t& seconds, int64_t& microseconds) {
    steppedMicroseconds += 1000;
    seconds = steppedMicroseconds / 1000000;
    microseconds = steppedMicroseconds % 1000000;
}
#else
int64_t monotonicMicroseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void wallClock(int64_t& seconds, int64_t& microseconds) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    seconds = tv.tv_sec;
    microseconds = tv.tv_usec;
}
#endif

void keepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
}

void sleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec left = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void* getGLProcAddress(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

bool hasMultisamplePixelFormats() {
    // The window's own connection when there is one; a private one otherwise.
    Display* display = glXGetCurrentDisplay();
    bool ownConnection = display == nullptr;
    if (ownConnection) display = XOpenDisplay(nullptr);
    if (!display) return false;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    bool found = isExtensionInList("GLX_ARB_multisample", extensions);
    if (ownConnection) XCloseDisplay(display);
    return found;
}

static bool xRequestFailed = false;
static int noteXError(Display*, XErrorEvent*) {
    xRequestFailed = true;
    return 0;
}

// The channel of a pixel that a colour mask selects, scaled to 0 ... 255.
static unsigned long channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
    return top == 255 ? value : value * 255 / top;
}

bool readShownWindow(int& width, int& height, std::vector<unsigned char>& rgb) {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window) return false;
    // The last swap must have reached the screen.
    glXWaitGL();
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    // Read from the screen itself: the window's own pixels cannot be read while any part of it
    // lies off the screen, and the screen is what the user sees. Parts off the screen stay black.
    const Window root = RootWindowOfScreen(attributes.screen);
    Window child;
    int left = 0, top = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child)) return false;
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + width, WidthOfScreen(attributes.screen));
    const int y1 = std::min(top + height, HeightOfScreen(attributes.screen));
    rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    if (x1 <= x0 || y1 <= y0) return true;
    xRequestFailed = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(noteXError);
    XImage* image = XGetImage(display, root, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image || xRequestFailed || !image->red_mask || !image->green_mask || !image->blue_mask) {
        if (image) XDestroyImage(image);
        return false;
    }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned long pixel = XGetPixel(image, x - x0, y - y0);
            unsigned char* out = &rgb[(static_cast<size_t>(y - top) * width + (x - left)) * 3];
            out[0] = static_cast<unsigned char>(channel(pixel, image->red_mask));
            out[1] = static_cast<unsigned char>(channel(pixel, image->green_mask));
            out[2] = static_cast<unsigned char>(channel(pixel, image->blue_mask));
        }
    XDestroyImage(image);
    return true;
}

std::string executablePath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) return "";
    return std::string(path, static_cast<size_t>(length));
}

}  // namespace platform
