/*
 * Tests cube types, cube zones and the region table. The fixture writes small pictures into a
 * temporary folder and points the global cubeTypeManager at its two types, grass (id 0,
 * collidable) and rock (id 1, not collidable), so zones can look up their type by id. TearDown
 * deletes the types and clears the pointer. RegionTableTest adds a WorldIndexator with regions 320
 * wide, where a region's table index is its absolute index minus minIndex. The tests cover lazy
 * face loading and freeing, point and segment tests on zones, table growth and shrinking, editing,
 * and dropping batches beyond the view distance.
 */
#include "CaptureOutput.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "GLTestContext.h"
#include "Image.h"
#include "Region.h"
#include "Scene3D.h"
#include "VBO.h"
#include "WorldIndexator.h"
#include "Sprite.h"
#include "SpriteManager.h"
#include "TempFolder.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A game folder with the shadow texture and face pictures, and a list of cube types.
class CubeWorldTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        // The pictures are written to these folders by relative path, so the folders must exist
        // before any CubeType is built.
        ASSERT_EQ(std::system("mkdir -p cube_textures cube_shadowed_textures"), 0);
        // A 4×4 RGBA picture at 4 bytes per pixel, every byte 128.
        const std::vector<unsigned char> pixels(4 * 4 * 4, 128);
        writePng("black_semi_transparent.png", 4, 4, true, pixels);
        for (const char* name : {"grass.png", "rock.png"}) {
            writePng(std::string("cube_textures/") + name, 4, 4, true, pixels);
            writePng(std::string("cube_shadowed_textures/") + name, 4, 4, true, pixels);
        }
        // Zones find their type through this global, so it must be set before any zone query.
        cubeTypeManager = &types;
        types.push_back(makeType("grass.png", true));
        types.push_back(makeType("rock.png", false));
    }
    void TearDown() override {
        // Swallows the console lines that the deletions print.
        CaptureStdout quiet;
        for (CubeType* type : types) delete type;
        cubeTypeManager = nullptr;
    }
    static CubeType* makeType(const std::string& face, bool collidable) {
        // Five faces use the given picture and the sixth uses rock, so grass ends up with two
        // distinct face pictures.
        const std::string names[6] = {face, face, face, face, face, "rock.png"};
        const bool repeat[3] = {true, false, true};
        CaptureStdout quiet;
        return new CubeType(names, repeat, collidable);
    }
    TempFolder folder;
    std::vector<CubeType*> types;
};

}  // namespace

TEST_F(CubeWorldTest, FaceTexturesLoadOnDemandAndFreeOnce) {
    CubeType* grass = types[0];
    // Construction loads only the shadow sprite, and faces stay null until loadTextures().
    EXPECT_EQ(grass->textureFace[0], nullptr);
    EXPECT_NE(grass->textureShadow, nullptr);
    const size_t before = spriteManager->sprites.size();
    CaptureStdout load;
    grass->loadTextures();
    grass->loadTextures();  // already loaded
    load.take();
    // Twelve sprites are added, six plain faces and six shadowed, and the second call adds none.
    EXPECT_EQ(spriteManager->sprites.size(), before + 12);
    EXPECT_EQ(grass->textureFace[0]->images[0]->getFilename(), "cube_textures/grass.png");
    EXPECT_EQ(grass->textureFaceShadowed[5]->images[0]->getFilename(), "cube_shadowed_textures/rock.png");
    // Five faces share one picture.
    EXPECT_EQ(spriteManager->loadedImages["cube_textures/grass.png"]->nbSpritesUsingThisImage, 5);

    CaptureStdout free;
    grass->freeTextures();
    std::string out = free.take();
    // rfind from position 0 returns 0 only when the output starts with this line.
    EXPECT_EQ(out.rfind("Free unused texture for CubeType ...\n", 0), 0u) << out;
    EXPECT_NE(out.find(" ... free unused texture done\n"), std::string::npos);
    // Equal first and last positions mean the line is not printed twice.
    EXPECT_EQ(out.find("Freeing image 'cube_textures/grass.png'"),
              out.rfind("Freeing image 'cube_textures/grass.png'"));  // released once
    EXPECT_EQ(spriteManager->sprites.size(), before);

    CaptureStdout nothing;
    grass->freeTextures();
    // Once the faces are freed, a second free prints nothing.
    EXPECT_EQ(nothing.take(), "");
}

