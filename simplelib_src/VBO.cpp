/*
 * Builds and draws static vertex buffers: a batch collects quads and triangles per texture, build
 * turns each group into up to two buffer pairs in draw order and records the bounds, and draw
 * sends them while switching blending and the alpha test around opaque buffers. initVBOExtension
 * must run with a current GL context before any buffer is made.
 */
#include "VBO.h"
#include "ErrorReport.h"
#include "Helpers.h"
#include "platform/Platform.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <new>

int64_t nbVerticesSent = 0;

bool isExtensionSupported(const char* extension) {
    // glGetString needs a current context.
    return isExtensionInList(extension, reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
}

// The four entry points below are what VBO's constructor and VBOBatch's destructor call, so this
// must run first.
void initVBOExtension() {
    // The blanks are part of the condition text the report shows.
    // clang-format off
    ASSERT(isExtensionSupported( "GL_ARB_vertex_buffer_object" ));
    // clang-format on
    __glewGenBuffersARB = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(platform::getGLProcAddress("glGenBuffersARB"));
    __glewBindBufferARB = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(platform::getGLProcAddress("glBindBufferARB"));
    __glewBufferDataARB = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(platform::getGLProcAddress("glBufferDataARB"));
    __glewDeleteBuffersARB =
        reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(platform::getGLProcAddress("glDeleteBuffersARB"));
}

VBO::VBO(int nbVertices_, unsigned int textureId_, bool isQuads_, const Float3* vertices, const Float2* texCoords)
    : vertexBufferId(0), texCoordBufferId(0), nbVertices(nbVertices_), textureId(textureId_), isQuads(isQuads_) {
    static_assert(sizeof(Float3) == 12 && sizeof(Float2) == 8, "vertex data must be tightly packed");
    glGenBuffersARB(1, &vertexBufferId);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBufferId);
    // Sizes are in bytes: 400 vertices take 4800 bytes here and 3200 for the texture coordinates
    // below. glBufferData copies the data, so the caller's arrays can change afterwards.
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, nbVertices * 12, vertices, GL_STATIC_DRAW_ARB);
    glGenBuffersARB(1, &texCoordBufferId);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, texCoordBufferId);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, nbVertices * 8, texCoords, GL_STATIC_DRAW_ARB);
}

void VBO::draw() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBufferId);
    // The null pointer is an offset of zero into the buffer bound just before, so each pointer
    // call must follow its own bind.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, texCoordBufferId);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glDrawArrays(isQuads ? GL_QUADS : GL_TRIANGLES, 0, nbVertices);
    // The client arrays are switched off after each buffer, so later array drawing starts from the
    // default state.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

VBOBatch::VBOBatch()
    : nbVertices(0), boundsMin(1.f, 1.f, 1.f), boundsMax(-1.f, -1.f, -1.f) {}

VBOBatch::~VBOBatch() {
    for (VBO* vbo : vbos) {
        if (!vbo) continue;
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->vertexBufferId);
        glDeleteBuffersARB(1, &vbo->vertexBufferId);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->texCoordBufferId);
        glDeleteBuffersARB(1, &vbo->texCoordBufferId);
        delete vbo;
    }
    vbos.clear();
}

void VBOBatch::addQuad(int textureId, const Float3 vertices[4], const Float2 texCoords[4]) {
    // operator[] creates the group the first time a texture is used.
    VBOTextureGroup& g = groups[textureId];
    g.verticesQuadVect.insert(g.verticesQuadVect.end(), vertices, vertices + 4);
    g.texCoordQuadVect.insert(g.texCoordQuadVect.end(), texCoords, texCoords + 4);
}

void VBOBatch::addTriangle(int textureId, const Float3 vertices[3], const Float2 texCoords[3]) {
    VBOTextureGroup& g = groups[textureId];
    g.verticesTriVect.insert(g.verticesTriVect.end(), vertices, vertices + 3);
    g.texCoordTriVect.insert(g.texCoordTriVect.end(), texCoords, texCoords + 3);
}

// Creates the group when missing, so drawLast and isOpaque can be set before or after its geometry
// is added.
VBOTextureGroup& VBOBatch::group(int textureId) { return groups[textureId]; }

