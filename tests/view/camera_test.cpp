// Camera arithmetic without any OpenGL: mapping between pixels and the world, and every view
// command's change of the camera.

#include <gtest/gtest.h>

#include <cmath>

#include "kelcamera.h"
#include "kelviewparams.h"

namespace {

const KelRect kRect{0, 0, 800, 600};

void ExpectNear(const KelVector& a, const KelVector& b, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A camera looking at (100, 200, 300) from the iso1 direction, window 800 x 600.
KelCamera IsoCamera(bool perspective) {
    KelCamera c;
    c.SetAspect(kRect.Width(), kRect.Height());
    c.SetTarget({100, 200, 300});
    c.SetDistance(5000);
    c.SetDirection({1, 1, 0}, {-1, 1, 2});
    c.halfExtent = 1000;
    c.nearPlane = 100;
    c.farPlane = 10000;
    c.perspective = perspective;
    return c;
}

void ExpectOrthonormal(const KelCamera& c) {
    EXPECT_NEAR(c.right.Length(), 1.0, 1e-9);
    EXPECT_NEAR(c.up.Length(), 1.0, 1e-9);
    EXPECT_NEAR(KelVector::Dot(c.right, c.up), 0.0, 1e-9);
    EXPECT_NEAR((c.eye - c.target).Length(), c.distance, 1e-6 * c.distance);
}

TEST(Camera, PixelsMapToTheWorldAndBack) {
    for (const bool perspective : {false, true}) {
        for (const KelRect rect : {kRect, KelRect{0, 0, 300, 700}}) {
            KelCamera c = IsoCamera(perspective);
            c.SetAspect(rect.Width(), rect.Height());
            for (const KelPixel p : {KelPixel{0, 0}, KelPixel{17, 555}, KelPixel{299, 1},
                                     KelPixel{rect.CentreX(), rect.CentreY()}}) {
                // The point the pixel shows at the target's depth maps back to the pixel.
                const KelVector world = c.eye + c.PixelToWorld(c.distance, p.x, p.y, rect);
                EXPECT_EQ(c.WorldToPixel(world, rect), p)
                    << perspective << " " << p.x << "," << p.y;
            }
        }
    }
    // The window's centre shows the target; the top edge lies h above it on a wide window.
    const KelCamera c = IsoCamera(false);
    ExpectNear(c.eye + c.PixelToWorld(c.distance, 400, 300, kRect), c.target);
    ExpectNear(c.PixelSideways(c.distance, 400, 0, kRect), 1000.0 * c.up);
}

TEST(Camera, ZoomKeepsItsLimits) {
    struct Case {
        int dy;
        double start;
        double expected;
    };
    const Case cases[] = {
        {-60, 1000, 900},  // upwards by a tenth of the height zooms in by a tenth
        {60, 1000, 1100},  // downwards zooms out
        {-570, 1000, 50},  // 95 % of the height: exactly 5 % is left
        {-6000, 1000, 50}, // more than that shrinks no further in one step
        {-570, 0.1, 0.01}, // never below 0.01
    };
    for (const Case& k : cases) {
        KelCamera c;
        c.halfExtent = k.start;
        c.Zoom(k.dy, 600);
        // k = -dy / height; h = (1 - k) h
        EXPECT_NEAR(c.halfExtent, k.expected, 1e-9) << k.dy;
    }
}

TEST(Camera, PanMovesTheSceneWithTheCursor) {
    KelCamera c = IsoCamera(false);
    const KelVector p{400, -50, 700};
    const KelPixel before = c.WorldToPixel(p, kRect);
    c.Pan(37, -21, kRect);
    const KelPixel after = c.WorldToPixel(p, kRect);
    EXPECT_EQ(after.x, before.x + 37);
    EXPECT_EQ(after.y, before.y - 21);
    ExpectOrthonormal(c);
}

TEST(Camera, WheelZoomKeepsThePointUnderTheCursor) {
    KelCamera c = IsoCamera(false);
    const KelVector under = c.eye + c.PixelToWorld(c.distance, 650, 120, kRect);
    c.ZoomAtPixel(-120, kRect, 650, 120); // one notch away from the user zooms in by 20 %
    EXPECT_NEAR(c.halfExtent, 800, 1e-9);
    EXPECT_EQ(c.WorldToPixel(under, kRect), (KelPixel{650, 120}));
    c.ZoomAtPixel(120, kRect, 650, 120);
    EXPECT_NEAR(c.halfExtent, 960, 1e-9);
    EXPECT_EQ(c.WorldToPixel(under, kRect), (KelPixel{650, 120}));
}

TEST(Camera, OrbitTurnsAboutTheTarget) {
    KelCamera c = IsoCamera(false);
    const KelVector target = c.target;
    const KelVector eye = c.eye;
    c.Rotate(false, 200, 0, kRect); // a quarter of the wider dimension: a quarter turn
    ExpectNear(c.target, target);
    ExpectOrthonormal(c);
    // A horizontal drag turns about the screen's up direction by 90 degrees.
    EXPECT_NEAR(KelVector::Dot((eye - target).Normalised(), (c.eye - target).Normalised()), 0.0,
                1e-9);
    c.Rotate(false, 600, 0, kRect); // the rest of the full turn
    ExpectNear(c.eye, eye, 1e-6);
}

TEST(Camera, FlyTurnRemovesRoll) {
    KelCamera c = IsoCamera(true);
    const KelVector eye = c.eye;
    c.Rotate(true, 53, 31, kRect);
    ExpectNear(c.eye, eye);
    ExpectOrthonormal(c);
    // Level: the window's x axis stays horizontal and world Z points upwards on the screen.
    EXPECT_NEAR(c.right.z, 0.0, 1e-9);
    EXPECT_GT(c.up.z, 0.0);
    // Left Shift keeps only horizontal motion: a vertical drag does nothing.
    const KelCamera before = c;
    c.Rotate(true, 0, 40, kRect, true, false);
    ExpectNear(c.up, before.up);
    ExpectNear(c.right, before.right);
    // Right Shift keeps only vertical motion: the view direction tilts, still level.
    c.Rotate(true, 30, 40, kRect, false, true);
    EXPECT_NEAR(c.right.z, 0.0, 1e-9);
    ExpectNear(c.right, before.right, 1e-9);
}

TEST(Camera, ClipPlanesMoveAboutTheTarget) {
    KelCamera c = IsoCamera(false); // distance 5000, near 100: half slab 4900
    c.MoveClipPlanes(-300, kRect);  // upwards half the height: the slab halves
    EXPECT_NEAR(c.nearPlane, 5000 - 2450, 1e-9);
    EXPECT_NEAR(c.farPlane, 5000 + 2450, 1e-9);
    c.MoveClipPlanes(1200, kRect); // downwards: the slab triples, near would be negative
    EXPECT_EQ(c.nearPlane, 1.0);
    EXPECT_NEAR(c.farPlane, 5000 + 3 * 2450, 1e-9);
}

TEST(Camera, FitShowsTheWholeBoxCentred) {
    for (const bool perspective : {false}) {
        for (const KelRect rect : {kRect, KelRect{0, 0, 400, 900}}) {
            KelCamera c;
            c.perspective = perspective;
            c.SetAspect(rect.Width(), rect.Height());
            c.SetDirection({1, 1, 0}, {-1, 1, 2});
            const KelVector lo{-500, 0, 0}, hi{6000, 4000, 3000};
            c.Fit(lo, hi, rect);
            int xmin = 100000, xmax = -100000, ymin = 100000, ymax = -100000;
            for (int i = 0; i < 8; ++i) {
                const KelVector corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                       (i & 4) ? hi.z : lo.z);
                const KelPixel p = c.WorldToPixel(corner, rect);
                xmin = std::min(xmin, p.x);
                xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y);
                ymax = std::max(ymax, p.y);
            }
            // Inside the window, touching two opposite edges within a few pixels.
            EXPECT_GE(xmin, -2);
            EXPECT_LE(xmax, rect.right + 2);
            EXPECT_GE(ymin, -2);
            EXPECT_LE(ymax, rect.bottom + 2);
            EXPECT_TRUE((xmin <= 3 && xmax >= rect.right - 3) ||
                        (ymin <= 3 && ymax >= rect.bottom - 3))
                << perspective << " " << xmin << " " << xmax << " " << ymin << " " << ymax;
            if (!perspective) {
                EXPECT_NEAR((xmin + xmax) / 2.0, rect.CentreX(), 2);
                EXPECT_NEAR((ymin + ymax) / 2.0, rect.CentreY(), 2);
            }
        }
    }
}

