#pragma once
// What the asset tools share: an RGBA picture, its PNG writer, and the way they stop.
#include <cstdio>
#include <string>
#include <vector>

// Prints "<tool>: <message>" and exits with code 1.
[[noreturn]] void fail(const std::string& message);
extern const char* toolName;

struct Rgba {
    int width, height;
    std::vector<unsigned char> pixels;  // rows top first, 4 bytes a pixel
    Rgba(int w, int h, unsigned char fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, fill) {}
    unsigned char* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    // Components clamped to 0..255.
    void set(int x, int y, float r, float g, float b, float a = 255.f);
};

// No time stamp: the same picture gives the same bytes.
void writePng(const std::string& path, const Rgba& image);
