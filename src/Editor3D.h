#pragma once
// The in-game world editor: a cursor on the grid of 10-unit cubes, its camera, the cube-type
// dialog and the overlay. It edits the world's indexed world.
#include "BasicVector.h"
#include "EditText.h"

#include <string>

class Font;
class IndexedWorld;
struct MouseEvent;

class Editor3D {
public:
    Int3 cursor;  // cube units
    Int3 aggregateStart;
    bool isAggregateStarted;
    Float3 cameraAngles;  // rest angles: pitch, yaw, roll
    int32_t cameraQuadrant;
    int32_t currentObjectType;
    int32_t currentCubeType;
    int32_t dialogStep;  // 0 while no cube-type dialog is open, then 1 to 10
    bool isModifyingCubeType;
    std::string dialogTextureNames[6];
    bool dialogTextureRepeat[3];
    bool dialogIsCollidable;
    EditText editText;
    IndexedWorld* indexedWorld;  // not owned
    float cameraDistance;

    Editor3D(Font* font, IndexedWorld* indexedWorld);

    // True only for the command that merged the second world file.
    bool handleEditorKey(int key, int nbObjectTypes);
    void handleEditorMouse(const MouseEvent& event);
    void updateEditorCamera();
    void drawEditorCursor(float edge);
    void drawEditorOverlay(Font* font, int nbObjectTypes);
};
