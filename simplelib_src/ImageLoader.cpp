#include "ImageLoader.h"
#include "ErrorReport.h"
#include "platform/OpenFile.h"

#include <GL/glu.h>
#include <jpeglib.h>
#include <jerror.h>  // JWRN_JPEG_EOF
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>

// Larger pictures are refused before anything is allocated: 64 M pixels is 256 MB of RGBA.
static const int64_t MAX_IMAGE_PIXELS = 64LL * 1024 * 1024;

int powerOfTwoAtLeast(int n) {
    int p = 2;
    while (p < n) p *= 2;
    return p;
}

static bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

ImageFormat imageFormatOf(const std::string& path) {
    const size_t n = path.size();
    if (n > 4 && (endsWith(path, ".jpg") || endsWith(path, ".JPG"))) return IMAGE_JPEG;
    if (n > 5 && (endsWith(path, ".jpeg") || endsWith(path, ".JPEG"))) return IMAGE_JPEG;
    if (n > 4 && (endsWith(path, ".png") || endsWith(path, ".PNG"))) return IMAGE_PNG;
    if (n >= 4) {
        std::string last = path.substr(n - 4);
        for (char& c : last) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (last == ".TGA") return IMAGE_TGA;
    }
    return IMAGE_UNKNOWN;
}

// The one way out of a failed load: the fatal report, or, when the caller asked for the failure
// back, the reason in *error (with the library's own words in `detail`) and null.
static unsigned char* failed(std::string* error, const std::string& message, const std::string& detail = "") {
    if (!error) FATAL_ERROR(message);
    *error = detail.empty() ? message : message + " (" + detail + ")";
    return nullptr;
}

// Sizes a decoder is about to allocate for.
static bool isUsableSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE &&
           width * height <= MAX_IMAGE_PIXELS;
}

static std::string unusableSizeMessage(const char* format, const std::string& path, int64_t width, int64_t height) {
    return std::string(format) + " file '" + path + "': unusable picture size " + std::to_string(width) + " x " +
           std::to_string(height);
}

static unsigned char* loadImageFile(const std::string& path, int& width, int& height, bool& isAlpha, bool verbose,
                                    std::string* error) {
    if (verbose) {
        std::printf("Loading image '%s' ...", path.c_str());
        std::fflush(stdout);
    }
    FILE* file = platform::openFileForReading(path, "rb");
    if (!file) {
        const int why = errno;
        return failed(error, "loadImage: can't open '" + path + "'", std::strerror(why));
    }

    unsigned char* pixels = nullptr;
    int bytesPerPixel = 3;
    switch (imageFormatOf(path)) {
        case IMAGE_JPEG: pixels = loadJpeg(file, path, width, height, verbose, error); break;
        case IMAGE_PNG: pixels = read_png_file(file, path, width, height, bytesPerPixel, verbose, error); break;
        case IMAGE_TGA: pixels = readTGA(file, path, width, height, bytesPerPixel, verbose, error); break;
        // The path follows the text with no separator: the report has always read so.
        case IMAGE_UNKNOWN: std::fclose(file); return failed(error, "loadImage : File format not recognised" + path);
    }
    std::fclose(file);
    if (!pixels) return nullptr;  // the decoder has set *error
    isAlpha = bytesPerPixel == 4;

    int w2 = powerOfTwoAtLeast(width), h2 = powerOfTwoAtLeast(height);
    bool stretched = w2 != width || h2 != height;
    if (stretched) {
        unsigned char* scaled = new unsigned char[static_cast<size_t>(w2) * h2 * bytesPerPixel];
        GLenum format = isAlpha ? GL_RGBA : GL_RGB;
        // Rows are packed without padding on both sides; with GL's default alignment of 4 an RGB
        // row of 2 pixels would be written as 8 bytes, past the end of the buffer.
        GLint packAlignment, unpackAlignment;
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLint scaleResult =
            gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, pixels, w2, h2, GL_UNSIGNED_BYTE, scaled);
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
        if (scaleResult != 0) {
            delete[] scaled;
            delete[] pixels;
            return failed(error, "loadImage: cannot stretch '" + path + "' to " + std::to_string(w2) + " x " +
                                     std::to_string(h2));
        }
        delete[] pixels;
        pixels = scaled;
        width = w2;
        height = h2;
    }
    if (verbose) {
        // "streched" as the engine has always printed it: logs and tests match this line.
        if (stretched) std::printf(" (image was streched) ");
        std::printf("... done (width=%d height=%d isAlpha=%d)\n", width, height, isAlpha ? 1 : 0);
    }
    return pixels;
}

unsigned char* loadImage(const std::string& path, int& width, int& height, bool& isAlpha, bool verbose) {
    return loadImageFile(path, width, height, isAlpha, verbose, nullptr);
}

unsigned char* tryLoadImage(const std::string& path, int& width, int& height, bool& isAlpha, bool verbose,
                            std::string& error) {
    unsigned char* pixels = loadImageFile(path, width, height, isAlpha, verbose, &error);
    if (!pixels && verbose) std::printf("\n");
    return pixels;
}

// ---- JPEG

namespace {
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf returnPoint;
    bool keepsMessage;  // for a caller that wants the failure back, instead of printing it
    char message[JMSG_LENGTH_MAX];
    void (*libraryEmitMessage)(j_common_ptr, int);
};

// The library's message goes out as usual (or is kept); then control returns to the decoder
// instead of exit.
void jpegErrorExit(j_common_ptr info) {
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    if (error->keepsMessage)
        (*info->err->format_message)(info, error->message);
    else
        (*info->err->output_message)(info);
    std::longjmp(error->returnPoint, 1);
}

