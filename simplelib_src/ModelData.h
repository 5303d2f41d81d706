#pragma once
// Wavefront OBJ models with their MTL materials, read in two passes into exactly sized arrays,
// with facet and smoothed vertex normals, drawn with immediate-mode GL. Indices are 1-based as
// in the file: element 0 of the vertex, normal, texture-coordinate and facet-normal arrays is a
// placeholder, which the counts leave out.
#include "BasicVector.h"

#include <string>
#include <vector>

class Sprite;

struct ModelTriangle {
    uint32_t vindices[3];
    uint32_t nindices[3];
    uint32_t tindices[3];
    uint32_t findex;
};

struct ModelGroup {
    std::string name;
    std::vector<uint32_t> triangles;  // 0-based positions in the model's triangles
    uint32_t material;
    ModelGroup* next;

    uint32_t nbTriangles() const { return static_cast<uint32_t>(triangles.size()); }
};

struct ModelMaterial {
    std::string name;
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float shininess;
    Sprite* texture;  // from the sprite manager, released with the model
    float textureScale[3];
    bool ambientMapSeen;
};

struct ModelData {
    std::string pathname;
    std::string materialLibraryName;  // empty when the file names none
    std::vector<Float3> vertices;
    std::vector<Float3> normals;           // empty when the file has none
    std::vector<Float2> texcoords;         // empty when the file has none
    std::vector<Float3> facetnorms;        // empty until computeFacetNormals
    std::vector<ModelTriangle> triangles;  // no placeholder
    std::vector<ModelMaterial> materials;  // no placeholder; empty when no material library was read
    ModelGroup* groups = nullptr;          // the most recently created first

    uint32_t nbVertices() const { return countBeyondPlaceholder(vertices); }
    uint32_t nbNormals() const { return countBeyondPlaceholder(normals); }
    uint32_t nbTexCoords() const { return countBeyondPlaceholder(texcoords); }
    uint32_t nbFacetNorms() const { return countBeyondPlaceholder(facetnorms); }
    uint32_t nbTriangles() const { return static_cast<uint32_t>(triangles.size()); }
    uint32_t nbMaterials() const { return static_cast<uint32_t>(materials.size()); }
    uint32_t nbGroups() const;

private:
    template <class T>
    static uint32_t countBeyondPlaceholder(const std::vector<T>& items) {
        return items.empty() ? 0 : static_cast<uint32_t>(items.size() - 1);
    }
};

ModelData* glmReadOBJ(const std::string& path);
void glmReadMTL(const std::string& libraryName, ModelData* model);
uint32_t glmFindMaterial(ModelData* model, const std::string& name);
ModelGroup* findGroup(ModelData* model, const std::string& name);
void scaleModel(ModelData* model, float factor);
void computeFacetNormals(ModelData* model);
void glmVertexNormals(ModelData* model, float angleDegrees);
void weldModel(ModelData* model, float tolerance);
void glmDraw(ModelData* model);
void deleteModelData(ModelData* model);