TEST(Camera, TenDirections) {
    struct Case {
        const char* name;
        int id;
        KelVector eyeSide; // from the target towards the eye
        KelVector screenRight;
    };
    const Case cases[] = {
        {"XY", 5011, {0, 0, 1}, {1, 0, 0}},      {"XZ", 5012, {0, -1, 0}, {1, 0, 0}},
        {"YX", 5013, {0, 0, -1}, {-1, 0, 0}},    {"YZ", 5014, {1, 0, 0}, {0, 1, 0}},
        {"ZX", 5015, {0, 1, 0}, {-1, 0, 0}},     {"ZY", 5016, {-1, 0, 0}, {0, -1, 0}},
        {"iso1", 5405, {1, -1, 1}, {1, 1, 0}},   {"iso2", 5406, {1, 1, 1}, {-1, 1, 0}},
        {"iso3", 5407, {-1, 1, 1}, {-1, -1, 0}}, {"iso4", 5408, {-1, -1, 1}, {1, -1, 0}},
    };
    for (const Case& k : cases) {
        const KelViewDirection* d = KelFindViewDirection(k.name);
        ASSERT_NE(d, nullptr) << k.name;
        EXPECT_EQ(KelFindViewDirection(k.id), d);
        KelCamera c = IsoCamera(false);
        c.Rotate(false, 123, -45, kRect); // from some rotated view
        const KelVector target = c.target;
        c.SetDirection(d->right, d->up);
        ExpectNear(c.target, target);
        EXPECT_NEAR(c.halfExtent, 1000, 0);
        ExpectNear((c.eye - c.target).Normalised(), k.eyeSide.Normalised(), 1e-9);
        ExpectNear(c.right, k.screenRight.Normalised(), 1e-9);
        ExpectOrthonormal(c);
        if (std::string(k.name).starts_with("iso")) { // world Z upwards on the screen
            EXPECT_GT(c.WorldToPixel(target, kRect).y,
                      c.WorldToPixel(target + KelVector(0, 0, 100), kRect).y);
        }
    }
    EXPECT_EQ(KelFindViewDirection("iso5"), nullptr);
}

