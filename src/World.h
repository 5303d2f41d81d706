#pragma once
// The one object through which the engine sees the cube world: it owns the world data, the
// editor, the player and the sky, places the sun every frame, and runs the 3D and 2D passes.
#include "Color.h"
#include "Editor3D.h"
#include "IndexedWorld.h"
#include "Object3D.h"

class Font;
class Player;
class ScriptHost;
class Sky;
class SoundManager;

// The K key stops lowering the view distance here: at a few units the water has no size and at
// none the far plane is not in front of the camera.
const float MIN_VIEW_DISTANCE = 10.f;

class World : public Object3D {
public:
    bool editorMode;
    IndexedWorld indexedWorld;
    Editor3D editor;
    Font* font;  // not owned
    Player* player;
    bool isEditorAllowed;
    // The script's isFullScreenSpriteDrawn (ScriptState.h) is the master; draw2D copies it here, so
    // it takes effect from the next frame's manage and 3D pass.
    bool isFullScreenSpriteShown;  // the script shows a full-screen picture: no 3D pass, no player
    Sky* sky;
    Color worldFogColor;  // a copy of the script's fogColor, made by Engine::loop every frame
    // The master copy. draw hands it to the region index (worldIndexator->viewDistance) before
    // drawing the regions, so manage's region update runs with the value of the previous frame's
    // draw, and the first update, before any draw, with the index's own 0.
    float viewDistance;  // world units

    World(Font* font, SoundManager* soundManager);
    ~World() override;

    bool containsPoint(const Float3& p) override;
    // True when `to` lies in a collidable cube; `out` then gets `from`.
    bool collide(const Float3& from, const Float3& to, Float3& out) override;
    bool intersectSegment(const Float3& a, const Float3& b, Float3& out) override;
    void draw() override;

    void manage(ScriptHost* script);
    void placeWorldCamera();
    void draw2D(int nbObjectTypes);
};
