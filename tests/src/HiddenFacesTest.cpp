/*
 * Tests FaceCovers, which collects opaque boxes and answers whether a face of another box is
 * hidden by them. isFaceCovered gets a box and a face index and is true only when boxes lying
 * against that face span all of it. boxesAround collects the stored boxes near a given box on one
 * face, and isBoxInside checks a flat box against that list. Boxes come either from low and high
 * corners through the local helper or from a centre and size through zoneBoxOf.
 */
#include "HiddenFaces.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every call here passes low corners at or below the high ones on each axis.
ZoneBox box(float x0, float y0, float z0, float x1, float y1, float z1) {
    ZoneBox b;
    b.low = Float3(x0, y0, z0);
    b.high = Float3(x1, y1, z1);
    return b;
}

}  // namespace

TEST(HiddenFacesTest, FacesCoveredOnlyWhenTheTouchingFacesSpanThemWhole) {
    // The face tested is the +x face (5) of the cube from 0 to 10.
    const ZoneBox cube = box(0, 0, 0, 10, 10, 10);
    struct Case {
        const char* name;
        std::vector<ZoneBox> others;
        bool covered;
    };
    // Cover needs boxes lying on the plane x = 10 that together span the whole 10 by 10 face. A
    // 1-unit gap in y (4 to 5), half the face, a 0.001 offset, a box against the -x face, and a
    // box of zero width at x = 10 each leave the face uncovered.
    const Case cases[] = {
        {"one box of the same section", {box(10, 0, 0, 20, 10, 10)}, true},
        {"a larger box", {box(10, -5, -5, 40, 30, 30)}, true},
        {"two halves", {box(10, 0, 0, 20, 5, 10), box(10, 5, 0, 30, 10, 10)}, true},
        {"four quarters", {box(10, 0, 0, 11, 5, 5), box(10, 5, 0, 11, 10, 5), box(10, 0, 5, 11, 5, 10),
                           box(10, 5, 5, 11, 10, 10)}, true},
        {"a gap between two boxes", {box(10, 0, 0, 20, 4, 10), box(10, 5, 0, 20, 10, 10)}, false},
        {"half of it", {box(10, 0, 0, 20, 5, 10)}, false},
        {"a box a little apart", {box(10.001f, 0, 0, 20, 10, 10)}, false},
        {"a box against another face", {box(-10, 0, 0, 0, 10, 10)}, false},
        {"a flat box", {box(10, 0, 0, 10, 10, 10)}, false},
        {"nothing", {}, false},
    };
    // A fresh FaceCovers per case, so no boxes carry over from the cases before.
    for (const Case& c : cases) {
        FaceCovers covers;
        for (const ZoneBox& other : c.others) covers.addOpaqueBox(other);
        EXPECT_EQ(covers.isFaceCovered(cube, 5), c.covered) << c.name;
    }
    // The top face of a zone under another, from the zone's centre and size as the geometry has it.
    FaceCovers above;
    // Centre y 15 and size 10 give a box from y 10 to 20, resting on the top of the zone from y 0
    // to 10: face 0 is covered, face 1 is not.
    above.addOpaqueBox(zoneBoxOf(Float3(5.f, 15.f, 5.f), Float3(10.f, 10.f, 10.f)));
    EXPECT_TRUE(above.isFaceCovered(zoneBoxOf(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f)), 0));
    EXPECT_FALSE(above.isFaceCovered(zoneBoxOf(Float3(5.f, 5.f, 5.f), Float3(10.f, 10.f, 10.f)), 1));
}

TEST(HiddenFacesTest, ShadowsLiftedOffAHiddenFaceMayStickOut) {
    // The lifted shadows of a top face at y = 10, under a box of the same section and its neighbour.
    FaceCovers covers;
    // The two boxes lie side by side: x 0 to 10 and 10 to 20, both y 10 to 20 and z 0 to 10.
    covers.addOpaqueBox(box(0, 10, 0, 10, 20, 10));
    covers.addOpaqueBox(box(10, 10, 0, 20, 20, 10));
    struct Case {
        const char* name;
        ZoneBox shadow;
        bool inside;
    };
    // Shadows at y 10.05 inside the boxes' x and z range count as inside, even across the seam at
    // x = 10. A z reaching 10.05 passes the boxes' z = 10, y = 10 lies on their face, and y = 20.5
    // lies past their top at 20.
    const Case cases[] = {
        {"within one box", box(1, 10.05f, 1, 9, 10.05f, 9), true},
        {"across both boxes", box(5, 10.05f, 1, 15, 10.05f, 9), true},
        {"past the side of both", box(5, 10.05f, 1, 15, 10.05f, 10.05f), false},
        {"on the boxes' face", box(1, 10, 1, 9, 10, 9), false},
        {"beyond their far side", box(1, 20.5f, 1, 9, 20.5f, 9), false},
    };
    // The same face index 1 selects the neighbouring boxes and tests containment against them.
    for (const Case& c : cases)
        EXPECT_EQ(isBoxInside(c.shadow, 1, covers.boxesAround(c.shadow, 1)), c.inside) << c.name;
}
