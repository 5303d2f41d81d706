#pragma once
// The editor of a real World, on a world file in a fresh game folder whose cube types show the
// pictures red.png, green.png and blue.png, for the tests that drive the editor with keys.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Editor3D;
class Font;
class World;

class EditorWorldTest : public testing::Test {
protected:
    // Writes the three pictures, the game folder with this world file, and makes the World.
    void makeWorld(const std::string& worldFile);
    void TearDown() override;
    // One key, with the given keys held meanwhile; what it printed. The editor's answer goes
    // to lastResult.
    std::string pressKey(int key, const std::vector<int>& held, int nbObjectTypes);
    size_t nbObjects() const;

    TempFolder folder;
    Font* font = nullptr;
    World* world = nullptr;
    Editor3D* editor = nullptr;
    bool lastResult = false;
};
