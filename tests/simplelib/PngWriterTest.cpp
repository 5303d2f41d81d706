/*
 * Checks writePngFile against the engine's PNG reader, read_png_file. Written pixels must come
 * back byte for byte, with the same size and three bytes per pixel. When writing fails, the
 * function returns false with a reason and leaves no file behind.
 */
#include "ImageLoader.h"
#include "PngWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

// What the writer stores, the engine's own PNG reader gives back, rows top first.
TEST(PngWriter, RoundTripThroughTheReader) {
    TempFolder temp;
    const int width = 5, height = 3;
    std::vector<unsigned char> pixels(width * height * 3);
    // i times 37 plus 11, truncated to a byte, makes neighbouring bytes differ (11, 48, 85, ...),
    // so a swapped channel or row would show.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 37 + 11);
    std::string why;
    ASSERT_TRUE(writePngFile("shot.png", width, height, pixels, why)) << why;

    FILE* file = std::fopen("shot.png", "rb");
    ASSERT_NE(file, nullptr);
    int w = 0, h = 0, bytesPerPixel = 0;
    std::string error;
    std::unique_ptr<unsigned char[]> read(read_png_file(file, "shot.png", w, h, bytesPerPixel, false, &error));
    std::fclose(file);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    ASSERT_EQ(bytesPerPixel, 3);
    EXPECT_EQ(std::vector<unsigned char>(read.get(), read.get() + pixels.size()), pixels);
}

TEST(PngWriter, FailuresLeaveNoFile) {
    TempFolder temp;
    std::string why;
    const std::vector<unsigned char> two(2 * 1 * 3, 0);
    // The folder does not exist, so opening the file fails.
    EXPECT_FALSE(writePngFile("missing/shot.png", 2, 1, two, why));
    EXPECT_FALSE(why.empty());
    // A 2 by 2 image needs 12 bytes, but only 6 are given. The next call asks for a zero-sized
    // image.
    EXPECT_FALSE(writePngFile("short.png", 2, 2, two, why));
    EXPECT_FALSE(writePngFile("empty.png", 0, 0, {}, why));
    EXPECT_FALSE(std::filesystem::exists("short.png"));
    EXPECT_FALSE(std::filesystem::exists("empty.png"));
}