TEST(Camera, WindowZoom) {
    // Over empty space: the point at the target depth under the band's centre; the larger of the
    // two proportions scales the half extent.
    KelCamera c = IsoCamera(false);
    const KelVector centre = c.eye + c.PixelToWorld(c.distance, 150, 100, kRect);
    c.WindowZoom(100, 50, 200, 150, kRect, std::nullopt);
    EXPECT_NEAR(c.halfExtent, 1000.0 * 100 / 600, 1e-9);
    ExpectNear(c.target, centre);
    // Over a body: the picked point becomes the target.
    KelCamera d = IsoCamera(false);
    d.WindowZoom(700, 0, 300, 100, kRect, KelVector(1, 2, 3));
    EXPECT_NEAR(d.halfExtent, 500, 1e-9);
    ExpectNear(d.target, {1, 2, 3});
    EXPECT_NEAR((d.eye - d.target).Length(), 5000, 1e-6);
}

TEST(Camera, FlyThroughStartsInPerspectiveAndStepsForward) {
    KelCamera c = IsoCamera(false);
    c.StartFly({0, 0, 0}, {3000, 4000, 0});
    EXPECT_TRUE(c.perspective);
    EXPECT_EQ(c.distance, 5000);
    EXPECT_EQ(c.nearPlane, 100);
    EXPECT_EQ(c.farPlane, 10000);
    EXPECT_EQ(c.halfExtent, 50);
    const KelVector eye = c.eye;
    c.FlyStep(24);
    ExpectNear(c.eye - eye, 24.0 * c.Forward());
    ExpectOrthonormal(c);
}

TEST(Camera, StoredViewRoundTrip) {
    KelCamera c = IsoCamera(false);
    c.Rotate(false, 40, 70, kRect);
    KelViewParams record;
    c.Store(record);
    KelCamera d;
    d.Restore(record);
    ExpectNear(d.eye, c.eye, 1e-6);
    ExpectNear(d.target, c.target);
    ExpectNear(d.up, c.up, 1e-9);
    ExpectNear(d.right, c.right, 1e-9);
    EXPECT_EQ(d.halfExtent, c.halfExtent);
    EXPECT_EQ(d.nearPlane, c.nearPlane);
    EXPECT_EQ(d.farPlane, c.farPlane);
}

} // namespace