TEST_F(CubeWorldTest, ModifyReplacesNamesAndKeepsTheShadow) {
    CubeType* grass = types[0];
    Sprite* shadow = grass->textureShadow;
    CaptureStdout quiet;
    grass->loadTextures();
    const std::string names[6] = {"rock.png", "rock.png", "rock.png", "rock.png", "rock.png", "rock.png"};
    const bool repeat[3] = {false, true, false};
    // modify() replaces the names, the repeat flags and collidability, and drops the loaded face
    // sprites. The shadow sprite stays the same object.
    grass->modify(names, repeat, false);
    quiet.take();
    EXPECT_EQ(grass->textureFace[0], nullptr);
    EXPECT_EQ(grass->faceTextureNames[0], "rock.png");
    EXPECT_FALSE(grass->isCollidable);
    EXPECT_TRUE(grass->textureRepeat[1]);
    EXPECT_EQ(grass->textureShadow, shadow);
}

TEST_F(CubeWorldTest, PointTest) {
    // Centre 5 and size 10 give the box [0, 10] on each axis, bounds included.
    const CubeZone zone(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 0);
    struct Case {
        Float3 point;
        bool inside;
    };
    const Case cases[] = {
        {Float3(0.f, 0.f, 0.f), true},       {Float3(10.f, 10.f, 10.f), true},    {Float3(5.f, 10.f, 0.f), true},
        {Float3(-0.0001f, 5.f, 5.f), false}, {Float3(5.f, 10.0001f, 5.f), false},
    };
    for (const Case& c : cases) EXPECT_EQ(zone.isInside(c.point), c.inside) << c.point;

    // Asking a non-collidable zone still marks its type as used, though the answer is false.
    types[1]->isUsed = false;
    const CubeZone ghost(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 1);  // not collidable
    EXPECT_FALSE(ghost.isInside(Float3(5.f, 5.f, 5.f)));
    EXPECT_TRUE(types[1]->isUsed);
    // Id 7 is past the two types and gives false, while a negative id exits.
    const CubeZone orphan(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f), 7);  // no such type
    EXPECT_FALSE(orphan.isInside(Float3(5.f, 5.f, 5.f)));
    const CubeZone broken(Float3(0.f, 0.f, 0.f), Float3(1.f, 1.f, 1.f), -1);
    EXPECT_EXIT(broken.isInside(Float3(0.f, 0.f, 0.f)), testing::ExitedWithCode(1), "Condition: id >= 0");
}

