/*
 * Loads the six face pictures through the sprite manager and keeps their texture ids. It draws
 * them as a box centred on the camera, and the destructor gives the sprites back.
 */
#include "Sky.h"
#include "Color.h"
#include "Image.h"
#include "Scene3D.h"
#include "Sprite.h"
#include "SpriteManager.h"

#include <GL/gl.h>

// Drawn inverted, every face moves to the opposite side: the sun picture ends overhead.
static const char* const SKY_FACE_FILES[6] = {"blue_sky.png", "blue_sky_sun.png", "blue_sky.png",
                                              "blue_sky.png", "blue_sky.png",     "blue_sky.png"};

Sky::Sky(float edge) : size(edge, edge, edge) {
    for (int i = 0; i < 6; ++i) faceSprites[i] = spriteManager->addSprite(SKY_FACE_FILES[i], 1);
    for (int i = 0; i < 6; ++i) faceTextures[i] = faceSprites[i]->images[0]->getTextureId();
}

Sky::~Sky() {
    for (Sprite* sprite : faceSprites) spriteManager->removeSprite(sprite);
}

void Sky::draw() {
    glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
    glPushMatrix();
    glLoadMatrixf(scene3D->modelview);
    const Float3& eye = scene3D->camera.position();
    // The box is centred on the eye, so the sky stays the same distance away wherever the camera
    // moves.
    glTranslatef(eye.x(), eye.y(), eye.z());
    const float once[3] = {1.f, 1.f, 1.f};
    scene3D->drawBox(size, once, faceTextures, true);
    glPopMatrix();
}