// A file that ends early is a broken picture, not a grey-padded one. Other messages go to the
// library's own routine, which prints a picture's first warning and only counts the rest.
void jpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(info);
    reinterpret_cast<JpegError*>(info->err)->libraryEmitMessage(info, level);
}
}  // namespace

unsigned char* loadJpeg(FILE* file, const std::string& path, int& width, int& height, bool verbose,
                        std::string* error) {
    if (verbose) {
        std::printf("(jpeg)");
        std::fflush(stdout);
    }
    jpeg_decompress_struct info;
    // "chmu1" and "chmu2" are printed for every JPEG, verbose or not: the console has always shown them.
    std::printf("chmu1\n");
    JpegError jpegError;
    info.err = jpeg_std_error(&jpegError.manager);
    std::printf("chmu2\n");
    jpegError.manager.error_exit = jpegErrorExit;
    jpegError.libraryEmitMessage = jpegError.manager.emit_message;
    jpegError.manager.emit_message = jpegEmitMessage;
    jpegError.keepsMessage = error != nullptr;
    jpegError.message[0] = '\0';
    unsigned char* volatile pixels = nullptr;
    if (setjmp(jpegError.returnPoint)) {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        return failed(error, "loadJpeg : cannot load jpeg file", jpegError.message);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Before decompression starts: it already allocates by these sizes.
    if (!isUsableSize(info.image_width, info.image_height)) {
        const int64_t w = info.image_width, h = info.image_height;
        jpeg_destroy_decompress(&info);
        return failed(error, unusableSizeMessage("JPEG", path, w, h));
    }
    // Grey pictures come out as RGB like every other.
    if (info.jpeg_color_space == JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || !isUsableSize(info.output_width, info.output_height)) {
        const bool isRgb = info.output_components == 3;
        const int64_t w = info.output_width, h = info.output_height;
        jpeg_destroy_decompress(&info);
        if (!isRgb) return failed(error, "JPEG file '" + path + "': only RGB and grey pictures are supported");
        return failed(error, unusableSizeMessage("JPEG", path, w, h));
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    pixels = new unsigned char[rowBytes * height];
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(rowBytes), 1);
    while (info.output_scanline < info.output_height) {
        int decoded = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, row, 1);
        std::memcpy(pixels + rowBytes * (height - 1 - decoded), row[0], rowBytes);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// ---- PNG

namespace {
// libpng's words for a caller that wants the failure back, instead of printing them.
struct PngMessage {
    char text[256];
};

void pngKeepError(png_structp png, png_const_charp message) {
    PngMessage* kept = static_cast<PngMessage*>(png_get_error_ptr(png));
    std::snprintf(kept->text, sizeof kept->text, "%s", message);
    png_longjmp(png, 1);
}
}  // namespace

[[noreturn]] static void pngFailure(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    FATAL_ERROR(message);
}

// A failed step: at once in the fatal report, or the decoder's structures released and the
// reason handed back.
static unsigned char* pngFailed(std::string* error, const char* message, png_structp png = nullptr,
                                png_infop info = nullptr, const char* detail = "") {
    if (!error) pngFailure(message);
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return failed(error, message, detail);
}

unsigned char* read_png_file(FILE* file, const std::string& path, int& width, int& height, int& bytesPerPixel,
                             bool verbose, std::string* error) {
    if (verbose) {
        std::printf("(png)");
        std::fflush(stdout);
    }
    unsigned char header[8];
    if (std::fread(header, 1, 8, file) != 8 || png_sig_cmp(header, 0, 8))
        return pngFailed(error, "[read_png_file] File is not recognized as a PNG file");
    PngMessage libraryMessage = {};
    png_structp png = error ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &libraryMessage, pngKeepError, nullptr)
                            : png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return pngFailed(error, "[read_png_file] png_create_read_struct failed");
    png_infop info = png_create_info_struct(png);
    if (!info) return pngFailed(error, "[read_png_file] png_create_info_struct failed", png);

    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)))
        return pngFailed(error, "[read_png_file] Error during init_io", png, info, libraryMessage.text);
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!isUsableSize(w, h)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return failed(error, unusableSizeMessage("PNG", path, w, h));
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);

    // Palette, grey and 16-bit RGB storage become 8-bit RGB or RGBA; 16-bit RGBA is narrowed
    // after reading, keeping each sample's high byte.
    int colorType = png_get_color_type(png, info), bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (bitDepth == 16 && colorType != PNG_COLOR_TYPE_RGB_ALPHA) png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (setjmp(png_jmpbuf(png))) {
        delete[] rows;
        delete[] pixels;
        return pngFailed(error, "[read_png_file] Error during read_image", png, info, libraryMessage.text);
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels = new unsigned char[rowBytes * height];
    rows = new png_bytep[height];
    for (int y = 0; y < height; ++y) rows[y] = pixels + rowBytes * y;
    png_read_image(png, rows);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);

    unsigned char* decoded = pixels;
    bytesPerPixel = static_cast<int>(rowBytes / width);
    if (bytesPerPixel == 8) {
        unsigned char* narrow = new unsigned char[static_cast<size_t>(width) * height * 4];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 4; ++x)
                narrow[(static_cast<size_t>(y) * width * 4) + x] = decoded[rowBytes * y + x * 2];
        delete[] decoded;
        decoded = narrow;
        bytesPerPixel = 4;
    }
    if (bytesPerPixel != 3 && bytesPerPixel != 4) {
        delete[] decoded;
        return failed(
            error, "PNG file '" + path + "': pixels of " + std::to_string(bytesPerPixel) + " bytes are not supported");
    }
    return decoded;
}
