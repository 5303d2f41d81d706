// The region drawing draws opaque pictures without blending or the alpha test and skips batches
// by the bounds of what they hold: every frame must come out byte for byte as the plain drawing,
// everything blended, makes it, from cameras outside the zones, in the demo's world and in a
// generated one, also in the frame right after edits on a region border.
#include "Animated3DModel.h"
#include "CaptureOutput.h"
#include "CubeZone.h"
#include "Editor3DWorldGeneration.h"
#include "GLManager.h"
#include "GLTestContext.h"
#include "IndexedWorld.h"
#include "Player.h"
#include "Region.h"
#include "RegionDrawing.h"
#include "Scene3D.h"
#include "ShadowOracle.h"
#include "TempFolder.h"
#include "TestGame.h"
#include "World.h"
#include "WorldIndexator.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace {

// A zone's box as its geometry has it.
struct ZoneBox {
    Float3 low, high;
};

ZoneBox zoneBoxOf(const Float3& center, const Float3& size) {
    const Float3 half = size * 0.5f;
    ZoneBox box;
    for (int axis = 0; axis < 3; ++axis) {
        box.low[axis] = -half[axis] + center[axis];
        box.high[axis] = half[axis] + center[axis];
    }
    return box;
}

struct View {
    Float3 target;  // what the camera follows
    float yaw, pitch, distance;
};

class DrawingEquivalenceTest : public testing::Test {
protected:
    void SetUp() override {
        ensureGLContext();
        scene3D->farPlane = 10000.f;
    }
    void TearDown() override {
        plainRegionDrawing = false;
        CaptureStdout quiet;
        delete world;
        scene3D->camera.setRotation(Float3(0.f, 0.f, 0.f));
    }
    void makeWorld(const std::string& worldFile) {
        const std::string demo = std::filesystem::path(demoWorldFile()).parent_path().string();
        writeGameFolder(".", worldFile);
        namespace fs = std::filesystem;
        for (const char* sub : {"cube_textures", "cube_shadowed_textures"})
            fs::copy(demo + "/" + sub, sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(demo + "/black_semi_transparent.png", "black_semi_transparent.png",
                      fs::copy_options::overwrite_existing);
        CaptureStdout quiet;
        world = new World(nullptr, testSoundManager());
        // The tide follows the clock, the same in every frame only without water.
        world->indexedWorld.isWaterEnabled = false;
    }
    static void discardEveryBatch() {
        for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i) worldIndexator->tableRegions[i]->discardBatch();
    }
    // The frames seen from every view, with the drawing asked for; the console lines in `log`.
    std::vector<std::vector<unsigned char>> frames(const std::vector<View>& views, bool plain, std::string* log) {
        plainRegionDrawing = plain;
        std::vector<std::vector<unsigned char>> pictures;
        CaptureStdout out;
        for (size_t i = 0; i <= views.size(); ++i) {
            // A first frame of the first view, not kept: the first frame after the world is made
            // differs from the next ones.
            const View& view = views[i == 0 ? 0 : i - 1];
            world->player->model->position = view.target - Float3(0.f, 10.f, 0.f);
            world->player->cameraDistance = view.distance;
            scene3D->camera.setRotation(Float3(view.pitch, view.yaw, 0.f));
            glClearColor(0.2f, 0.3f, 0.4f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            world->placeWorldCamera();
            EXPECT_FALSE(isInsideAZone(scene3D->camera.position())) << "camera at yaw " << view.yaw;
            world->draw();
            if (i == 0) continue;
            pictures.emplace_back(static_cast<size_t>(screenSize.x() * screenSize.y() * 4));
            glReadPixels(0, 0, screenSize.x(), screenSize.y(), GL_RGBA, GL_UNSIGNED_BYTE, pictures.back().data());
        }
        if (log) *log = out.take();
        return pictures;
    }
    // Near enough to a zone to see into it through the near plane counts as inside.
    static bool isInsideAZone(const Float3& p) {
        for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i)
            for (const CubeZone& zone : worldIndexator->tableRegions[i]->zones) {
                bool isInside = true;
                for (int axis = 0; axis < 3 && isInside; ++axis)
                    isInside = std::abs(p[axis] - zone.center[axis]) <= zone.size[axis] * 0.5f + 0.2f;
                if (isInside) return true;
            }
        return false;
    }
    static void expectSame(const std::vector<std::vector<unsigned char>>& drawn,
                           const std::vector<std::vector<unsigned char>>& plain, const std::string& what) {
        ASSERT_EQ(drawn.size(), plain.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            size_t differ = 0;
            for (size_t p = 0; p < drawn[i].size(); p += 4)
                differ += !std::equal(&drawn[i][p], &drawn[i][p] + 4, &plain[i][p]);
            EXPECT_EQ(differ, 0u) << what << ", view " << i << ": pixels that differ";
        }
    }
    static std::string addedLines(const std::string& log) {
        std::string lines;
        for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
            if (log.compare(start, 6, "Added ") == 0) lines += log.substr(start, end + 1 - start);
        return lines;
    }
    // Views around a point, looking at it from every side and from above.
    static std::vector<View> viewsAround(const Float3& centre, float radius, int count, float height) {
        std::vector<View> views;
        for (int i = 0; i < count; ++i) {
            const float angle = 360.f * static_cast<float>(i) / static_cast<float>(count);
            views.push_back({centre + Float3(0.f, height, 0.f), angle, i % 3 == 0 ? -45.f : -15.f, radius});
        }
        return views;
    }
    // The whole comparison: the world as it is, then after `edit`, which the new drawing sees
    // with the batches of the frames before still built.
    void compareWithEdits(const std::vector<View>& views, const std::function<void()>& edit, const std::string& name) {
        discardEveryBatch();
        std::string plainLog, log;
        const auto plain = frames(views, true, &plainLog);
        discardEveryBatch();
        const auto drawn = frames(views, false, &log);
        expectSame(drawn, plain, name);
        EXPECT_EQ(addedLines(log), addedLines(plainLog)) << name;
        EXPECT_NE(log.find("Added "), std::string::npos);
        {
            CaptureStdout quiet;
            edit();
        }
        const auto drawnAfterEdit = frames(views, false, nullptr);
        discardEveryBatch();
        const auto plainAfterEdit = frames(views, true, nullptr);
        expectSame(drawnAfterEdit, plainAfterEdit, name + " after border edits");
    }
    // A zone that touches the high-x border of its region with a zone of the next region against
    // it, covering part of its face.
    static bool findBorderPair(CubeZone& inside, CubeZone& across) {
        const float size = worldIndexator->regionSize;
        for (int64_t i = 0; i < worldIndexator->nbRegions(); ++i)
            for (const CubeZone& a : worldIndexator->tableRegions[i]->zones) {
                const ZoneBox boxA = zoneBoxOf(a.center, a.size);
                if (std::fmod(boxA.high.x(), size) != 0.f || boxA.high.y() < 30.f) continue;
                Region* next = worldIndexator->regionAt(Float3(boxA.high.x() + 1.f, a.center.y(), a.center.z()));
                if (!next) continue;
                for (const CubeZone& b : next->zones) {
                    const ZoneBox boxB = zoneBoxOf(b.center, b.size);
                    if (boxB.low.x() == boxA.high.x() && boxB.low.y() < boxA.high.y() && boxA.low.y() < boxB.high.y() &&
                        boxB.low.z() < boxA.high.z() && boxA.low.z() < boxB.high.z()) {
                        inside = a;
                        across = b;
                        return true;
                    }
                }
            }
        return false;
    }
    // Takes away a zone against a region border and puts a cube across a border against another
    // zone; the sites to look at go into `sites`.
    static std::function<void()> planBorderEdits(std::vector<Float3>& sites) {
        CubeZone inside(Float3(0.f, 0.f, 0.f), Float3(0.f, 0.f, 0.f), 0), across = inside;
        if (!findBorderPair(inside, across)) return [] {};
        sites.push_back(Float3(across.center.x(), across.center.y() + across.size.y() * 0.5f, across.center.z()));
        const ZoneBox box = zoneBoxOf(inside.center, inside.size);
        // On the zone left in the first region, against the border.
        const Float3 cube(box.high.x() - 5.f, box.high.y() + 5.f, inside.center.z());
        sites.push_back(cube);
        return [across, cube] {
            EXPECT_TRUE(worldIndexator->removeAtPoint(across.center));
            Int3 index;
            ASSERT_TRUE(worldIndexator->findRegionForBox(cube, Float3(10.f, 10.f, 10.f), index));
            Region* region = worldIndexator->getRegion(index);
            region->zones.push_back(CubeZone(cube, Float3(10.f, 10.f, 10.f), 0));
            region->discardBatch();
        };
    }
    static void addViewsOf(const std::vector<Float3>& sites, std::vector<View>& views) {
        for (const Float3& site : sites)
            for (const View& v : viewsAround(site, 80.f, 2, 0.f)) views.push_back(v);
    }

