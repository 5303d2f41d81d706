/*
 * Sets up and draws the 2D overlay. apply2D loads a y-down orthographic projection over sceneSize
 * and refreshes sceneScale, which windowToScene then uses to map window pixels to scene units. The
 * draw helpers emit immediate-mode quads or bitmap text in those units, switching GL_TEXTURE_2D on
 * or off as each needs.
 */
#include "Scene2D.h"
#include "ErrorReport.h"
#include "Scene3D.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

Scene2D* scene2D = nullptr;

Scene2D::Scene2D(const Int2& windowSize_, const Int2& sceneSize_, const Float2& sceneScale_, bool followWindow_)
    : windowSize(windowSize_), sceneSize(sceneSize_), sceneScale(sceneScale_), followWindow(followWindow_) {}

void Scene2D::apply2D() {
    ASSERT(windowSize.x() != 0 && windowSize.y() != 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing sceneSize.y as bottom and 0 as top puts the origin at the top-left.
    gluOrtho2D(0, sceneSize.x(), sceneSize.y(), 0);
    // An 800 x 600 scene in a 1600 x 1200 window gives (0.5, 0.5).
    sceneScale = Float2(static_cast<float>(sceneSize.x()) / static_cast<float>(windowSize.x()),
                        static_cast<float>(sceneSize.y()) / static_cast<float>(windowSize.y()));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Scene2D::begin2D() {
    apply2D();
    scene3D->setLighting(false);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Front, not back: with y downward the sprites' and glyphs' quads are back faces.
    glCullFace(GL_FRONT);
}

Int2 Scene2D::windowToScene(const Int2& p) const {
    // A scene that follows the window already uses the window's units.
    if (followWindow) return p;
    // With that scale the window point (801, 300) gives (400.5, 150), truncated to (400, 150).
    float x = sceneScale.x() * static_cast<float>(p.x());
    float y = sceneScale.y() * static_cast<float>(p.y());
    return Int2(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

static void beginTextured(unsigned int texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_POLYGON);
}

void Scene2D::drawTexturedRect(unsigned int texture, int x, int y, float uLeft, float vTop, float uRight, float vBottom,
                               int width, int height) {
    beginTextured(texture);
    glTexCoord2f(uRight, vBottom);
    glVertex2i(x + width, y + height);
    glTexCoord2f(uLeft, vBottom);
    glVertex2i(x, y + height);
    glTexCoord2f(uLeft, vTop);
    glVertex2i(x, y);
    glTexCoord2f(uRight, vTop);
    glVertex2i(x + width, y);
    glEnd();
}

void Scene2D::drawTexturedQuad(const Int2 corners[4], unsigned int texture, bool flipX, bool flipY) {
    static const int texCoords[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    beginTextured(texture);
    for (int i = 0; i < 4; ++i) {
        // Flipping mirrors the texture coordinate, so corner 0 (bottom-right) samples s = 0
        // instead of 1.
        int s = flipX ? 1 - texCoords[i][0] : texCoords[i][0];
        int t = flipY ? 1 - texCoords[i][1] : texCoords[i][1];
        glTexCoord2i(s, t);
        glVertex2i(corners[i].x(), corners[i].y());
    }
    glEnd();
}

void Scene2D::drawRect(const Int2& a, const Int2& b) {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex2i(a.x(), a.y());
    glVertex2i(b.x(), a.y());
    glVertex2i(b.x(), b.y());
    glVertex2i(a.x(), b.y());
    glEnd();
}

void Scene2D::drawBitmapText(const std::string& text, int x, int y) {
    glDisable(GL_TEXTURE_2D);
    // glutBitmapCharacter moves the raster position past each glyph, so the characters follow on
    // one line.
    glRasterPos2i(x, y);
    for (char c : text) {
        // The byte goes through as a signed character: bytes above 127 become negative and
        // draw nothing.
        int code = static_cast<signed char>(c);
        if (code >= 0) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, code);
    }
}
