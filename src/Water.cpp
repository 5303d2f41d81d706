#include "Water.h"
#include "GLManager.h"
#include "GLState.h"
#include "Helpers.h"
#include "Image.h"
#include "Scene2D.h"
#include "Scene3D.h"
#include "Sprite.h"
#include "SpriteManager.h"

#include <GL/gl.h>

#include <cmath>

Water::Water(float tileSize_)
    : size(30.f),
      repeat(0.f),
      tileSize(tileSize_),
      sprite(spriteManager->addSprite("water.png", 1)),
      tintColor(0, 104, 255, 128),
      position(0.f, -1.f, 0.f) {}

float waterLevelAt(int32_t timeMs) {
    const int32_t m = timeMs % 4000;
    const int32_t w = m <= 2000 ? m : 4000 - m;
    return static_cast<float>(-1.0 - w * 0.001);
}

void Water::updatePosition(const Float3& camera) {
    // The centre snaps to multiples of `repeat` world units, a count and not `tileSize`, as the water
    // has always moved: the texture keeps still only while `repeat` is a multiple of the tile.
    position.x() = repeat * std::trunc(camera.x() / repeat);
    position.z() = repeat * std::trunc(camera.z() / repeat);
    position.y() = waterLevelAt(getTimeMs());
}

void Water::draw() {
    glPushMatrix();
    glLoadMatrixf(scene3D->modelview);
    glTranslatef(position.x(), position.y(), position.z());
    applyCubeFaceState();
    const int texture = static_cast<int>(sprite->images[0]->getTextureId());
    const float planeSize[2] = {size, size}, planeRepeat[2] = {repeat, repeat};
    scene3D->drawPlane(planeSize, texture, planeRepeat, true);
    scene3D->drawPlane(planeSize, texture, planeRepeat, false);
    glPopMatrix();
}

void Water::drawUnderwaterTint(const Float3& camera) {
    if (!(position.y() > camera.y())) return;
    const Color saved = getCurrentColor();
    glColor4ub(tintColor.r, tintColor.g, tintColor.b, tintColor.a);
    scene2D->drawRect(Int2(0, 0), scene2D->sceneSize);
    glColor4ub(saved.r, saved.g, saved.b, saved.a);
}
