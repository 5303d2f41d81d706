#include "ImageLoader.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "TestPictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Decodes a picture with stray bytes before two markers of its header (one warning each), then
// ends the process: 0 when the picture decoded whole.
void decodeWithTwoWarnings() {
    TempFolder folder;
    writeJpeg("w.jpg", 16, 16, false, std::vector<unsigned char>(16 * 16 * 3, 90));
    std::string bytes = readFileBytes("w.jpg");
    for (const char* marker : {"\xFF\xC4", "\xFF\xC0"}) {
        const size_t at = bytes.find(marker);
        if (at == std::string::npos) std::exit(2);
        bytes.insert(at, "\x01\x02\x03");
    }
    writeFileBytes("w.jpg", bytes);
    FILE* file = std::fopen("w.jpg", "rb");
    int width = 0, height = 0;
    unsigned char* pixels = loadJpeg(file, "w.jpg", width, height, false);
    std::fclose(file);
    delete[] pixels;
    std::exit(width == 16 && height == 16 ? 0 : 3);
}

}  // namespace

// A damaged picture may raise many warnings: libjpeg's own routine prints the first of a picture
// and only counts the rest, and the decoder keeps that behaviour.
TEST(JpegWarningsDeathTest, OnlyThePictureFirstWarningIsPrinted) {
    EXPECT_EXIT(decodeWithTwoWarnings(), testing::ExitedWithCode(0),
                testing::AllOf(testing::HasSubstr("Corrupt JPEG data: 3 extraneous bytes before marker 0xc"),
                               testing::Not(testing::ContainsRegex("extraneous.*extraneous"))));
}
