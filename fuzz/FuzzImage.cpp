/*
 * Runs one picture decoder over the fuzz input, read in place through a memory stream, and checks
 * the result. A refusal must carry a reason, and an accepted picture must have a usable size with
 * every promised byte present. The pixels are freed afterwards. With the fatal road on, the same
 * bytes are decoded again with no reason asked for, and the two outcomes are compared.
 */
#include "FuzzImage.h"
#include "FatalReportCatcher.h"
#include "FuzzGame.h"
#include "ImageLoader.h"

#include <vector>

namespace {

// Null when the decoder gave up; the pixels are checked and freed here.
bool decodeFrom(PictureDecoder decode, const uint8_t* data, size_t size, std::string* error) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return false;
    int width = -1, height = -1, bytesPerPixel = -1;
    unsigned char* pixels = nullptr;
    struct Closer {
        FILE* file;
        ~Closer() { std::fclose(file); }
    } closer{file};
    pixels = decode(file, width, height, bytesPerPixel, error);
    if (!pixels) {
        if (error && error->empty()) fuzzFinding("a picture was refused without a reason");
        return false;
    }
    if (width <= 0 || height <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE ||
        (bytesPerPixel != 3 && bytesPerPixel != 4))
        fuzzFinding("a decoded picture of unusable size " + std::to_string(width) + " x " + std::to_string(height) +
                    " x " + std::to_string(bytesPerPixel));
    // Every byte of the promised size must be there (the address checker sees a short buffer).
    const size_t bytes = static_cast<size_t>(width) * height * bytesPerPixel;
    // The volatile reads of the first and last byte, pixels[0] and pixels[23] for 3 x 2 x 4, keep
    // both loads in place.
    volatile unsigned sum = pixels[0] + pixels[bytes - 1];
    (void)sum;
    delete[] pixels;
    return true;
}

}  // namespace

void checkPictureDecoder(PictureDecoder decode, const uint8_t* data, size_t size, bool withFatalRoad) {
    std::string error;
    const bool decoded = decodeFrom(decode, data, size, &error);
    if (!withFatalRoad) return;
    bool fatalDecoded = false;
    const bool fatal = catchFatalReport([&] { fatalDecoded = decodeFrom(decode, data, size, nullptr); }).has_value();
    // With no report caught, the fatal road must succeed, and its success must match the first
    // decode.
    if (fatal == fatalDecoded || fatalDecoded != decoded)
        fuzzFinding("the fatal and the non-fatal decoding disagree about the file");
}
