/*
 * Provides the shared fixture for editor tests. makeWorld writes three grey cube textures and the
 * given world file, then builds a World with its own Font and keeps a pointer to its editor.
 * pressKey holds the given keys around one handleEditorKey call, stores its result in lastResult
 * and returns the console. nbObjects counts objects across every region. TearDown deletes the
 * world and the font and releases every key.
 */
#include "EditorWorld.h"
#include "CaptureOutput.h"
#include "Font.h"
#include "GLTestContext.h"
#include "KeyboardManager.h"
#include "Region.h"
#include "Scene3D.h"
#include "TestGame.h"
#include "TestPictures.h"
#include "World.h"
#include "WorldIndexator.h"

void EditorWorldTest::makeWorld(const std::string& worldFile) {
    ensureGLContext();
    scene3D->farPlane = 10000.f;
    for (const char* name : {"red.png", "green.png", "blue.png"}) writeCubeTexture(".", name, 100, 100, 100);
    writeGameFolder(".", worldFile);
    CaptureStdout quiet;
    font = new Font();
    world = new World(font, testSoundManager());
    editor = &world->editor;
}

void EditorWorldTest::TearDown() {
    CaptureStdout quiet;
    delete world;
    delete font;
    for (bool& key : keyboardManager->keys) key = false;
}

std::string EditorWorldTest::pressKey(int key, const std::vector<int>& held, int nbObjectTypes) {
    for (int h : held) keyboardManager->keys[h] = true;
    CaptureStdout out;
    // Only the low byte of key is passed, so 256 + 'a' acts as 'a'.
    lastResult = editor->handleEditorKey(key & 255, nbObjectTypes);
    for (int h : held) keyboardManager->keys[h] = false;
    return out.take();
}

size_t EditorWorldTest::nbObjects() const {
    size_t n = 0;
    for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) n += worldIndexator->tableRegions[i]->objects.size();
    return n;
}
