/*
 * Shared work of the asset tools: exiting on error, clamped pixel writes, and encoding an Rgba as
 * an 8-bit RGBA PNG, row by row.
 */
#include "ToolImage.h"

#include <png.h>

#include <cmath>
#include <cstdlib>

void fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", toolName, message.c_str());
    std::exit(1);
}

void Rgba::set(int x, int y, float r, float g, float b, float a) {
    unsigned char* p = at(x, y);
    const float v[4] = {r, g, b, a};
    // Clamping before the cast keeps out-of-range floats defined: 300 gives 255, -4 gives 0, and
    // 12.9 truncates to 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(std::fmin(255.f, std::fmax(0.f, v[i])));
}

void writePng(const std::string& path, const Rgba& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on an encoding error, and fail then exits, so no later call runs.
    if (setjmp(png_jmpbuf(png))) fail("cannot encode " + path);
    png_init_io(png, f);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Row y starts y * width * 4 bytes in, which matches the top-first layout.
    for (int y = 0; y < image.height; ++y) png_write_row(png, &image.pixels[static_cast<size_t>(y) * image.width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}
