#include "RegionDrawing.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "CustomObject.h"
#include "GLManager.h"
#include "Image.h"
#include "Region.h"
#include "Scene3D.h"
#include "Sprite.h"
#include "VBO.h"
#include "WorldIndexator.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool plainRegionDrawing = false;

static unsigned int currentTexture(const Sprite* sprite) {
    return sprite->images[sprite->currentImage]->getTextureId();
}

static bool isOpaqueSprite(const Sprite* sprite) { return sprite->images[sprite->currentImage]->getIsOpaque(); }

static const Sprite* faceSprite(const CubeType& type, const CubeZone& zone, int face) {
    // The flag is read by the template's face index; with the fixed sun both numberings agree on
    // which faces are shadowed.
    return zone.faceShadowed[face] ? type.textureFaceShadowed[face] : type.textureFace[face];
}

// The template face on which each list of shadow triangles lies (-x, +x, -y, +y, -z, +z).
static const int FACE_OF_SHADOW_LIST[NB_SHADOW_FACES] = {4, 5, 1, 0, 3, 2};

void addZoneGeometry(const CubeZone& zone, VBOBatch& batch, const FaceCovers* covers, VBOBatch* hiddenInto) {
    // A zone whose type is gone is kept but not drawn until a type of its number exists again.
    CubeType* type = findCubeType(zone.id);
    if (!type) return;
    const float repeat[3] = {zone.size.x() / 10.f, zone.size.y() / 10.f, zone.size.z() / 10.f};
    const Float3 half = zone.size * 0.5f;
    float vertices[72], texCoords[48];
    Scene3D::boxVertices(half, repeat, vertices, texCoords);
    type->loadTextures();
    const ZoneBox box = zoneBoxOf(zone.center, zone.size);
    int hidden = 0;
    if (covers && !covers->isEmpty())
        for (int face = 0; face < NB_CUBE_FACES; ++face)
            if (covers->isFaceCovered(box, face)) hidden |= 1 << face;
    for (int face = 0; face < NB_CUBE_FACES; ++face) {
        const Sprite* sprite = faceSprite(*type, zone, face);
        const int texture = static_cast<int>(currentTexture(sprite));
        VBOTextureGroup& group = batch.group(texture);
        group.isOpaque = isOpaqueSprite(sprite);
        Float3 corners[4];
        Float2 coords[4];
        for (int v = 0; v < 4; ++v) {
            const float* p = &vertices[(face * 4 + v) * 3];
            corners[v] = Float3(p[0] + zone.center.x(), p[1] + zone.center.y(), p[2] + zone.center.z());
            const float* t = &texCoords[(face * 4 + v) * 2];
            coords[v] = Float2(t[0], 1.f - t[1]);
        }
        if (hidden & (1 << face)) {
            group.nbHiddenQuadVertices += 4;
            if (hiddenInto) hiddenInto->addQuad(texture, corners, coords);
        } else {
            batch.addQuad(texture, corners, coords);
        }
    }
    const int shadow = static_cast<int>(currentTexture(type->textureShadow));
    const Float2 shadowCoords[3] = {Float2(0.f, 0.f), Float2(1.f, 0.f), Float2(0.f, 1.f)};
    for (int list = 0; list < NB_SHADOW_FACES; ++list) {
        const std::vector<Float3>& points = zone.shadowTriangles[list];
        const int face = FACE_OF_SHADOW_LIST[list];
        std::vector<Float3> corners(points.size());
        ZoneBox bounds = {zone.center, zone.center};
        for (size_t i = 0; i < points.size(); ++i)
            for (int axis = 0; axis < 3; ++axis) {
                const float lifted = static_cast<float>(static_cast<double>(SHADOW_LIFT) * points[i][axis]);
                corners[i][axis] = lifted + zone.center[axis];
                bounds.low[axis] = i == 0 ? corners[i][axis] : std::min(bounds.low[axis], corners[i][axis]);
                bounds.high[axis] = i == 0 ? corners[i][axis] : std::max(bounds.high[axis], corners[i][axis]);
            }
        // Lifted off a hidden face, triangles at its edges may stick out of the boxes covering it:
        // those touching the face hold most of them, the others are looked for only when needed.
        const bool isFaceHidden = (hidden & (1 << face)) && !points.empty();
        std::vector<ZoneBox> touching, around;
        if (isFaceHidden) touching = covers->boxesTouching(box, face);
        bool isAroundKnown = false;
        for (size_t i = 0; i + 2 < points.size(); i += 3) {
            bool isHidden = false;
            if (isFaceHidden) {
                ZoneBox triangle = {corners[i], corners[i]};
                for (int k = 1; k < 3; ++k)
                    for (int axis = 0; axis < 3; ++axis) {
                        triangle.low[axis] = std::min(triangle.low[axis], corners[i + k][axis]);
                        triangle.high[axis] = std::max(triangle.high[axis], corners[i + k][axis]);
                    }
                isHidden = isBoxInside(triangle, faceAxis(face), touching);
                if (!isHidden && !isAroundKnown) {
                    around = covers->boxesAround(bounds, faceAxis(face));
                    isAroundKnown = true;
                }
                if (!isHidden) isHidden = isBoxInside(triangle, faceAxis(face), around);
            }
            if (isHidden) {
                batch.group(shadow).nbHiddenTriVertices += 3;
                if (hiddenInto) hiddenInto->addTriangle(shadow, &corners[i], shadowCoords);
            } else
                batch.addTriangle(shadow, &corners[i], shadowCoords);
        }
    }
    VBOTextureGroup& shadowGroup = batch.group(shadow);
    shadowGroup.drawLast = true;
    shadowGroup.isOpaque = isOpaqueSprite(type->textureShadow);
}

