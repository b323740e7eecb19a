#include <gtest/gtest.h>

#include "kelcamera.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmember.h"
#include "kelmeasure.h"
#include "kelviewpick.h"
#include "modeldoc.h"
#include "modelpick.h"
#include "solids.h"

namespace {

// A 100 x 100 plate 10 thick with a round hole of radius 11 at its centre, placed with its
// corner at (1000, 0, 0): its top face lies at z = 10.
struct PlateDoc {
    KelModelDoc doc;
    KelGLPlate* plate = new KelGLPlate;
    PlateDoc() {
        auto* solid = new KelGLSolid;
        geomtest::AddHoledPlate(*solid, 100, 10, 11);
        doc.solids.push_back(solid);
        plate->SetSolid(solid);
        plate->SetPlacement({1000, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        doc.bodies.push_back(plate);
    }
};

const KelVector kDown(0, 0, -1);
constexpr double kTolerance = 2.0;

// The point a snap mode takes from a ray straight down through (x, y).
struct Snap {
    bool ok;
    KelVector point;
    std::string message;
};
Snap SnapAt(const KelModelPicker& picker, int modeId, double x, double y,
            const KelVector* first = nullptr) {
    const KelSnapMode& mode = *KelFindSnapMode(modeId);
    KelPickResult pick;
    picker.Pick({x, y, 50}, kDown, mode.pickType, kTolerance, 1e200, pick);
    Snap s{false, {}, {}};
    s.ok = KelSnapPoint(mode, pick, first, s.point, s.message);
    return s;
}

TEST(Snap, EachModeTakesItsPoint) {
    PlateDoc m;
    const KelModelPicker picker(m.doc);
    using namespace kelsnap;
    const KelVector beyond(1030, 150, 10); // off the plate, past the end of its x = 1100 edge
    const KelVector above(1030, 30, 50);
    const struct {
        int mode;
        double x, y;
        const KelVector* first;
        KelVector point;
    } cases[] = {
        {kNone, 1030, 30, nullptr, {1030, 30, 10}},
        {kVertex, 1000.5, 0.5, nullptr, {1000, 0, 10}},
        {kMidpoint, 1030, 0.5, nullptr, {1050, 0, 10}},
        {kCentre, 1061.5, 50, nullptr, {1050, 50, 10}},
        // The first point is the point on the edge under the cursor...
        {kLinePerpendicular, 1030, 0.5, nullptr, {1030, 0, 10}},
        // ...the second the foot from the first point on the edge's line, past its ends too.
        {kLinePerpendicular, 1099.5, 70, &beyond, {1100, 150, 10}},
        {kFacePerpendicular, 1070, 80, nullptr, {1070, 80, 10}},
        {kFacePerpendicular, 1070, 80, &above, {1030, 30, 10}},
    };
    for (const auto& c : cases) {
        const Snap s = SnapAt(picker, c.mode, c.x, c.y, c.first);
        ASSERT_TRUE(s.ok) << c.mode << " " << s.message;
        EXPECT_NEAR((s.point - c.point).Length(), 0, 1e-9) << c.mode;
    }
}

TEST(Snap, MissingElementsGiveTheModesMessages) {
    PlateDoc m;
    const KelModelPicker picker(m.doc);
    using namespace kelsnap;
    // Nothing under the cursor at all.
    EXPECT_EQ(SnapAt(picker, kNone, 500, 500).message, "Error: no object picked");
    // On the face, far from every vertex, line and arc.
    EXPECT_EQ(SnapAt(picker, kVertex, 1030, 30).message, "Error: no vertex picked");
    EXPECT_EQ(SnapAt(picker, kMidpoint, 1030, 30).message, "Error: no line picked");
    EXPECT_EQ(SnapAt(picker, kCentre, 1030, 30).message, "Error: no arc picked");
    EXPECT_EQ(SnapAt(picker, kLinePerpendicular, 1030, 30).message, "Error: no line picked");
    // A body shown as edges only has no faces to hit.
    m.plate->SetDisplayMode(1);
    EXPECT_EQ(SnapAt(picker, kFacePerpendicular, 1030, 30).message, "Error: no face picked");
    // A hidden body is never picked.
    m.plate->SetDisplayMode(0);
    EXPECT_EQ(SnapAt(picker, kVertex, 1000.5, 0.5).message, "Error: no vertex picked");
}

// With the vertex snap, a grid crossing within the tolerance and nearer than the bodies is taken.
TEST(Snap, VertexSnapTakesAGridCrossing) {
    PlateDoc m;
    m.doc.grid = new KelGLGrid(1, 1, 1, true);
    m.doc.grid->AddLine("A", {1000, 40, 20}, {1100, 40, 20});
    m.doc.grid->AddLine("1", {1040, 0, 20}, {1040, 100, 20});
    const KelModelPicker picker(m.doc);
    const KelSnapMode& vertex = *KelFindSnapMode(kelsnap::kVertex);
    KelPickResult pick;
    ASSERT_TRUE(picker.Pick({1041, 39, 50}, kDown, vertex.pickType, kTolerance, 1e200, pick));
    EXPECT_EQ(pick.body, nullptr);
    KelVector p;
    std::string message;
    ASSERT_TRUE(KelSnapPoint(vertex, pick, nullptr, p, message));
    EXPECT_EQ(p, KelVector(1040, 40, 20));
}

TEST(Snap, ModesTable) {
    const KelSnapMode* modes = KelSnapModes();
    const int types[kelsnap::kCount] = {0, 1, 2, 3, 2, 4};
    for (int i = 0; i < kelsnap::kCount; ++i) {
        EXPECT_EQ(modes[i].id, 5301 + i);
        EXPECT_EQ(modes[i].pickType, types[i]);
        EXPECT_EQ(KelFindSnapMode(modes[i].name), &modes[i]);
    }
    EXPECT_STREQ(KelFindSnapMode(5303)->prompt, "Pick line - snap to midpoint");
    EXPECT_EQ(KelFindSnapMode(5300), nullptr);
    EXPECT_EQ(KelFindSnapMode("Vertex"), nullptr);
}

TEST(Measure, TwoPointsGiveTheDistanceAndSwitchTheToolOff) {
    PlateDoc m;
    const KelModelPicker picker(m.doc);
    KelMeasure tool;
    std::string text;
    KelPickResult pick;
    // Off: clicks do nothing.
    EXPECT_EQ(tool.Click(pick, {}, text), KelMeasure::Outcome::Ignored);
    tool.SetActive(true);
    ASSERT_TRUE(tool.SetSnapMode(kelsnap::kVertex));
    EXPECT_FALSE(tool.SetSnapMode(5017));
    EXPECT_STREQ(tool.Prompt(), "Pick vertex");

    picker.Pick({1000.5, 0.5, 50}, kDown, tool.PickType(), kTolerance, 1e200, pick);
    EXPECT_EQ(tool.Click(pick, {}, text), KelMeasure::Outcome::FirstPoint);
    // A miss keeps the first point.
    picker.Pick({1030, 30, 50}, kDown, tool.PickType(), kTolerance, 1e200, pick);
    EXPECT_EQ(tool.Click(pick, {}, text), KelMeasure::Outcome::Error);
    EXPECT_EQ(text, "Error: no vertex picked");
    EXPECT_EQ(tool.Count(), 1);
    // The bottom corner diagonally opposite: the components are second minus first.
    picker.Pick({1099.5, 99.5, -50}, {0, 0, 1}, tool.PickType(), kTolerance, 1e200, pick);
    EXPECT_EQ(tool.Click(pick, {false, 16}, text), KelMeasure::Outcome::Distance);
    EXPECT_EQ(text, "Distance = 141.77  (100.00, 100.00, -10.00)");
    EXPECT_FALSE(tool.Active());
    EXPECT_EQ(tool.Count(), 0);
    EXPECT_EQ(tool.SnapMode(), kelsnap::kVertex);

    // In an imperial model every figure is in feet and inches.
    EXPECT_EQ(KelDistanceText({0, 0, 0}, {0, -1000, 0}, {true, 16}),
              "Distance = 3'3 3/8\"  (0\", -3'3 3/8\", 0\")");
    // A third point is never taken.
    tool.AddPoint({1, 0, 0});
    tool.AddPoint({2, 0, 0});
    tool.AddPoint({3, 0, 0});
    EXPECT_EQ(tool.Second(), KelVector(2, 0, 0));
    // Switching off forgets the points.
    tool.SetActive(true);
    EXPECT_EQ(tool.Count(), 0);
}

// Two bodies whose top faces lie at the same depth. Without snapping the first in body order
// keeps the pick; a snapping pick lets a later body at equal depth take over while the best so
// far has no snapped element, but not once it has one.
TEST(PickTies, BodiesAtEqualDepth) {
    PlateDoc m;
    auto* twin = new KelGLMember(2);
    twin->SetSolid(m.plate->Solid());
    twin->SetPlacement({1000, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    m.doc.bodies.push_back(twin);
    const KelModelPicker picker(m.doc);
    KelPickResult r;
    ASSERT_TRUE(picker.Pick({1030, 30, 50}, kDown, 0, kTolerance, 1e200, r));
    EXPECT_EQ(r.bodyIndex, 0);
    ASSERT_TRUE(picker.Pick({1030, 30, 50}, kDown, 1, kTolerance, 1e200, r));
    EXPECT_EQ(r.bodyIndex, 1);
    EXPECT_FALSE(r.element);
    ASSERT_TRUE(picker.Pick({1000.5, 0.5, 50}, kDown, 1, kTolerance, 1e200, r));
    EXPECT_EQ(r.bodyIndex, 0);
    EXPECT_TRUE(r.element);
}

// The view's pick: the ray from the pixel through the camera, tolerance half extent / 40.
TEST(PickRay, FromAPixelThroughTheCamera) {
    PlateDoc m;
    const KelModelPicker picker(m.doc);
    KelCamera camera;
    camera.SetDirection({1, 0, 0}, {0, 1, 0}); // looking down -z
    camera.SetTarget({1050, 50, 0});
    camera.SetDistance(1000);
    camera.halfExtent = 100; // 200 mm across 400 pixels: half a millimetre a pixel
    camera.nearPlane = 500;
    camera.farPlane = 1500;
    const KelRect rect{0, 0, 400, 400};
    camera.SetAspect(400, 400);
    EXPECT_DOUBLE_EQ(KelPickTolerance(camera), 2.5);

    const KelRay ray = PickRay(camera, rect, 200, 200);
    EXPECT_NEAR((ray.direction - kDown).Length(), 0, 1e-12);
    EXPECT_NEAR(ray.start.z, 500, 1e-9);
    KelPickResult r;
    // 40 pixels right of the centre: 20 mm along x.
    ASSERT_TRUE(KelPickAtPixel(picker, camera, rect, 240, 200, 0, r));
    EXPECT_NEAR(r.point.x, 1070, 1e-9);
    EXPECT_NEAR(r.point.z, 10, 1e-9);
    // A corner 2.06 mm away (4 pixels right, 1 up) snaps within 2.5 mm; 3.04 mm away it does not.
    ASSERT_TRUE(KelPickAtPixel(picker, camera, rect, 104, 299, 1, r));
    ASSERT_TRUE(r.element);
    EXPECT_EQ(r.point, KelVector(1000, 0, 10));
    ASSERT_TRUE(KelPickAtPixel(picker, camera, rect, 106, 299, 1, r));
    EXPECT_FALSE(r.element);
    // Nothing at or beyond the far distance is picked.
    camera.farPlane = 490;
    EXPECT_FALSE(KelPickAtPixel(picker, camera, rect, 240, 200, 0, r));
}

} // namespace
