// The image loader's PNG decoding. Only the road with a reason is run: the fatal one leaves the
// library's structures to the exit, which a caught report would count as a leak.
#include "FuzzImage.h"
#include "ImageLoader.h"

static unsigned char* decodePng(FILE* file, int& width, int& height, int& bytesPerPixel, std::string* error) {
    return read_png_file(file, "fuzzed.png", width, height, bytesPerPixel, false, error);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkPictureDecoder(decodePng, data, size, false);
    return 0;
}
