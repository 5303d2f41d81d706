#pragma once
// Writes pictures as PNG files with libpng: the engine's screenshots.
#include <string>
#include <vector>

// pixels: rows top first, 3 bytes (RGB) a pixel. Returns false, with the reason in why, when the
// file cannot be written; a partly written file is removed.
bool writePngFile(const std::string& path, int width, int height, const std::vector<unsigned char>& pixels,
                  std::string& why);
