/*
 * Tests that turn cube zones into textured vertex batches and draw the world's regions. SetUp
 * writes a game folder with seven cube textures, builds two cube types and a WorldIndexator, and
 * publishes them through the globals cubeTypeManager and worldIndexator. TearDown deletes them and
 * clears those globals. Some tests pass single zones to addZoneGeometry and inspect the VBOBatch
 * groups, which are keyed by texture id. Others fill regions, call drawRegions, and check the log,
 * the GL state or the pixels read back. A GL context is made first, because later steps load
 * textures from the written folder.
 */
#include "CaptureOutput.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "GLManager.h"
#include "GLTestContext.h"
#include "Image.h"
#include "Region.h"
#include "RegionDrawing.h"
#include "Scene3D.h"
#include "Sprite.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "VBO.h"
#include "WorldIndexator.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Batch groups are keyed by this id, the GL texture of the sprite's current image.
unsigned int textureOf(const Sprite* sprite) { return sprite->images[sprite->currentImage]->getTextureId(); }

// Type 0 has a different picture on every face, so each quad tells which face it is; type 1
// shows one picture on all six.
class RegionDrawingTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        writeGameFolder(".");
        const std::string faces[6] = {"top.png", "bottom.png", "front.png", "back.png", "left.png", "right.png"};
        unsigned char shade = 40;
        // The pre-increment gives the six faces red levels 70, 100, … 220, so every face texture
        // differs. The green "same.png" is what the centre-pixel check at the end looks for.
        for (const std::string& face : faces) writeCubeTexture(".", face, shade += 30, 0, 0);
        writeCubeTexture(".", "same.png", 0, 200, 0);
        const std::string same[6] = {"same.png", "same.png", "same.png", "same.png", "same.png", "same.png"};
        const bool repeat[3] = {false, false, false};
        // A zone's type number indexes this vector: 0 is the six-picture type and 1 is the
        // one-picture type.
        cubeTypeManager = &types;
        CaptureStdout quiet;
        types.push_back(new CubeType(faces, repeat, true));
        types.push_back(new CubeType(same, repeat, true));
        table = new WorldIndexator(320.f);
        worldIndexator = table;
    }
    // The globals are reset so that no later test reaches the deleted objects.
    void TearDown() override {
        CaptureStdout quiet;
        delete table;
        worldIndexator = nullptr;
        for (CubeType* type : types) delete type;
        cubeTypeManager = nullptr;
    }
    // The quads of the group of one texture, four vertices each.
    static const VBOTextureGroup& groupOf(VBOBatch& batch, const Sprite* sprite) {
        // The cast is needed because texture ids are unsigned but group takes an int.
        return batch.group(static_cast<int>(textureOf(sprite)));
    }
    TempFolder folder;
    std::vector<CubeType*> types;
    WorldIndexator* table = nullptr;
};

}  // namespace

TEST_F(RegionDrawingTest, BoxFacesFromTheTemplate) {
    VBOBatch batch;
    // The centre is 5 and the size is 10, so the box spans 0..10 on each axis. Its top face
    // therefore lies at y = 10.
    addZoneGeometry(CubeZone(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 0), batch);
    size_t quadVertices = 0;
    for (auto& entry : batch.groups) quadVertices += entry.second.verticesQuadVect.size();
    // Six faces of four vertices make 24.
    EXPECT_EQ(quadVertices, 24u);

    const VBOTextureGroup& top = groupOf(batch, types[0]->textureFace[0]);
    // A 10-unit face holds exactly one tile, so the coordinates run from 0 to 1.
    const std::vector<Float3> positions = {Float3(0.f, 10.f, 0.f), Float3(0.f, 10.f, 10.f), Float3(10.f, 10.f, 10.f),
                                           Float3(10.f, 10.f, 0.f)};
    const std::vector<Float2> coords = {Float2(0.f, 0.f), Float2(0.f, 1.f), Float2(1.f, 1.f), Float2(1.f, 0.f)};
    EXPECT_EQ(top.verticesQuadVect, positions);
    EXPECT_EQ(top.texCoordQuadVect, coords);
}