bool isOpaqueZone(const CubeZone& zone, bool* isKnown) {
    if (isKnown) *isKnown = true;
    if (!cubeTypeManager || zone.id < 0 || static_cast<size_t>(zone.id) >= cubeTypeManager->size()) return false;
    const CubeType& type = *(*cubeTypeManager)[zone.id];
    // Pictures not loaded yet are not known to be opaque.
    if (!type.textureFace[0]) {
        if (isKnown) *isKnown = false;
        return false;
    }
    for (int face = 0; face < NB_CUBE_FACES; ++face)
        if (!isOpaqueSprite(faceSprite(type, zone, face))) return false;
    return true;
}

ViewVolume ViewVolume::current() {
    float projection[16], modelview[16], clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[column * 4 + k];
            clip[column * 4 + row] = sum;
        }
    // Each plane is the last row of the clip matrix plus or minus one of the others.
    ViewVolume volume;
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.f : -1.f;
        for (int column = 0; column < 4; ++column)
            volume.planes[i][column] = clip[column * 4 + 3] + sign * clip[column * 4 + row];
    }
    return volume;
}

bool ViewVolume::excludes(const Float3& min, const Float3& max) const {
    for (const float* plane : planes) {
        // The corner furthest inside the plane decides.
        double inside = plane[3];
        double scale = std::fabs(plane[3]);
        for (int axis = 0; axis < 3; ++axis) {
            const double corner = plane[axis] >= 0.f ? max[axis] : min[axis];
            inside += static_cast<double>(plane[axis]) * corner;
            scale += std::fabs(static_cast<double>(plane[axis]) * corner);
        }
        if (inside < -1e-4 * scale) return true;
    }
    return false;
}

static VBOBatch* buildBatch(const Region& region, const FaceCovers* covers) {
    VBOBatch* batch = new VBOBatch;
    for (const CubeZone& zone : region.zones) addZoneGeometry(zone, *batch, covers);
    batch->build();
    return batch;
}

