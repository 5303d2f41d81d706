// The non-fatal load: every kind of unreadable picture comes back as a reason, the process goes
// on, and the decoders still work afterwards.
#include "CaptureOutput.h"
#include "GLTestContext.h"
#include "ImageLoader.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "TestPictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// An 18-byte true-colour TGA header.
std::string tgaHeader(int type, int width, int height, int depth) {
    // Identifier length 0, map type 0 and the image type come first, then nine zero bytes of map
    // fields and origin. Width and height follow, low byte first, then the bits per pixel and a
    // descriptor of 0.
    return std::string{0, 0, static_cast<char>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0} +
           std::string{static_cast<char>(width & 255), static_cast<char>(width >> 8), static_cast<char>(height & 255),
                       static_cast<char>(height >> 8), static_cast<char>(depth),      0};
}

// A whole PNG, one row 20000 pixels wide: wider than any accepted picture.
void writeWidePng(const std::string& path) {
    // The header is valid, but a width of 20000 is unusable even with a height of 1, so the
    // picture is rejected by size.
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 20000, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One zeroed RGB row of 20000 * 3 bytes is the whole image.
    std::vector<unsigned char> row(20000 * 3, 0);
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

class ImageLoaderRecovery : public testing::Test {
protected:
    void SetUp() override { ensureGLContext(); }
    TempFolder folder;
};

}  // namespace

TEST_F(ImageLoaderRecovery, UnreadablePicturesGiveTheReason) {
    // Each file fails at a different stage: a missing file, an unknown extension, a bad signature,
    // cut pixel data, a cut header, an oversized picture, bad JPEG data, an unknown TGA type, a
    // short TGA, and a 128-pixel raw packet backed by 20 bytes.
    writeFileBytes("text.png", "not a picture at all");
    writePng("whole.png", 64, 64, true, std::vector<unsigned char>(64 * 64 * 4, 77));
    const std::string png = readFileBytes("whole.png");
    writeFileBytes("cut.png", png.substr(0, png.size() / 2));
    writeFileBytes("header.png", png.substr(0, 20));
    writeWidePng("wide.png");
    writeFileBytes("noise.jpg", "\xFF\xD8\xFF\x01garbage");
    std::vector<unsigned char> pixels(64 * 64 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    writeJpeg("cut.jpg", 64, 64, false, pixels, 600);
    writePng("photo.Jpg", 2, 2, false, std::vector<unsigned char>(12, 0));
    writeFileBytes("type5.tga", tgaHeader(5, 1, 1, 24) + "abc");
    writeFileBytes("short.tga", tgaHeader(2, 100, 100, 24) + "\x01\x02\x03");
    writeFileBytes("runs.tga", tgaHeader(10, 300, 1, 24) + "\x7F" + std::string(20, '\x01'));

    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.png", "loadImage: can't open 'missing.png' (No such file or directory)"},
        {"photo.Jpg", "loadImage : File format not recognisedphoto.Jpg"},
        {"text.png", "[read_png_file] File is not recognized as a PNG file"},
        {"cut.png", "[read_png_file] Error during read_image ("},
        {"header.png", "[read_png_file] Error during init_io ("},
        {"wide.png", "PNG file 'wide.png': unusable picture size 20000 x 1"},
        {"noise.jpg", "loadJpeg : cannot load jpeg file ("},
        {"cut.jpg", "loadJpeg : cannot load jpeg file ("},
        {"type5.tga", "error: unknown TGA image type 5!"},
        {"short.tga", "TGA file 'short.tga': the file is too short for a 100 x 100 picture"},
        {"runs.tga", "TGA file 'runs.tga': the file ends inside a pixel"},
    };
    // The outputs start fresh for each case, and the fifth argument, true, asks for the verbose
    // line that the console checks expect.
    for (const Case& c : cases) {
        int width = 0, height = 0;
        bool isAlpha = false;
        std::string error;
        CaptureStdout out;
        // A failure returns null with the reason in error instead of ending the process. Reasons
        // from the libraries carry their own detail in parentheses, so only the start is compared.
        EXPECT_EQ(tryLoadImage(c.name, width, height, isAlpha, true, error), nullptr) << c.name;
        const std::string console = out.take();
        EXPECT_THAT(error, testing::StartsWith(c.reason)) << c.name;
        // The verbose line is ended, so the caller's own line starts on a line of its own.
        EXPECT_THAT(console, testing::StartsWith(std::string("Loading image '") + c.name + "' ...")) << c.name;
        EXPECT_THAT(console, testing::EndsWith("\n")) << c.name;
    }

    // The decoders are whole again after the failures: a good picture loads as loadImage loads it.
    writePng("good.png", 3, 2, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    int width = 0, height = 0, fatalWidth = 0, fatalHeight = 0;
    // The alpha flags start true, so each call must set them to false itself.
    bool isAlpha = true, fatalIsAlpha = true;
    std::string error;
    // The 3 x 2 picture is stretched to 4 x 2, and its bytes must match what loadImage returns for
    // the same file.
    unsigned char* loaded = tryLoadImage("good.png", width, height, isAlpha, false, error);
    unsigned char* expected = loadImage("good.png", fatalWidth, fatalHeight, fatalIsAlpha, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    EXPECT_FALSE(isAlpha);
    EXPECT_EQ(std::vector<unsigned char>(loaded, loaded + 4 * 2 * 3),
              std::vector<unsigned char>(expected, expected + 4 * 2 * 3));
    delete[] loaded;
    delete[] expected;
}