TEST_F(CubeWorldTest, SegmentWalk) {
    const CubeZone zone(Float3(50.f, 0.f, 0.f), Float3(10.f, 10.f, 10.f), 0);
    Float3 hit;
    // From the origin along +x, the hit is the low x face at 50 − 5 = 45.
    EXPECT_TRUE(zone.segmentHit(Float3(0.f, 0.f, 0.f), Float3(100.f, 0.f, 0.f), hit));
    EXPECT_EQ(hit, Float3(45.f, 0.f, 0.f));
    // A segment from 100 back to 0 and a segment inside the box with no change in x report no hit.
    // A start inside the box moving toward +x hits at the start itself.
    EXPECT_FALSE(zone.segmentHit(Float3(100.f, 0.f, 0.f), Float3(0.f, 0.f, 0.f), hit));   // toward -x
    EXPECT_FALSE(zone.segmentHit(Float3(50.f, 0.f, 0.f), Float3(50.f, 10.f, 0.f), hit));  // inside, same x
    EXPECT_TRUE(zone.segmentHit(Float3(50.f, 0.f, 0.f), Float3(51.f, 0.f, 0.f), hit));
    EXPECT_EQ(hit, Float3(50.f, 0.f, 0.f));                                                  // the start itself
    EXPECT_FALSE(zone.segmentHit(Float3(0.f, 0.f, 0.f), Float3(40.f, 0.f, 0.f), hit));       // ends before the box
    // An end point at 1e30 must still let the walk end.
    EXPECT_FALSE(zone.segmentHit(Float3(0.f, 100.f, 0.f), Float3(1e30f, 100.f, 0.f), hit));  // misses, still ends
    // A new zone starts with reserved 0, no shadowed face and no shadow triangles.
    const CubeZone fresh(Float3(1.f, 2.f, 3.f), Float3(10.f, 10.f, 10.f), 1);
    EXPECT_EQ(fresh.reserved, 0);
    for (int face = 0; face < 6; ++face) {
        EXPECT_FALSE(fresh.faceShadowed[face]);
        EXPECT_TRUE(fresh.shadowTriangles[face].empty());
    }
}

namespace {

class RegionTableTest : public CubeWorldTest {
protected:
    void SetUp() override {
        CubeWorldTest::SetUp();
        table = new WorldIndexator(320.f);
    }
    void TearDown() override {
        delete table;
        CubeWorldTest::TearDown();
    }
    void addZone(const Float3& center, int id = 0) {
        Int3 index;
        // Fails the test unless the whole 10-wide box fits in one region.
        ASSERT_TRUE(table->findRegionForBox(center, Float3(10.f, 10.f, 10.f), index));
        table->getRegion(index)->zones.push_back(CubeZone(center, Float3(10.f, 10.f, 10.f), id));
    }
    void addObject(const Float3& position) {
        Int3 index;
        ASSERT_TRUE(table->findRegionForBox(position, Float3(0.f, 0.f, 0.f), index));
        // A zero-size box lets the position alone pick the region.
        table->getRegion(index)->objects.push_back(CustomObject{position, 0});
    }
    WorldIndexator* table = nullptr;
};

}  // namespace

TEST_F(RegionTableTest, IndexArithmetic) {
    // The table starts at minIndex -1, so absolute region 0 is table index 1. -0.5 falls in
    // absolute -1 (index 0), 320 in absolute 1 (index 2), past the 2-wide table.
    EXPECT_EQ(table->regionIndexOf(Float3(0.f, 0.f, 0.f)), Int3(1, 1, 1));
    EXPECT_EQ(table->regionIndexOf(Float3(-0.5f, 10.f, 319.99f)), Int3(0, 1, 1));
    EXPECT_EQ(table->regionIndexOf(Float3(320.f, 0.f, 0.f)), Int3(2, 1, 1));
    EXPECT_FALSE(table->isIndexInTableRegion(Int3(2, 1, 1)));
    // Far and broken coordinates give an index outside every table, never undefined behaviour.
    EXPECT_FALSE(table->isIndexInTableRegion(table->regionIndexOf(Float3(1e30f, 0.f, 0.f))));
    // NaN must also give an index outside the table.
    EXPECT_FALSE(table->isIndexInTableRegion(table->regionIndexOf(Float3(std::nanf(""), 0.f, 0.f))));
}