VBOBuildCounts VBOBatch::build() {
    int total = 0;
    bool isEmpty = true;
    // Two passes put groups without drawLast first, each pass in ascending texture order: groups 3
    // (drawLast), 5 and 7 give buffers 5, 7, 3.
    for (bool lastPass : {false, true}) {
        for (auto& entry : groups) {
            VBOTextureGroup& g = entry.second;
            if (g.drawLast != lastPass) continue;
            buildGroup(entry.first, g);
            total += static_cast<int>(g.verticesQuadVect.size() + g.verticesTriVect.size());
            for (const std::vector<Float3>* points : {&g.verticesQuadVect, &g.verticesTriVect})
                for (const Float3& p : *points) {
                    // The first vertex replaces the inverted initial bounds, so empty groups never
                    // widen them.
                    if (isEmpty) boundsMin = boundsMax = p;
                    isEmpty = false;
                    for (int axis = 0; axis < 3; ++axis) {
                        boundsMin[axis] = std::min(boundsMin[axis], p[axis]);
                        boundsMax[axis] = std::max(boundsMax[axis], p[axis]);
                    }
                }
        }
    }
    nbVertices = total;
    return VBOBuildCounts{static_cast<int>(vbos.size()), total};
}

// One buffer pair for the list, none for an empty one.
static void addVBO(std::vector<VBO*>& vbos, unsigned int texture, bool isQuads, bool isOpaque,
                   const std::vector<Float3>& vertices, const std::vector<Float2>& texCoords) {
    // A group with only quads therefore yields a single buffer.
    if (vertices.empty()) return;
    VBO* vbo =
        new (std::nothrow) VBO(static_cast<int>(vertices.size()), texture, isQuads, vertices.data(), texCoords.data());
    // nothrow new yields null on allocation failure, which this check reports.
    ASSERT(vbo != NULL);
    vbo->isOpaque = isOpaque;
    vbos.push_back(vbo);
}

void VBOBatch::buildGroup(int textureId, VBOTextureGroup& g) {
    unsigned int texture = static_cast<unsigned int>(textureId);
    std::vector<Float3>& verticesQuadVect = g.verticesQuadVect;
    std::vector<Float2>& texCoordQuadVect = g.texCoordQuadVect;
    std::vector<Float3>& verticesTriVect = g.verticesTriVect;
    std::vector<Float2>& texCoordTriVect = g.texCoordTriVect;

    // The conditions name the lists as the report shows them.
    ASSERT(verticesQuadVect.size() == texCoordQuadVect.size());
    // Within a group, the quad buffer precedes the triangle buffer.
    addVBO(vbos, texture, true, g.isOpaque, verticesQuadVect, texCoordQuadVect);
    ASSERT(verticesTriVect.size() == texCoordTriVect.size());
    addVBO(vbos, texture, false, g.isOpaque, verticesTriVect, texCoordTriVect);
}

static void setFragmentState(bool blend, bool alphaTest) {
    if (blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    if (alphaTest)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
}

void VBOBatch::draw(bool opaqueFast) {
    // Without opaqueFast both flags are false, but no buffer is then fast, so the state is never
    // touched.
    const bool blend = opaqueFast && glIsEnabled(GL_BLEND), alphaTest = opaqueFast && glIsEnabled(GL_ALPHA_TEST);
    bool isFast = false;
    for (auto it = vbos.begin(); it != vbos.end(); ++it) {
        ASSERT((*it) != NULL);
        const bool fast = opaqueFast && (*it)->isOpaque;
        // State changes only where the run switches between opaque and other buffers: for opaque,
        // opaque, translucent it turns both off before the first and restores the entry state
        // before the third.
        if (fast != isFast) setFragmentState(fast ? false : blend, fast ? false : alphaTest);
        isFast = fast;
        (*it)->draw();
        nbVerticesSent += (*it)->nbVertices;
    }
    // When the last buffer drawn was opaque, the state found on entry is put back.
    if (isFast) setFragmentState(blend, alphaTest);
}