    TempFolder folder;
    World* world = nullptr;
};

}  // namespace

TEST_F(DrawingEquivalenceTest, DemoWorldPixelForPixel) {
    const std::string demo = readFileBytes(demoWorldFile());
    ASSERT_FALSE(demo.empty());
    makeWorld(demo);
    // Around the island at the height of the hills, from above, and at the edited borders.
    std::vector<View> views = viewsAround(Float3(0.f, 60.f, 0.f), 250.f, 6, 0.f);
    for (const View& v : viewsAround(Float3(0.f, 150.f, 0.f), 400.f, 2, 0.f)) views.push_back(v);
    std::vector<Float3> sites;
    const std::function<void()> edit = planBorderEdits(sites);
    ASSERT_EQ(sites.size(), 2u) << "no zone of the demo touches one across a region border";
    addViewsOf(sites, views);
    compareWithEdits(views, edit, "demo");
}

TEST_F(DrawingEquivalenceTest, GeneratedWorldAcrossRegionBordersPixelForPixel) {
    makeWorld(worldFileBytes({"grass.png", "rock.png"}));
    {
        CaptureStdout quiet;
        // Squares of random blocks centred on region corners, with their shadows.
        for (const Int3& cursor : {Int3(0, 0, 0), Int3(32, 0, 0), Int3(0, 3, 32)}) {
            const GenerationRequest request = {cursor, 0, nullptr, 32, 1, 0, Int2(0, 0)};
            ASSERT_TRUE(generateRandom(world->editor, request));
        }
        worldIndexator->computeShadowsForAllRegions();
    }
    std::vector<View> views = viewsAround(Float3(0.f, 40.f, 0.f), 150.f, 6, 0.f);
    for (const View& v : viewsAround(Float3(320.f, 40.f, 100.f), 200.f, 4, 20.f)) views.push_back(v);
    std::vector<Float3> sites;
    const std::function<void()> edit = planBorderEdits(sites);
    ASSERT_EQ(sites.size(), 2u) << "no generated zone touches one across a region border";
    addViewsOf(sites, views);
    compareWithEdits(views, edit, "generated");
}
