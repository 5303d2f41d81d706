#pragma once
// The three picture decoders share one check: with a reason asked for, a file gives either a
// whole picture of a usable size or null with the reason, and nothing stays allocated; where
// the fatal road leaves nothing behind either, it must accept exactly the same files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// decode(file, width, height, bytesPerPixel, error) for one format; error null is the fatal road.
using PictureDecoder = unsigned char* (*)(FILE*, int&, int&, int&, std::string*);

void checkPictureDecoder(PictureDecoder decode, const uint8_t* data, size_t size, bool withFatalRoad);
