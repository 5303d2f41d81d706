#pragma once
// What the fuzz targets share: a game folder written at start by the tests' own game writer
// (media, player frames, sounds, a small world), the fatal report caught back into the target,
// and, for the targets that need one, a GL context and a whole world. Run the targets on an X
// display (xvfb-run), from any folder: they work in a fresh temporary one, so give them their
// corpus folders and artifact prefix as absolute paths.
#include <cstddef>
#include <cstdint>
#include <string>

class World;

// Makes the temporary game folder the working directory; once per process.
void enterFuzzGameFolder();

// The world of the game folder, with its font, sounds and GL context; made on the first call.
World& fuzzWorld();

void writeFuzzFile(const std::string& name, const uint8_t* data, size_t size);

// Ends the run as a finding: libFuzzer keeps the input that got here.
[[noreturn]] void fuzzFinding(const std::string& what);
