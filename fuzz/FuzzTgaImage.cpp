// The TGA reader, on both of its roads.
#include "FuzzImage.h"
#include "ImageLoader.h"

static unsigned char* decodeTga(FILE* file, int& width, int& height, int& bytesPerPixel, std::string* error) {
    return readTGA(file, "fuzzed.tga", width, height, bytesPerPixel, false, error);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkPictureDecoder(decodeTga, data, size, true);
    return 0;
}