TEST_F(RegionTableTest, GrowsInEveryDirection) {
    // 700 / 320 = 2.19 gives absolute 2, so x grows from -1..0 to -1..2, size 4.
    addObject(Float3(700.f, 0.f, 0.f));
    EXPECT_EQ(table->tableRegionSize, Int3(4, 2, 2));
    EXPECT_EQ(table->minIndex, Int3(-1, -1, -1));
    Region* far = table->getRegion(table->regionIndexOf(Float3(700.f, 0.f, 0.f)));
    // -700 / 320 gives absolute -3, so minIndex becomes -3 and the size covers -3..2 = 6. Absolute
    // 2 moves from index 3 to index 5.
    addObject(Float3(-700.f, 0.f, 0.f));
    EXPECT_EQ(table->tableRegionSize, Int3(6, 2, 2));
    EXPECT_EQ(table->minIndex, Int3(-3, -1, -1));
    EXPECT_EQ(table->getRegion(Int3(5, 1, 1)), far);  // moved two slots up in x
    EXPECT_EQ(far->objects.size(), 1u);
    // A coordinate too far for the table and a NaN each exit with code 1.
    EXPECT_EXIT(addObject(Float3(3e8f, 0.f, 0.f)), testing::ExitedWithCode(1), "would exceed the limit");
    EXPECT_EXIT(addObject(Float3(std::nanf(""), 0.f, 0.f)), testing::ExitedWithCode(1), "not a finite number");
}

TEST_F(RegionTableTest, BoxesAtRegionBorders) {
    struct Case {
        float x;
        bool accepted;
        int region;  // absolute x index
    };
    // At x = 315 the box [310, 320] fits region 0, and 315.005 is still accepted there. At x = 320
    // the box [315, 325] straddles the border and is refused. At x = -5 the box [-10, 0] lies in
    // region -1.
    const Case cases[] = {{315.f, true, 0}, {315.005f, true, 0}, {320.f, false, 0}, {-5.f, true, -1}};
    for (const Case& c : cases) {
        Int3 index;
        bool ok = table->findRegionForBox(Float3(c.x, 5.f, 5.f), Float3(10.f, 10.f, 10.f), index);
        EXPECT_EQ(ok, c.accepted) << c.x;
        if (ok) {
            // Adding minIndex turns the table index back into an absolute one.
            EXPECT_EQ(index.x() + table->minIndex.x(), c.region) << c.x;
        }
    }
}

TEST_F(RegionTableTest, PointQueryAndEditing) {
    addZone(Float3(5.f, 5.f, 5.f));
    EXPECT_TRUE(table->isPointInside(Float3(1.f, 1.f, 1.f)));
    EXPECT_FALSE(table->isPointInside(Float3(5000.f, 5.f, 5.f)));
    // The point at 5000 lies outside the table, yet the table keeps its 2×2×2 size.
    EXPECT_EQ(table->tableRegionSize, Int3(2, 2, 2));  // a query never grows the table

    // Nearest: distances 5, 3 and 3 from p; the later of the two nearest goes.
    Region* region = table->getRegion(table->regionIndexOf(Float3(100.f, 100.f, 100.f)));
    region->zones.clear();
    for (float x : {105.f, 103.f, 97.f})
        region->zones.push_back(CubeZone(Float3(x, 100.f, 100.f), Float3(1.f, 1.f, 1.f), 0));
    EXPECT_TRUE(table->removeNearest(Float3(100.f, 100.f, 100.f)));
    ASSERT_EQ(region->zones.size(), 2u);
    EXPECT_EQ(region->zones[1].center.x(), 103.f);

    // The zone at 103, size 1, spans [102.5, 103.5], so 103 hits it and 104 hits nothing.
    EXPECT_TRUE(table->removeAtPoint(Float3(103.f, 100.f, 100.f)));
    EXPECT_FALSE(table->removeAtPoint(Float3(104.f, 100.f, 100.f)));
    table->clearRegionAt(Float3(100.f, 100.f, 100.f));
    EXPECT_TRUE(region->zones.empty());
}