std::pair<int, int> drawRegion(Region& region, const ViewVolume* view, const FaceCovers* covers) {
    scene3D->setLighting(false);
    std::pair<int, int> counts(0, 0);
    // Rebuilt because a neighbour changed, not because this region did: not counted.
    const bool isSilent = region.batch && region.isBatchStale;
    if (isSilent) {
        delete region.batch;
        region.batch = nullptr;
        region.isBatchStale = false;
    }
    if (!region.batch) {
        region.batch = new VBOBatch;
        glLoadMatrixf(scene3D->modelview);
        glTranslatef(0.f, 0.f, 0.f);
        for (const CubeZone& zone : region.zones) addZoneGeometry(zone, *region.batch, covers);
        const std::pair<int, int> built = region.batch->build();
        if (!isSilent) counts = built;
        region.builtStamp = region.zonesStamp();
    }
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // Faces are opaque only under an opaque colour; under any other, hidden faces show through.
    const bool isColourOpaque = colour[3] == 1.f;
    VBOBatch* batch = region.batch;
    if (!isColourOpaque && batch->nbVerticesDrawn != batch->nbVertices) {
        if (!region.fullBatch) region.fullBatch = buildBatch(region, nullptr);
        batch = region.fullBatch;
    }
    if (batch->nbVerticesDrawn > 0 && !(view && view->excludes(batch->boundsMin, batch->boundsMax)))
        batch->draw(isColourOpaque && !plainRegionDrawing);
    if (region.objects.empty()) return counts;
    scene3D->setLighting(true);
    for (CustomObject& object : region.objects) drawObject(object);
    // The objects' models switch texturing and the polygon modes as their materials need: the
    // next region's cubes need the region drawing state back (lighting off included).
    applyRegionDrawingState();
    return counts;
}

static int neighbourBit(const Int3& offset) { return (offset.x() + 1) * 9 + (offset.y() + 1) * 3 + offset.z() + 1; }

// Neighbours of a region that this pass draws: inside the table and the camera's neighbourhood.
static uint32_t drawnNeighbours(const WorldIndexator& table, const Int3& index, const Int3& c, int radius) {
    uint32_t mask = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const Int3 offset(dx, dy, dz), n = index + offset;
                bool isDrawn = table.isIndexInTableRegion(n);
                for (int axis = 0; axis < 3 && isDrawn; ++axis) isDrawn = std::abs(n[axis] - c[axis]) <= radius;
                if (isDrawn) mask |= 1u << neighbourBit(offset);
            }
    return mask;
}

static bool touches(const ZoneBox& a, const Float3& low, const Float3& high) {
    for (int axis = 0; axis < 3; ++axis)
        if (a.high[axis] < low[axis] || high[axis] < a.low[axis]) return false;
    return true;
}

// The opaque zones of the region and of its drawn neighbours that can touch the region's zones;
// `used` gets the neighbours that gave any, `isComplete` whether the opacity of every zone was
// known (a type's pictures load when its first zone is built).
static FaceCovers coversAround(const WorldIndexator& table, const Int3& index, uint32_t drawn, uint32_t& used,
                               bool& isComplete) {
    FaceCovers covers;
    used = 0;
    isComplete = true;
    const Region& region = *table.getRegion(index);
    if (region.zones.empty()) return covers;
    ZoneBox bounds = zoneBoxOf(region.zones[0].center, region.zones[0].size);
    for (const CubeZone& zone : region.zones) {
        const ZoneBox box = zoneBoxOf(zone.center, zone.size);
        for (int axis = 0; axis < 3; ++axis) {
            bounds.low[axis] = std::min(bounds.low[axis], box.low[axis]);
            bounds.high[axis] = std::max(bounds.high[axis], box.high[axis]);
        }
    }
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const Int3 offset(dx, dy, dz);
                const int bit = neighbourBit(offset);
                if (!(drawn & (1u << bit))) continue;
                for (const CubeZone& zone : table.getRegion(index + offset)->zones) {
                    const ZoneBox box = zoneBoxOf(zone.center, zone.size);
                    if (!touches(box, bounds.low, bounds.high)) continue;
                    bool isKnown = true;
                    const bool isOpaque = isOpaqueZone(zone, &isKnown);
                    isComplete = isComplete && isKnown;
                    if (!isOpaque) continue;
                    covers.addOpaqueBox(box);
                    used |= 1u << bit;
                }
            }
    return covers;
}

