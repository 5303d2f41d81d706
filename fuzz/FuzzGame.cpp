/*
 * Sets up one game world shared by all fuzz inputs in a process. The world lives in a temporary
 * folder with two cube textures and a world file holding two zones and one object. fuzzWorld
 * enters that folder and gets a GL context before it builds the World, and it does this once.
 * writeFuzzFile turns input bytes into a file. fuzzFinding reports problems on stderr and aborts.
 */
#include "FuzzGame.h"
#include "CaptureOutput.h"
#include "Font.h"
#include "GLTestContext.h"
#include "ScriptState.h"
#include "TestGame.h"
#include "World.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

void enterFuzzGameFolder() {
    static bool entered = false;
    // The flag makes later calls return at once, so the folder is made and entered only once.
    if (entered) return;
    entered = true;
    char folder[] = "/tmp/cubist-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) fuzzFinding("cannot make the temporary game folder");
    writeCubeTexture(".", "stone.png", 120, 120, 120);
    writeCubeTexture(".", "grass.png", 40, 160, 40);
    // The textures are listed in order, so stone.png comes before grass.png.
    writeGameFolder(".", worldFileBytes({"stone.png", "grass.png"},
                                        {{{15.f, 5.f, 15.f}, {10.f, 10.f, 10.f}, 0, 0},
                                         {{-25.f, 5.f, 35.f}, {30.f, 10.f, 10.f}, 1, 5}},
                                        {{{5.f, 5.f, 5.f}, 0}}));
}

World& fuzzWorld() {
    static World* world = nullptr;
    if (world) return *world;
    enterFuzzGameFolder();
    // A GL context must exist before the World is built.
    ensureGLContext();
    CaptureStdout quiet;
    Font* gameFont = new Font();
    world = new World(gameFont, testSoundManager());
    currentWorld = world;
    return *world;
}

void writeFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed write shows in the stream state; it is reported as a finding, which aborts.
    if (!out) fuzzFinding("cannot write '" + name + "'");
}

void fuzzFinding(const std::string& what) {
    std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
    // Aborting ends the run as a crash, so the fuzzer records the input that caused it.
    std::abort();
}
