/*
 * Saves RGB pictures as PNG files with libpng, turning libpng failures into a reason string and a
 * false result. writePngFile checks the pixel count and opens the file, writeRows drives libpng
 * under setjmp, and any failure removes the file.
 */
#include "PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

static void pngWriteError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    longjmp(png_jmpbuf(png), 1);
}

static void pngWriteWarning(png_structp, png_const_charp) {}

// Everything libpng may jump out of lives here, with no object that needs destroying.
static bool writeRows(FILE* file, int width, int height, const unsigned char* pixels, std::string& why) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, pngWriteError, pngWriteWarning);
    if (!png) {
        why = "libpng cannot start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // A libpng error jumps here with why already filled; only a missing info struct leaves it
    // empty.
    if (!info || setjmp(png_jmpbuf(png))) {
        if (why.empty()) why = "libpng cannot start";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // Each row starts width * 3 bytes after the previous one: for width 4, row 2 starts at byte
    // 24.
    for (int row = 0; row < height; ++row) png_write_row(png, const_cast<png_bytep>(pixels + row * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePngFile(const std::string& path, int width, int height, const std::vector<unsigned char>& pixels,
                  std::string& why) {
    why.clear();
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 3) {
        why = "the picture has no pixels or the wrong number of them";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        why = "cannot create the file";
        return false;
    }
    bool written = writeRows(file, width, height, pixels.data(), why);
    if (std::fclose(file) != 0 && written) {
        written = false;
        why = "cannot finish the file";
    }
    if (!written) std::remove(path.c_str());
    return written;
}
