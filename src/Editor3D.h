#pragma once
// The in-game world editor: a cursor on the grid of 10-unit cubes, its camera, the cube-type
// dialog and the overlay. It edits the world's indexed world. Positions here are in cube units
// (one unit = 10 world units) unless a name says otherwise.
#include "BasicVector.h"
#include "EditText.h"
#include "EditorAutosave.h"
#include "EditorHistory.h"
#include "EditorTextLayout.h"

#include <string>
#include <vector>

class CubeZone;
class Font;
class IndexedWorld;
struct MouseEvent;

class Editor3D {
public:
    Int3 cursor;
    Int3 aggregateStart;  // the first corner of the aggregate being built
    bool isAggregateStarted;
    Float3 cameraAngles;     // rest angles, degrees: pitch, yaw, roll
    int32_t cameraQuadrant;  // 0 to 3: the quarter turn the camera faces, for the arrow keys
    int32_t currentObjectType;
    int32_t currentCubeType;
    int32_t dialogStep;  // 0 while no cube-type dialog is open, then 1 to 10
    bool isModifyingCubeType;
    std::string dialogTextureNames[6];  // top, bottom, front, back, left, right
    bool dialogTextureRepeat[3];        // x, y, z
    bool dialogIsCollidable;            // kept from the previous dialog until answered
    EditText editText;
    IndexedWorld* indexedWorld;  // not owned
    float cameraDistance;        // world units from the cursor
    EditorHistory history;       // Ctrl + Z and Ctrl + Y
    EditorAutosave autosave;

    Editor3D(Font* font, IndexedWorld* indexedWorld);

    // One key in editor mode; nbObjectTypes is the script's number of object types. True only
    // when the second world file was merged (the engine then empties the script's variables).
    bool handleEditorKey(int key, int nbObjectTypes);
    void handleEditorMouse(const MouseEvent& event);
    void updateEditorCamera();
    void drawEditorCursor(float edge);
    void drawEditorOverlay(Font* font, int nbObjectTypes);
    // Where each line of the F1 help goes in the current scene.
    HelpLayout helpLayout(Font* font) const;

    // The box between two cursor points, cut at region borders into one zone per region.
    // False when a piece could not be filed; the pieces before it stay.
    bool addCubeAggregate(const Int3& corner1, const Int3& corner2, int type);
    // One zone; the corners must differ on every axis.
    bool addCubeBox(const Int3& corner1, const Int3& corner2, int type);
    // The cursor step of an arrow or page key for the camera's quadrant; (0, 0, 0) for others.
    Int3 keyDirection(int key) const;
    // Cubes along a region's edge: 32 with the standard region size.
    int regionSizeInCubes() const;

private:
    // One call of addCubeAggregate held back while a generation is checked.
    struct PendingAggregate {
        Int3 corner1, corner2;
        int type;
    };
    std::vector<PendingAggregate>* pendingAggregates = nullptr;  // set while generation is checked

    bool applyEditorKey(int key, int nbObjectTypes);
    bool beginHistoryStep(int key);
    void undoOrRedo(bool redo);
    void handleDialogKey(int key);
    // Whether the six pictures of the dialog can be read in both folders; prints the refusal.
    bool dialogPicturesReadable(const char* refusal) const;
    // Whether the region table may grow over the table indices lo to hi; prints the refusal.
    bool tableCanHold(const Int3& lo, const Int3& hi) const;
    bool tableCanHoldCubes(const Int3& corner1, const Int3& corner2) const;
    bool scriptKnowsObjectType(int type) const;
    void openDialog(bool modify);
    void handleCursorKey(int c, int nbObjectTypes);
    void generate(bool fromHeightmap);
    void generateTerrain(bool fromHeightmap, int typeBody, int typeTop);
    void computeShadows(bool allRegions);
    void addObjectAtCursor(int nbObjectTypes);
    void deleteAtCursor();
    static std::string zoneText(const CubeZone& zone);
};
