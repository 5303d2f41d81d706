#include "Image.h"
#include "GLManager.h"
#include "ImageLoader.h"

#include <GL/gl.h>

#include <cstdio>

static bool allAlphaOpaque(const unsigned char* rgba, int width, int height) {
    const long long nbBytes = 4LL * width * height;
    for (long long i = 3; i < nbBytes; i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

Image::Image(DeviceManager* owner_, const std::string& filename_, bool verbose)
    : data(nullptr), width(0), height(0), isAlpha(false), isOpaque(true), textureId(0), owner(owner_), filename(filename_) {
    // Printed even when a verbose load prints its own "Loading image" line below: both are the console's.
    std::printf("Loading image '%s'\n", filename.c_str());
    data = loadImage(filename, width, height, isAlpha, verbose);
    // Known before the pixels may be freed; mipmaps of an opaque picture stay opaque.
    isOpaque = !isAlpha || allAlphaOpaque(data, width, height);
    textureId = GLManager::createTexture(data, width, height, isAlpha);
}

Image::~Image() {
    std::printf("Freeing image '%s'\n", filename.c_str());
    delete[] data;
    data = nullptr;
    glDeleteTextures(1, &textureId);
}
