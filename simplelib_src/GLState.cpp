/*
 * Two state presets, each setting texturing, polygon modes and culling together in one call.
 */
#include "GLState.h"

#include <GL/gl.h>

void applyCubeFaceState() {
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_BACK, GL_LINE);
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_CULL_FACE);
}

void applyWireframeState() {
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_CULL_FACE);
}