FaceCovers regionCovers(const WorldIndexator& table, const Int3& index, const Int3& cameraRegion) {
    uint32_t used = 0;
    bool isComplete = true;
    return coversAround(table, index, drawnNeighbours(table, index, cameraRegion, table.viewRadius()), used,
                        isComplete);
}

void WorldIndexator::markStaleBatches(const Int3& c) {
    const int radius = viewRadius();
    forNeighbourhood(c, [&](const Int3& index) {
        Region* region = getRegion(index);
        if (region->batch) {
            // A neighbour that hid some of its faces is not drawn this time.
            if (region->coverNeighbours & ~drawnNeighbours(*this, index, c, radius)) region->isBatchStale = true;
            return;
        }
        if (region->zonesStamp() == region->builtStamp) return;
        // Its zones changed: the faces of its neighbours that they cover, or covered, changed too.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const Int3 offset(dx, dy, dz), n = index + offset;
                    if (offset == Int3(0, 0, 0) || !isIndexInTableRegion(n)) continue;
                    Region* neighbour = getRegion(n);
                    if (!neighbour->batch || neighbour->isBatchStale) continue;
                    bool isAffected = (neighbour->coverNeighbours >> neighbourBit(Int3(-dx, -dy, -dz))) & 1u;
                    for (size_t i = 0; i < region->zones.size() && !isAffected; ++i)
                        isAffected = touches(zoneBoxOf(region->zones[i].center, region->zones[i].size),
                                             neighbour->batch->boundsMin, neighbour->batch->boundsMax);
                    neighbour->isBatchStale = isAffected;
                }
    });
}

void WorldIndexator::drawRegions(bool showRegionBoxes) {
    const Int3 c = regionIndexOf(scene3D->camera.position());
    applyRegionDrawingState();
    // Regions behind the camera or beside the view would be clipped whole: only their sending
    // is saved, what is seen is the same.
    const ViewVolume view = ViewVolume::current();
    if (!plainRegionDrawing) markStaleBatches(c);
    const int radius = viewRadius();
    int built = 0, vbos = 0, vertices = 0;
    forNeighbourhood(c, [&](const Int3& index) {
        Region& region = *getRegion(index);
        FaceCovers covers;
        const bool isBuilt = !region.batch || region.isBatchStale;
        bool isComplete = true;
        if (isBuilt && !plainRegionDrawing)
            covers = coversAround(*this, index, drawnNeighbours(*this, index, c, radius), region.coverNeighbours,
                                  isComplete);
        else if (isBuilt)
            region.coverNeighbours = 0;
        const std::pair<int, int> counts = drawRegion(region, &view, isBuilt ? &covers : nullptr);
        // Made again at the next pass, when the pictures of this pass are known.
        if (!isComplete) region.isBatchStale = true;
        if (counts.first > 0) {
            ++built;
            vbos += counts.first;
            vertices += counts.second;
        }
        if (!showRegionBoxes) return;
        const Color saved = getCurrentColor();
        glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
        glDisable(GL_TEXTURE_2D);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_CULL_FACE);
        glPushMatrix();
        glLoadMatrixf(scene3D->modelview);
        const Int3 absolute = minIndex + index;
        glTranslatef((absolute.x() + 0.5f) * regionSize, (absolute.y() + 0.5f) * regionSize,
                     (absolute.z() + 0.5f) * regionSize);
        const float once[3] = {1.f, 1.f, 1.f};
        scene3D->drawBox(Float3(regionSize, regionSize, regionSize), once, nullptr, false);
        glPopMatrix();
        glEnable(GL_TEXTURE_2D);
        glPolygonMode(GL_BACK, GL_LINE);
        glPolygonMode(GL_FRONT, GL_FILL);
        glEnable(GL_CULL_FACE);
        glColor4ub(saved.r, saved.g, saved.b, saved.a);
    });
    if (built > 0) std::printf("Added %d regions (%d VBO, %d vertices)\n", built, vbos, vertices);
}
