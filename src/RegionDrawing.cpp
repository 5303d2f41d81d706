#include "RegionDrawing.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "CustomObject.h"
#include "EngineConstants.h"
#include "GLManager.h"
#include "GLState.h"
#include "Image.h"
#include "Region.h"
#include "Scene3D.h"
#include "Sprite.h"
#include "VBO.h"
#include "WorldIndexator.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

bool plainRegionDrawing = false;

static unsigned int currentTexture(const Sprite* sprite) {
    return sprite->images[sprite->currentImage]->getTextureId();
}

static bool isOpaqueSprite(const Sprite* sprite) { return sprite->images[sprite->currentImage]->getIsOpaque(); }

void addZoneGeometry(const CubeZone& zone, VBOBatch& batch) {
    // A zone whose type is gone is kept but not drawn until a type of its number exists again.
    CubeType* type = findCubeType(zone.id);
    if (!type) return;
    const float repeat[3] = {zone.size.x() / CUBE_EDGE, zone.size.y() / CUBE_EDGE, zone.size.z() / CUBE_EDGE};
    const Float3 half = zone.size * 0.5f;
    float vertices[72], texCoords[48];
    Scene3D::boxVertices(half, repeat, vertices, texCoords);
    type->loadTextures();
    for (int face = 0; face < NB_CUBE_FACES; ++face) {
        Float3 corners[4];
        Float2 coords[4];
        for (int v = 0; v < 4; ++v) {
            const float* p = &vertices[(face * 4 + v) * 3];
            corners[v] = Float3(p[0] + zone.center.x(), p[1] + zone.center.y(), p[2] + zone.center.z());
            const float* t = &texCoords[(face * 4 + v) * 2];
            coords[v] = Float2(t[0], 1.f - t[1]);
        }
        // The flag is read by the template's face index; with the fixed sun both numberings
        // agree on which faces are shadowed.
        const Sprite* sprite = zone.faceShadowed[face] ? type->textureFaceShadowed[face] : type->textureFace[face];
        const int texture = static_cast<int>(currentTexture(sprite));
        batch.group(texture).isOpaque = isOpaqueSprite(sprite);
        batch.addQuad(texture, corners, coords);
    }
    const int shadow = static_cast<int>(currentTexture(type->textureShadow));
    const Float2 shadowCoords[3] = {Float2(0.f, 0.f), Float2(1.f, 0.f), Float2(0.f, 1.f)};
    for (const std::vector<Float3>& points : zone.shadowTriangles)
        for (size_t i = 0; i + 2 < points.size(); i += 3) {
            Float3 corners[3];
            for (int k = 0; k < 3; ++k)
                for (int axis = 0; axis < 3; ++axis) {
                    const float lifted = static_cast<float>(static_cast<double>(SHADOW_LIFT) * points[i + k][axis]);
                    corners[k][axis] = lifted + zone.center[axis];
                }
            batch.addTriangle(shadow, corners, shadowCoords);
        }
    VBOTextureGroup& shadowGroup = batch.group(shadow);
    shadowGroup.drawLast = true;
    shadowGroup.isOpaque = isOpaqueSprite(type->textureShadow);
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

VBOBuildCounts drawRegion(Region& region, const ViewVolume* view) {
    scene3D->setLighting(false);
    VBOBuildCounts counts{0, 0};
    if (!region.batch) {
        region.batch = new VBOBatch;
        // The camera view and a translation by nothing, as the build has always set them: the batch's
        // draw below is made with this matrix.
        glLoadMatrixf(scene3D->modelview);
        glTranslatef(0.f, 0.f, 0.f);
        for (const CubeZone& zone : region.zones) addZoneGeometry(zone, *region.batch);
        counts = region.batch->build();
    }
    const VBOBatch& batch = *region.batch;
    if (batch.nbVertices > 0 && !(view && view->excludes(batch.boundsMin, batch.boundsMax))) {
        float colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // An opaque picture stays opaque only under an opaque current colour.
        region.batch->draw(colour[3] == 1.f && !plainRegionDrawing);
    }
    if (region.objects.empty()) return counts;
    scene3D->setLighting(true);
    for (CustomObject& object : region.objects) drawObject(object);
    // The objects' models switch texturing and the polygon modes as their materials need: the
    // next region's cubes need the region drawing state back (lighting off included).
    applyRegionDrawingState();
    return counts;
}

void WorldIndexator::drawRegions(bool showRegionBoxes) {
    const Int3 c = regionIndexOf(scene3D->camera.position());
    applyRegionDrawingState();
    // Regions behind the camera or beside the view would be clipped whole: only their sending
    // is saved, what is seen is the same.
    const ViewVolume view = ViewVolume::current();
    int built = 0, vbos = 0, vertices = 0;
    forNeighbourhood(c, [&](const Int3& index) {
        const VBOBuildCounts counts = drawRegion(*getRegion(index), &view);
        if (counts.nbVBOs > 0) {
            ++built;
            vbos += counts.nbVBOs;
            vertices += counts.nbVertices;
        }
        if (!showRegionBoxes) return;
        const Color saved = getCurrentColor();
        glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
        applyWireframeState();
        glPushMatrix();
        glLoadMatrixf(scene3D->modelview);
        const Int3 absolute = minIndex + index;
        glTranslatef((absolute.x() + 0.5f) * regionSize, (absolute.y() + 0.5f) * regionSize,
                     (absolute.z() + 0.5f) * regionSize);
        const float once[3] = {1.f, 1.f, 1.f};
        scene3D->drawBox(Float3(regionSize, regionSize, regionSize), once, nullptr, false);
        glPopMatrix();
        applyCubeFaceState();
        glColor4ub(saved.r, saved.g, saved.b, saved.a);
    });
    if (built > 0) std::printf("Added %d regions (%d VBO, %d vertices)\n", built, vbos, vertices);
}