TEST_F(RegionTableTest, RemoveUnusedRegionsKeepsTheBlockAroundTheOrigin) {
    // With nothing in the table, the 2×2×2 block around the origin stays.
    table->removeUnusedRegions();
    EXPECT_EQ(table->tableRegionSize, Int3(2, 2, 2));
    // Centre 1605 lies in absolute region 5, so x keeps -1..5, size 7.
    addZone(Float3(5.f * 320.f + 5.f, 5.f, 5.f));
    table->removeUnusedRegions();
    EXPECT_EQ(table->minIndex, Int3(-1, -1, -1));
    EXPECT_EQ(table->tableRegionSize, Int3(7, 2, 2));
    // After the reset, zones go in z regions 3 and 9. Clearing region 9 leaves 3 as the highest,
    // so z shrinks to -1..3, size 5.
    table->resetTable();
    addZone(Float3(5.f, 5.f, 3.f * 320.f + 5.f));
    addZone(Float3(5.f, 5.f, 9.f * 320.f + 5.f));
    table->clearRegionAt(Float3(5.f, 5.f, 9.f * 320.f + 5.f));
    table->removeUnusedRegions();
    EXPECT_EQ(table->tableRegionSize, Int3(2, 2, 5));
}

TEST_F(RegionTableTest, SwapFromBelowTheTable) {
    // Centre -315 gives the box [-320, -310], in absolute region -1.
    addZone(Float3(-315.f, 5.f, 5.f));                                   // absolute region -1
    // Region -2 lies below the table, so the table first grows down to minIndex -2. The zone's
    // centre moves by one region, -315 − 320 = -635.
    table->swapRegionContents(Float3(-325.f, 5.f, 5.f), Int3(1, 0, 0));  // region -2 with -1
    EXPECT_EQ(table->minIndex.x(), -2);
    Region* low = table->getRegion(table->regionIndexOf(Float3(-325.f, 5.f, 5.f)));
    ASSERT_EQ(low->zones.size(), 1u);
    EXPECT_EQ(low->zones[0].center, Float3(-635.f, 5.f, 5.f));  // moved one region down
}

TEST_F(RegionTableTest, UpdateDropsTheBatchesOfRegionsLeftBehind) {
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    // With view distance 0 and the camera at the origin, only the region holding the camera keeps
    // its batch.
    table->viewDistance = 0.f;
    Region* near = table->getRegion(table->regionIndexOf(Float3(0.f, 0.f, 0.f)));
    // The point (-10, -10, -10) lies in absolute region (-1, -1, -1), while the origin is in (0,
    // 0, 0).
    Region* far = table->getRegion(table->regionIndexOf(Float3(-10.f, -10.f, -10.f)));
    for (Region* region : {near, far}) {
        region->batch = new VBOBatch;
        const Float3 v[3] = {Float3(0.f, 0.f, 0.f), Float3(1.f, 0.f, 0.f), Float3(0.f, 1.f, 0.f)};
        const Float2 t[3] = {Float2(0.f, 0.f), Float2(1.f, 0.f), Float2(0.f, 1.f)};
        region->batch->addTriangle(1, v, t);
        region->batch->build();
    }
    CaptureStdout out;
    table->updateRegions();
    EXPECT_EQ(out.take(), "Removed 1 regions\n");
    EXPECT_NE(near->batch, nullptr);
    EXPECT_EQ(far->batch, nullptr);
}

// Scripts and the view-distance keys may set any distance: huge ones reach the whole table at
// the cost of the table, broken ones none of it.
TEST_F(RegionTableTest, AnyViewDistanceIsSafe) {
    scene3D->camera.position() = Float3(0.f, 0.f, 0.f);
    // Table index (0, 0, 0) is absolute region (-1, -1, -1), beside the camera's region.
    Region* far = table->getRegion(Int3(0, 0, 0));
    struct Case {
        float distance;
        bool keepsFarRegion;
    };
    const Case cases[] = {
        {1e30f, true}, {std::numeric_limits<float>::infinity(), true}, {-1e30f, false}, {std::nanf(""), false}};
    for (const Case& c : cases) {
        // A fresh batch for each case, since a dropped one is set to null.
        far->batch = new VBOBatch;
        table->viewDistance = c.distance;
        CaptureStdout quiet;
        table->updateRegions();
        EXPECT_EQ(far->batch != nullptr, c.keepsFarRegion) << c.distance;
    }
}
