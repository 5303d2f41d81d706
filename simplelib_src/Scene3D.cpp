/*
 * Runs the 3D pass: projection, camera view, lights and fog, plus immediate-mode boxes and planes.
 * A stored lighting flag is pushed by both setLighting and apply3DState to GL and to the quadric's
 * normals, keeping the two in step. begin3D sets up a pass in a fixed order, and placeCamera calls
 * it again after moving the camera.
 */
#include "Scene3D.h"
#include "GLManager.h"
#include "GLState.h"
#include "Geometry.h"

#include <GL/gl.h>
#include <GL/glu.h>

Scene3D* scene3D = nullptr;

// The diffuse alpha 0.8 is not a slip: the lights have always been set up with it.
static const float lightDiffuse[4] = {0.8f, 0.8f, 0.8f, 0.8f};
static const float lightSpecular[4] = {1.f, 1.f, 1.f, 1.f};
static const float lightAmbient[4] = {0.5f, 0.5f, 0.5f, 1.f};

Scene3D::Scene3D()
    : fov(110.f),
      quadric(nullptr),
      lighting(false),
      lastMouse(0, 0),
      aspect(1.3333334f),
      farPlane(10000.f),
      fogDistance(150.f) {
    for (float& m : modelview) m = 0.f;
    for (int i = 0; i < NB_LIGHTS; ++i) {
        lightPosition[i][0] = lightPosition[i][1] = lightPosition[i][2] = 0.f;
        lightPosition[i][3] = 1.f;
        lightEnabled[i] = false;
        lightDistance[i] = 1.f;
    }
    // The quadric is textured and filled, with its normals pointing inward (GLU_INSIDE).
    quadric = gluNewQuadric();
    gluQuadricTexture(quadric, GL_TRUE);
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricOrientation(quadric, GLU_INSIDE);
}

Scene3D::~Scene3D() { gluDeleteQuadric(quadric); }

void Scene3D::setLighting(bool on) {
    lighting = on;
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    gluQuadricNormals(quadric, on ? GLU_FLAT : GLU_NONE);
}