TEST_F(RegionDrawingTest, TexturesTileOncePerTenUnits) {
    VBOBatch batch;
    // The box spans 30 × 10 × 20. The top face (x by z) is therefore 3 × 2 tiles, the front face
    // (x by y) is 3 × 1, and the left face (z by y) is 2 × 1.
    addZoneGeometry(CubeZone(Float3(0.f, 0.f, 0.f), Float3(30.f, 10.f, 20.f), 0), batch);
    struct Case {
        int face;
        std::vector<Float2> coords;  // after the flip of the second coordinate
    };
    const Case cases[] = {
        {0, {Float2(0.f, -1.f), Float2(0.f, 1.f), Float2(3.f, 1.f), Float2(3.f, -1.f)}},  // 3 x 2
        {2, {Float2(0.f, 1.f), Float2(3.f, 1.f), Float2(3.f, 0.f), Float2(0.f, 0.f)}},    // 3 x 1
        {4, {Float2(0.f, 1.f), Float2(2.f, 1.f), Float2(2.f, 0.f), Float2(0.f, 0.f)}},    // 2 x 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(groupOf(batch, types[0]->textureFace[c.face]).texCoordQuadVect, c.coords) << "face " << c.face;
}

TEST_F(RegionDrawingTest, ShadowedFacesAndShadowTriangles) {
    CubeZone zone(Float3(100.f, 0.f, 0.f), Float3(10.f, 10.f, 10.f), 0);
    // A shadowed face takes its quad from textureFaceShadowed instead of textureFace.
    zone.faceShadowed[0] = true;
    // The expression i / 3 % 2 sends i = 0..2 and 6..8 to list 1, and 3..5 and 9..11 to list 3.
    // That is two triangles per list and twelve vertices in all, with y = i × 0.5.
    for (int i = 0; i < 12; ++i) zone.shadowTriangles[i / 3 % 2 ? 3 : 1].push_back(Float3(5.f, i * 0.5f, -5.f));
    VBOBatch batch;
    addZoneGeometry(zone, batch);

    EXPECT_EQ(groupOf(batch, types[0]->textureFaceShadowed[0]).verticesQuadVect.size(), 4u);
    EXPECT_EQ(groupOf(batch, types[0]->textureFace[0]).verticesQuadVect.size(), 0u);

    const VBOTextureGroup& shadow = groupOf(batch, types[0]->textureShadow);
    EXPECT_TRUE(shadow.drawLast);
    ASSERT_EQ(shadow.verticesTriVect.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        const Float2 expected[3] = {Float2(0.f, 0.f), Float2(1.f, 0.f), Float2(0.f, 1.f)};
        EXPECT_EQ(shadow.texCoordTriVect[i], expected[i % 3]);
    }
    // Lifted off the face by the factor 1.01 taken in double, then moved to the centre. The
    // second triangle comes from face 1's list before face 3's.
    const float lifted = static_cast<float>(1.0099999904632568 * 5.0);
    // This is the i = 0 point: y stays 0, x gets the centre's 100 added, and z has no offset
    // because the centre's z is 0.
    EXPECT_EQ(shadow.verticesTriVect[0], Float3(lifted + 100.f, 0.f, -lifted));
    // Vertex 3 is the i = 6 point, with y 3.0. Had list 3 come second, this vertex would be the i
    // = 3 point, with y 1.5.
    EXPECT_EQ(shadow.verticesTriVect[3].y(), static_cast<float>(1.0099999904632568 * 3.0));

    // Drawn after every face texture.
    batch.build();
    // Because the shadow group has drawLast set, its VBO is built after those of the ordinary face
    // textures.
    ASSERT_FALSE(batch.vbos.empty());
    EXPECT_EQ(batch.vbos.back()->textureId, textureOf(types[0]->textureShadow));
}

TEST_F(RegionDrawingTest, ZonesOfAMissingTypeAreNotDrawn) {
    VBOBatch batch;
    // Only types 0 and 1 exist, so type 7 adds no group at all.
    addZoneGeometry(CubeZone(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 7), batch);
    EXPECT_TRUE(batch.groups.empty());
}

TEST_F(RegionDrawingTest, RegionsAreBuiltOnceAndLogged) {
    scene3D->camera.position() = Float3(5.f, 5.f, 5.f);
    table->viewDistance = 1500.f;
    // Two one-picture zones of 24 vertices each give the 48 vertices in the log.
    Region* region = table->getRegion(table->regionIndexOf(Float3(5.f, 5.f, 5.f)));
    region->zones.push_back(CubeZone(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 1));
    region->zones.push_back(CubeZone(Float3(25.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 1));
    {
        CaptureStdout out;
        table->drawRegions(false);
        // The type's textures load on first use, once for its six faces.
        EXPECT_EQ(out.take(),
                  "Loading image 'cube_textures/same.png'\nLoading image 'cube_shadowed_textures/same.png'\n"
                  "Added 1 regions (1 VBO, 48 vertices)\n");
    }
    // The pointer is kept to show that the second drawRegions call reuses the batch instead of
    // rebuilding it.
    VBOBatch* built = region->batch;
    CaptureStdout again;
    table->drawRegions(false);
    EXPECT_EQ(again.take(), "");
    EXPECT_EQ(region->batch, built);
    // Both counts are zero because the region already has its batch.
    EXPECT_EQ(drawRegion(*region), (VBOBuildCounts{0, 0}));
}

TEST_F(RegionDrawingTest, RegionBoxesKeepTheColour) {
    scene3D->camera.position() = Float3(5.f, 5.f, 5.f);
    table->viewDistance = 320.f;
    // The current colour is set to red so the test can check that drawing the region boxes
    // restores it afterwards.
    glColor4ub(RED.r, RED.g, RED.b, RED.a);
    CaptureStdout quiet;
    table->drawRegions(true);
    const Color after = getCurrentColor();
    EXPECT_EQ(after.r, RED.r);
    EXPECT_EQ(after.g, RED.g);
    EXPECT_EQ(after.b, RED.b);
    EXPECT_EQ(after.a, RED.a);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // White is restored so the red does not carry into later drawing in this context.
    glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
}

TEST_F(RegionDrawingTest, ViewVolumeExcludesOnlyBoxesWhollyOutside) {
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
    // ViewVolume::current is read after begin3D, so it reflects the camera just set.
    scene3D->begin3D();
    const ViewVolume view = ViewVolume::current();
    struct Case {
        const char* name;
        Float3 low, high;
        bool excluded;
    };
    // The camera looks toward -z.
    const Case cases[] = {
        {"ahead", Float3(-10.f, -10.f, -100.f), Float3(10.f, 10.f, -90.f), false},
        {"around the camera", Float3(-1.f, -1.f, -1.f), Float3(1.f, 1.f, 1.f), false},
        {"behind", Float3(-10.f, -10.f, 90.f), Float3(10.f, 10.f, 100.f), true},
        {"far to the side", Float3(5000.f, -10.f, -100.f), Float3(5010.f, 10.f, -90.f), true},
        {"beyond the far plane", Float3(-10.f, -10.f, -30000.f), Float3(10.f, 10.f, -29000.f), true},
        {"straddling the side plane", Float3(0.f, -10.f, -100.f), Float3(5000.f, 10.f, -90.f), false},
    };
    // Only a box lying entirely outside one plane is excluded. A box that crosses a plane, or that
    // encloses the camera, is kept.
    for (const Case& c : cases) EXPECT_EQ(view.excludes(c.low, c.high), c.excluded) << c.name;
}

TEST_F(RegionDrawingTest, RegionsOutOfViewLeaveThePictureAsItWas) {
    // Pillars in every region around the camera, so that most regions are out of view.
    CaptureStdout quiet;
    for (int x = -2; x <= 2; ++x)
        for (int z = -2; z <= 2; ++z) {
            // The loops place 25 pillars, 320 units apart, each offset inside its cell. The type
            // alternates with the parity of x + z, so both types appear.
            const Float3 p(x * 320.f + 150.f, 30.f, z * 320.f + 90.f);
            Int3 index;
            ASSERT_TRUE(table->findRegionForBox(p, Float3(20.f, 60.f, 20.f), index));
            table->getRegion(index)->zones.push_back(CubeZone(p, Float3(20.f, 60.f, 20.f), (x + z) & 1));
        }
    table->viewDistance = 1500.f;
    scene3D->camera.position() = Float3(0.f, 40.f, 0.f);
    // The buffers are 800 × 600 RGBA, the area read back by glReadPixels.
    std::vector<unsigned char> engine(800 * 600 * 4), everything(800 * 600 * 4);
    for (float yaw : {0.f, 60.f, 135.f, 250.f}) {
        scene3D->camera.setRotation(Float3(-10.f, yaw, 0.f));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene3D->begin3D();
        table->drawRegions(false);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, engine.data());

        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene3D->begin3D();
        // The reference picture draws every batch in the neighbourhood with no view test. Equal
        // pixels mean culling dropped only geometry that could not show. These batches exist
        // because drawRegions has already built them.
        applyRegionDrawingState();
        table->forNeighbourhood(table->regionIndexOf(scene3D->camera.position()),
                                [&](const Int3& index) { table->getRegion(index)->batch->draw(); });
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, everything.data());
        EXPECT_TRUE(engine == everything) << "yaw " << yaw;
        // More than 1000 non-zero bytes rules out the case where both pictures are equal only
        // because both are empty.
        EXPECT_GT(std::count_if(engine.begin(), engine.end(), [](unsigned char b) { return b != 0; }), 1000)
            << "pillars in view at yaw " << yaw;
    }
}

TEST_F(RegionDrawingTest, ZoneFiledFarFromItsRegionIsStillDrawn) {
    // A world file may file a zone in any region: the view volume test must look at where the
    // geometry is, not at the region's box, which here lies behind the camera.
    CaptureStdout quiet;
    Region* behind = table->getRegion(table->regionIndexOf(Float3(-5.f, -5.f, -5.f)));
    // The zone is filed in the region around the origin but lies at (600, 0, 600).
    behind->zones.push_back(CubeZone(Float3(600.f, 0.f, 600.f), Float3(40.f, 40.f, 40.f), 1));
    table->viewDistance = 1500.f;
    scene3D->camera.position() = Float3(600.f, 0.f, 400.f);
    // A yaw of 180 turns the camera's default −z view toward +z, where the cube is, 200 units
    // ahead.
    scene3D->camera.setRotation(Float3(0.f, 180.f, 0.f));  // toward +z, away from the region
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene3D->begin3D();
    table->drawRegions(false);
    unsigned char centre[4];
    // The centre pixel should show the green "same.png" face of the cube of type 1.
    glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    EXPECT_GT(centre[1], 100) << "the green cube ahead of the camera";
}
