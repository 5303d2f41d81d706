// The image loader's JPEG decoding, on both of its roads.
#include "FuzzImage.h"
#include "ImageLoader.h"

static unsigned char* decodeJpeg(FILE* file, int& width, int& height, int& bytesPerPixel, std::string* error) {
    bytesPerPixel = 3;
    return loadJpeg(file, "fuzzed.jpg", width, height, false, error);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkPictureDecoder(decodeJpeg, data, size, true);
    return 0;
}
