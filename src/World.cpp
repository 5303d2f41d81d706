#include "World.h"
#include "Animated3DModel.h"
#include "CubeZoneStaticShadows.h"
#include "CustomObject.h"
#include "EngineConstants.h"
#include "GLManager.h"
#include "KeyboardManager.h"
#include "Player.h"
#include "Scene3D.h"
#include "ScriptState.h"
#include "Sky.h"
#include "Water.h"
#include "VBO.h"
#include "WorldIndexator.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

World::World(Font* font_, SoundManager* soundManager)
    : editorMode(false),
      indexedWorld(font_, soundManager),
      editor(font_, &indexedWorld),
      font(font_),
      player(nullptr),
      isEditorAllowed(true),
      isFullScreenSpriteShown(false),
      sky(nullptr),
      worldFogColor(255, 255, 255, 255),
      viewDistance(1500.f) {
    scene3D->fov = 90.f;
    scene3D->setLighting(true);
    std::printf("==== Loading player\n");
    player = new Player(soundManager);
    std::printf("==== Player loaded\n");
    // From the far plane before the first update sets it: the sky's edge is 9999 for good, and faces
    // beyond the later far plane are clipped, as the world has always been drawn.
    sky = new Sky(scene3D->farPlane - 1.f);
}

World::~World() {
    delete player;
    player = nullptr;
    delete sky;
    sky = nullptr;
}

bool World::containsPoint(const Float3& p) { return worldIndexator->isPointInside(p); }

bool World::collide(const Float3& from, const Float3& to, Float3& out) {
    if (!worldIndexator->isPointInside(to)) return false;
    out = from;
    return true;
}

bool World::intersectSegment(const Float3& a, const Float3& b, Float3& out) {
    return worldIndexator->segmentQuery(a, b, out);
}

void World::manage(ScriptHost* script) {
    scene3D->farPlane = 2.f * viewDistance;
    // Each cursor coordinate becomes a float before the product, where the editor multiplies in
    // int first: the sun's place has always been computed this way (they differ past 2^24 cubes).
    const float edge = CUBE_EDGE;
    const Float3 base = editorMode
                            ? Float3(editor.cursor.x() * edge, editor.cursor.y() * edge, editor.cursor.z() * edge)
                            : player->model->position + Float3(0.f, SUN_ABOVE_PLAYER, 0.f);
    const Float3 sun = base + SUN_OFFSET;
    for (int axis = 0; axis < 3; ++axis) scene3D->lightPosition[0][axis] = sun[axis];
    scene3D->lightDistance[0] = -1.f;
    glEnable(GL_LIGHT0);
    scene3D->lightEnabled[0] = true;
    currentScript = script;
    indexedWorld.resetCubeTypeUse();
    beginObjectFrame();
    worldIndexator->updateRegions();
    indexedWorld.freeUnusedCubeTextures();
    unloadUnusedObjectTypes();
    if (editorMode || isFullScreenSpriteShown) return;
    // Only the lower-case codes: Shift + I or K does nothing.
    if (keyboardManager->keys[static_cast<int>('i')])
        viewDistance += periodDuration * 0.001;
    else if (keyboardManager->keys[static_cast<int>('k')])
        viewDistance = std::max(static_cast<float>(viewDistance - periodDuration * 0.001), MIN_VIEW_DISTANCE);
    player->movePlayer(*this);
}

void World::placeWorldCamera() {
    if (editorMode)
        editor.updateEditorCamera();
    else
        scene3D->placeCamera(player->model->position + Float3(0.f, CAMERA_ABOVE_PLAYER, 0.f), player->cameraDistance);
}

void World::draw() {
    nbVerticesSent = 0;
    glDisable(GL_FOG);
    if (isFullScreenSpriteShown) return;
    sky->draw();
    glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
    scene3D->setLighting(true);
    player->drawPlayer();
    scene3D->setLighting(false);
    scene3D->setFog(worldFogColor, viewDistance - 400.f);
    worldIndexator->viewDistance = viewDistance;
    worldIndexator->drawRegions(editorMode);
    indexedWorld.drawWater(2.f * viewDistance);
    glDisable(GL_FOG);
    if (editorMode) editor.drawEditorCursor(2.5f);
}

void World::draw2D(int nbObjectTypes) {
    isFullScreenSpriteShown = isFullScreenSpriteDrawn;
    if (!isFullScreenSpriteShown) {
        glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
        if (editorMode) editor.drawEditorOverlay(font, nbObjectTypes);
    }
    // Outside the test above: the tint covers a full-screen sprite too, as it always has.
    if (indexedWorld.isWaterEnabled) indexedWorld.water->drawUnderwaterTint(scene3D->camera.position());
}