void Scene3D::apply3DState() {
    if (lighting) {
        glEnable(GL_LIGHTING);
        gluQuadricNormals(quadric, GLU_FLAT);
    } else {
        glDisable(GL_LIGHTING);
        gluQuadricNormals(quadric, GLU_NONE);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    applyCubeFaceState();
}

void Scene3D::begin3D() {
    apply3DState();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, aspect, 0.1, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera.applyView();
    // Read back after the camera is applied and before any model transform, so modelview holds the
    // camera transform alone.
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // GL transforms a light position by the modelview current when it is set, so placing the
    // lights after the view keeps them fixed in the world.
    applyLights();
}

void Scene3D::placeCamera(const Float3& target, float distance) {
    camera.position() = target;
    // The camera sits distance away from target, along angles built from its rotation in degrees
    // shifted by a quarter turn.
    float theta = camera.rotX() * DEGREES_TO_RADIANS + HALF_PI;
    float phi = HALF_PI - camera.rotY() * DEGREES_TO_RADIANS;
    camera.position() += sphericalToCartesian(distance, theta, phi);
    begin3D();
}

void Scene3D::turnCameraToward(float tx, float ty, float tz) {
    // For x and y, h is the share of the remaining turn taken per call, capped at 1:
    // periodDuration 25000 gives h = 0.25, so rotX 40 toward tx 0 becomes 0 + 40 * 0.75 = 30. At h
    // = 1 the camera snaps to the target.
    float h = static_cast<float>(periodDuration) / 100000.f;
    if (h > 1.f) h = 1.f;
    float x = tx + (camera.rotX() - tx) * (1.f - h);
    float y = ty + (camera.rotY() - ty) * (1.f - h);
    float z = tz * h;
    camera.setRotation(Float3(x, y, z));
}

void Scene3D::dragCamera(const MouseEvent& event, bool dragging) {
    if (dragging) {
        camera.rotateX(static_cast<float>(lastMouse.y() - event.y));
        camera.rotateY(static_cast<float>(lastMouse.x() - event.x));
    }
    // Refreshed even when not dragging, so a drag measures from the last reported position; moving
    // the mouse up 10 pixels while dragging calls rotateX(10).
    lastMouse = Int2(event.x, event.y);
}

void Scene3D::setFog(const Color& color, float distance) {
    fogDistance = distance;
    glEnable(GL_FOG);
    glHint(GL_FOG_HINT, GL_NICEST);
    // Linear fog starts at three quarters of the distance: 200 gives start 150 and end 200. The
    // density set below only affects exponential modes.
    glFogf(GL_FOG_START, distance * 3.0f * 0.25f);
    glFogf(GL_FOG_END, distance);
    glFogf(GL_FOG_DENSITY, 0.35f);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // Deliberate: the fog divides by 256 where every other colour divides by 255, so 255 gives
    // 0.99609375; the world's fogged pixels rely on it.
    float fogColor[4] = {color.r / 256.f, color.g / 256.f, color.b / 256.f, color.a / 256.f};
    glFogfv(GL_FOG_COLOR, fogColor);
}

void Scene3D::applyLights() {
    for (int i = 0; i < NB_LIGHTS; ++i) {
        if (!lightEnabled[i]) continue;
        GLenum light = GL_LIGHT0 + i;
        // A positive distance gives attenuation 1 + d / distance + 0.00005 d^2: with distance 100,
        // a point 100 away gets 1 + 1 + 0.5 = 2.5, so 40% of the light. Zero or below turns
        // attenuation off.
        bool attenuated = lightDistance[i] > 0.f;
        glLightf(light, GL_CONSTANT_ATTENUATION, 1.f);
        glLightf(light, GL_LINEAR_ATTENUATION, attenuated ? 1.f / lightDistance[i] : 0.f);
        glLightf(light, GL_QUADRATIC_ATTENUATION, attenuated ? 0.00005f : 0.f);
        glLightfv(light, GL_DIFFUSE, lightDiffuse);
        glLightfv(light, GL_SPECULAR, lightSpecular);
        glLightfv(light, GL_AMBIENT, lightAmbient);
    }
    for (int i = 0; i < NB_LIGHTS; ++i)
        if (lightEnabled[i]) glLightfv(GL_LIGHT0 + i, GL_POSITION, lightPosition[i]);
}

void Scene3D::drawBox(const Float3& size, const float repeat[3], const unsigned int* textures, bool inverted) {
    // The box is centred on the origin; size holds full extents, halved here.
    float hx = size.x() * 0.5f, hy = size.y() * 0.5f, hz = size.z() * 0.5f;
    // Inverted moves each face to the opposite side while keeping its corner order and normal, so
    // every face turns its front toward the centre, for viewing from inside.
    float s = inverted ? -1.f : 1.f;
    float R0 = repeat[0], R1 = repeat[1], R2 = repeat[2];

    if (!textures) {
        applyWireframeState();
    } else {
        glBindTexture(GL_TEXTURE_2D, textures[0]);
    }
    glBegin(GL_QUADS);

    // Faces in the order top, bottom, +z, -z, -x, +x; textures, when given, needs six entries in
    // this order.
    const float normals[6][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
    // Texture coordinate, then position, for the four corners of each face.
    const float faces[6][4][5] = {
        {{R0, R2, -hx, s * hy, -hz}, {R0, 0, -hx, s * hy, hz}, {0, 0, hx, s * hy, hz}, {0, R2, hx, s * hy, -hz}},
        {{R0, R2, -hx, -s * hy, -hz}, {0, R2, hx, -s * hy, -hz}, {0, 0, hx, -s * hy, hz}, {R0, 0, -hx, -s * hy, hz}},
        {{0, R1, -hx, -hy, s * hz}, {R0, R1, hx, -hy, s * hz}, {R0, 0, hx, hy, s * hz}, {0, 0, -hx, hy, s * hz}},
        {{R0, 0, -hx, hy, -s * hz}, {0, 0, hx, hy, -s * hz}, {0, R1, hx, -hy, -s * hz}, {R0, R1, -hx, -hy, -s * hz}},
        {{0, R1, -s * hx, -hy, -hz}, {R2, R1, -s * hx, -hy, hz}, {R2, 0, -s * hx, hy, hz}, {0, 0, -s * hx, hy, -hz}},
        {{R2, R1, s * hx, -hy, -hz}, {R2, 0, s * hx, hy, -hz}, {0, 0, s * hx, hy, hz}, {0, R1, s * hx, -hy, hz}},
    };
    unsigned int bound = textures ? textures[0] : 0;
    for (int k = 0; k < 6; ++k) {
        // glBindTexture is not allowed between glBegin and glEnd, so the quad batch is closed and
        // reopened only when the next face's texture differs.
        if (k > 0 && textures && textures[k] != bound) {
            glEnd();
            bound = textures[k];
            glBindTexture(GL_TEXTURE_2D, bound);
            glBegin(GL_QUADS);
        }
        glNormal3fv(normals[k]);
        for (const float* corner : faces[k]) {
            glTexCoord2f(corner[0], corner[1]);
            glVertex3f(corner[2], corner[3], corner[4]);
        }
    }
    glEnd();

    if (!textures) {
        applyCubeFaceState();
    }
}

// Same faces and order as drawBox, but from half extents and into arrays: 24 corners, 4 a face,
// fill 72 position floats and 48 texture floats.
void Scene3D::boxVertices(const Float3& half, const float repeat[3], float vertices[72], float texCoords[48]) {
    float hx = half.x(), hy = half.y(), hz = half.z();
    float R0 = repeat[0], R1 = repeat[1], R2 = repeat[2];
    const float positions[24][3] = {
        {-hx, hy, -hz},  {-hx, hy, hz},  {hx, hy, hz},   {hx, hy, -hz},    // top
        {-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, -hy, hz},  {-hx, -hy, hz},   // bottom
        {-hx, -hy, hz},  {hx, -hy, hz},  {hx, hy, hz},   {-hx, hy, hz},    // front (+z)
        {-hx, hy, -hz},  {hx, hy, -hz},  {hx, -hy, -hz}, {-hx, -hy, -hz},  // back (-z)
        {-hx, -hy, -hz}, {-hx, -hy, hz}, {-hx, hy, hz},  {-hx, hy, -hz},   // left (-x)
        {hx, -hy, -hz},  {hx, hy, -hz},  {hx, hy, hz},   {hx, -hy, hz},    // right (+x)
    };
    const float coords[24][2] = {
        {0, R2},  {0, 0},   {R0, 0},  {R0, R2},  //
        {0, 0},   {R0, 0},  {R0, R2}, {0, R2},   //
        {0, 0},   {R0, 0},  {R0, R1}, {0, R1},   //
        {R0, R1}, {0, R1},  {0, 0},   {R0, 0},   //
        {0, 0},   {R2, 0},  {R2, R1}, {0, R1},   //
        {R2, 0},  {R2, R1}, {0, R1},  {0, 0},    //
    };
    for (int i = 0; i < 24; ++i) {
        for (int c = 0; c < 3; ++c) vertices[i * 3 + c] = positions[i][c];
        for (int c = 0; c < 2; ++c) texCoords[i * 2 + c] = coords[i][c];
    }
}

void Scene3D::drawPlane(const float size[2], int texture, const float repeat[2], bool faceDown) {
    if (texture != -1) glBindTexture(GL_TEXTURE_2D, static_cast<unsigned int>(texture));
    float a = size[0] / 2.f, b = size[1] / 2.f;
    float r0 = repeat[0], r1 = repeat[1];
    glBegin(GL_QUADS);
    // The plane lies in y = 0, centred on the origin; faceDown reverses the corner order and the
    // normal so its front faces down.
    if (faceDown) {
        glNormal3f(0.f, -1.f, 0.f);
        glTexCoord2f(r0, r1);
        glVertex3f(-a, 0.f, -b);
        glTexCoord2f(0.f, r1);
        glVertex3f(a, 0.f, -b);
        glTexCoord2f(0.f, 0.f);
        glVertex3f(a, 0.f, b);
        glTexCoord2f(r0, 0.f);
        glVertex3f(-a, 0.f, b);
    } else {
        glNormal3f(0.f, 1.f, 0.f);
        glTexCoord2f(r0, r1);
        glVertex3f(-a, 0.f, -b);
        glTexCoord2f(r0, 0.f);
        glVertex3f(-a, 0.f, b);
        glTexCoord2f(0.f, 0.f);
        glVertex3f(a, 0.f, b);
        glTexCoord2f(0.f, r1);
        glVertex3f(a, 0.f, -b);
    }
    glEnd();
}

// Each glRotatef multiplies onto the current matrix, so vertices turn about z first, then y, then
// x; angles are in degrees.
void Scene3D::rotateXYZ(float a, float b, float c) {
    glRotatef(a, 1.f, 0.f, 0.f);
    glRotatef(b, 0.f, 1.f, 0.f);
    glRotatef(c, 0.f, 0.f, 1.f);
}
