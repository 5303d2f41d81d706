#pragma once
// Static GPU buffers for the world's regions. A batch gathers a region's textured quads and
// triangles per texture, is built once into buffer pairs and then drawn every frame.
#include "BasicVector.h"

#include <cstdint>
#include <map>
#include <vector>

// Whole-word test of the name against the GL extension string.
bool isExtensionSupported(const char* extension);

// Looks up the four buffer entry points; stops the program without the extension.
void initVBOExtension();

// One buffer pair, filled at construction and never changed.
class VBO {
public:
    unsigned int vertexBufferId;    // 3 floats a vertex
    unsigned int texCoordBufferId;  // 2 floats a vertex
    int nbVertices;                 // 4 per quad, 3 per triangle
    unsigned int textureId;
    bool isQuads;
    bool isOpaque = false;  // its picture has no translucent pixel

    VBO(int nbVertices, unsigned int textureId, bool isQuads, const Float3* vertices, const Float2* texCoords);
    void draw();
};

struct VBOTextureGroup {
    std::vector<Float3> verticesQuadVect;  // 4 entries a quad
    std::vector<Float2> texCoordQuadVect;  // one per quad vertex
    std::vector<Float3> verticesTriVect;   // 3 entries a triangle
    std::vector<Float2> texCoordTriVect;   // one per triangle vertex
    bool drawLast = false;                 // built, and drawn, after every group without it
    bool isOpaque = false;                 // the texture has no translucent pixel
};

// What a batch's build made: its buffer objects and the vertices in them.
struct VBOBuildCounts {
    int nbVBOs;
    int nbVertices;
};
inline bool operator==(const VBOBuildCounts& a, const VBOBuildCounts& b) {
    return a.nbVBOs == b.nbVBOs && a.nbVertices == b.nbVertices;
}

// Vertices given to GL by batches since the counter was last reset (once per 3D pass).
extern int64_t nbVerticesSent;

// Owned by one region; deleted when the region's cubes change, rebuilt at its next draw.
class VBOBatch {
public:
    std::map<int, VBOTextureGroup> groups;  // by texture name, ascending
    std::vector<VBO*> vbos;                 // owned, in build order = draw order
    int nbVertices;                         // set by build
    Float3 boundsMin, boundsMax;            // set by build, of every vertex; empty (min > max) without any

    VBOBatch();
    ~VBOBatch();
    VBOBatch(const VBOBatch&) = delete;
    VBOBatch& operator=(const VBOBatch&) = delete;

    void addQuad(int textureId, const Float3 vertices[4], const Float2 texCoords[4]);
    void addTriangle(int textureId, const Float3 vertices[3], const Float2 texCoords[3]);
    VBOTextureGroup& group(int textureId);

    // Once, after all geometry.
    VBOBuildCounts build();
    // With opaqueFast, textures without translucent pixels are drawn with blending and the alpha
    // test off, which gives the same pixels and lets fragments behind them be rejected before
    // shading; the other buffers get the blending and alpha test state found on entry.
    void draw(bool opaqueFast = false);

private:
    void buildGroup(int textureId, VBOTextureGroup& group);
};
