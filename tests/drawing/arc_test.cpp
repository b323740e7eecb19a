/*
 * Checks arcs from their numbers to their pixels: the bounding box and segment count, then the
 * canvas calls made by Draw, then the angles of transformed copies. The draw tests build a
 * TTestView of a given scale and window size, draw into its view and read the recorded calls back
 * by name. Angles are in degrees and run counter-clockwise from start to end, through 0 where
 * needed. World y grows upwards and device y downwards, so in a window 1200 high world y 600 is
 * row 600 and world y 0 is row 1200.
 */
#include "drawing.h"
#include "testview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {
constexpr TColor Red = RGBColor(255, 0, 0);
}

// A box is spanned by the two end points and by those axis points the sweep passes. From 350 to 10
// the arc passes 0 degrees, so xmax is the full radius 10, while xmin is the x of the ends, 10 *
// cos 10 = 9.85. Equal angles (45 to 45) count as a full circle, not as a point.
TEST(ArcGeometry, BoundingBoxTakesInThePassedQuadrants) {
    TLayerDef layer("0", 4, 1, 0.0);
    struct Case {
        double start, end;
        TBox box;
    } cases[] = {
        {0, 90, {0, 0, 10, 10}},
        {350,
         10,
         {std::cos(10 * M_PI / 180) * 10, -std::sin(10 * M_PI / 180) * 10, 10,
          std::sin(10 * M_PI / 180) * 10}},
        {0, 360, {-10, -10, 10, 10}},
        {45, 45, {-10, -10, 10, 10}},
        {-90, 0, {0, -10, 10, 0}}, // -90 reads as 270
        {90, 180, {-10, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        TArc arc({0, 0}, 10, c.start, c.end, {&layer, Red});
        EXPECT_NEAR(arc.Box.xmin, c.box.xmin, 1e-9) << c.start << "-" << c.end;
        EXPECT_NEAR(arc.Box.ymin, c.box.ymin, 1e-9) << c.start << "-" << c.end;
        EXPECT_NEAR(arc.Box.xmax, c.box.xmax, 1e-9) << c.start << "-" << c.end;
        EXPECT_NEAR(arc.Box.ymax, c.box.ymax, 1e-9) << c.start << "-" << c.end;
    }
}

// The segment count is the sweep divided by a step that depends on the radius, kept between
// limits. For radius 10000 the step is 0.5125 degrees, and 90 / 0.5125 = 175.6 gives 176. For
// radius 10 the step alone would give about 6 segments, so one per degree of sweep is used
// instead.
TEST(ArcGeometry, SegmentCounts) {
    TLayerDef layer("0", 4, 1, 0.0);
    struct Case {
        double radius, start, end;
        int segments;
    } cases[] = {
        {0.05, 0, 90, 90},   // step 1 degree: sweep rounded
        {10, 0, 90, 90},     // the sweep wins over 90 / 16.2
        {10, 0, 0, 360},     // full circle
        {10, 0, 360, 360},   // full circle
        {1e6, 0, 360, 4500}, // capped
        {10, 0, 0.2, 1},     // at least one
        {10000, 0, 90, 176}, // 90 / 0.5125 degrees per step
    };
    for (const Case& c : cases) {
        TArc arc({0, 0}, c.radius, c.start, c.end, {&layer, Red});
        EXPECT_EQ(arc.SegmentCount(), c.segments) << c.radius << " " << c.start << "-" << c.end;
    }
}

TEST(ArcDraw, FullCirclesCloseOnThemselves) {
    TLayerDef layer("0", 4, 1, 0.0);
    // All three ends are read as a full turn, even 45.0005, which lies just past the start. That
    // makes 360 segments, and 361 points with the closing one.
    for (double end : {45.0, 405.0, 45.0005}) {
        TTestView t(1.0, 1200, 1200);
        TArc arc({600, 600}, 500, 45, end, {&layer, Red});
        arc.Draw(t.view);
        const auto lines = t.Calls("Polyline");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points.size(), 361u) << end;
        EXPECT_EQ(lines[0].points.front(), lines[0].points.back()) << end;
    }
}

TEST(ArcDraw, ChainFollowsTheCounterClockwiseSweep) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 1200, 1200);
    // The sweep is 20 degrees, so there are 20 segments and 21 points, and point 10 is the one at
    // 0 degrees: world (600 + 500, 600), device (1100, 600).
    TArc arc({600, 600}, 500, 350, 10, {&layer, Red, 2, 1.0});
    arc.Draw(t.view);
    const auto lines = t.Calls("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 21u);
    EXPECT_EQ(lines[0].points[10], (TDevPoint{1100, 600})); // through 0 degrees
    EXPECT_EQ(lines[0].points[20], t.view.WorldToDevice(arc.PointAt(10)));
    EXPECT_EQ(lines[0].pen.style, TPenStyle::Dash);
}

// A circle of radius 3 is about 19 pixels round, so most of its 361 computed points fall on the
// pixel of the one before and are dropped.
TEST(ArcDraw, PointsOnTheSamePixelAreDrawnOnce) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 200, 200);
    TArc small({100, 100}, 3, 0, 360, {&layer, Red});
    small.Draw(t.view);
    const auto lines = t.Calls("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].points.size(), 40u);
    EXPECT_EQ(lines[0].points.front(), lines[0].points.back());
    // The loop ends before the last point, which closes the circle and is compared with the first
    // point above.
    for (std::size_t i = 1; i + 1 < lines[0].points.size(); ++i)
        EXPECT_NE(lines[0].points[i], lines[0].points[i - 1]);
}

TEST(ArcDraw, ArcReachingFarOffKeepsItsPointsInTheDeviceRange) {
    // A radius of 1e10 passing through the window: its ends map beyond the int range the device
    // mapping clamps to, its middle onto the window.
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 1000, 1000);
    // The top of the circle is at y = -1e10 + 1e10 + 500 = 500, in the middle of the window. At 80
    // degrees x is about 1e10 * cos 80 = 1.74e9, beyond the limit of 1073741823, so the first
    // point is clamped to the limit and the last, at 100 degrees, to its negative.
    TArc arc({500, -1e10}, 1e10 + 500, 80, 100, {&layer, Red});
    arc.Draw(t.view);
    const auto lines = t.Calls("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    const auto& points = lines[0].points;
    constexpr int limit = 1073741823;
    EXPECT_EQ(points.front(), t.view.WorldToDevice(arc.PointAt(80)));
    EXPECT_EQ(points.front().x, limit);
    EXPECT_EQ(points.back().x, -limit);
    std::size_t beyond = 0;
    bool throughWindow = false;
    for (const TDevPoint& p : points) {
        beyond += std::abs(p.x) > limit || std::abs(p.y) > limit;
        throughWindow |= p.x >= 0 && p.x < 1000 && p.y >= 0 && p.y < 1000;
    }
    EXPECT_EQ(beyond, 0u);
    EXPECT_TRUE(throughWindow);
}

TEST(ArcDraw, DotRule) {
    TLayerDef layer("0", 4, 1, 0.0);
    {
        TTestView t(10.0, 1000, 1000);
        // The pie's radius is the arc's radius plus half its width, 1 + 2.0 / 2 = 2 units or 20
        // pixels, about the device centre (500, 500). The dash style 2 must not reach the pie's
        // outline.
        TArc dot({50, 50}, 1, 0, 360, {&layer, Red, 2, 2.0});
        dot.Draw(t.view);
        const auto pies = t.Calls("Pie");
        ASSERT_EQ(pies.size(), 1u);
        EXPECT_EQ(pies[0].rect, (TDevRect{480, 480, 520, 520})); // radius 2 at 10 px per unit
        EXPECT_EQ(pies[0].brush, (TBrush{Red, TBrushStyle::Solid}));
        EXPECT_EQ(pies[0].pen.width, 0);
        EXPECT_EQ(pies[0].pen.style, TPenStyle::Solid);
        EXPECT_EQ(t.canvas.Brush().style, TBrushStyle::Clear);
    }
    {
        TTestView t(10.0, 1000, 1000);
        // With width 1.8 the inner edge is at 1 - 0.9 = 0.1, so a hole is left and the circle is
        // drawn as an outline.
        TArc outline({50, 50}, 1, 0, 360, {&layer, Red, 0, 1.8});
        outline.Draw(t.view);
        EXPECT_TRUE(t.Calls("Pie").empty());
        EXPECT_EQ(t.Calls("Polyline").size(), 1u);
    }
    {
        // Under 2 pixels: a line between the end points.
        TTestView t(0.1, 1000, 1000);
        TArc tiny({50, 50}, 1, 0, 180, {&layer, Red, 0, 5.0});
        tiny.Draw(t.view);
        EXPECT_TRUE(t.Calls("Pie").empty());
        EXPECT_EQ(t.Calls("LineTo").size(), 1u);
    }
}

// The box leaves out the line width, so a culling test on the box alone would lose these dots. The
// second dot sits in a block insert, where the insert's own box must not cull it either.
TEST(ArcDraw, DotJustOutsideTheWindowStillShowsItsPie) {
    TDrawing drawing;
    drawing.SetCurrentAttrs(drawing.Layers[0], Red, 0, 0);
    // Radius 1, box ends at x = -0.5; the pie reaches x = 0.5, inside the window.
    drawing.Entities.Append(new TArc({-1.5, 50}, 1, 0, 360, {drawing.Current.Layer, Red, 0, 3.0}));
    TBlockDef block("DOT", {0, 0});
    block.AddEntity(new TArc({0, 0}, 1, 0, 360, {drawing.Current.Layer, Red, 0, 3.0}));
    drawing.Entities.Append(
        new TBlockInsert(block, {-1.5, 20}, 1, 1, 0, {drawing.Current.Layer, Red, 0, 0}));
    TTestView t(10.0, 1000, 1000);
    drawing.Draw(t.view);
    EXPECT_EQ(t.Calls("Pie").size(), 2u);
}

// Mirroring in x turns an angle a into 180 - a, so 0 to 90 becomes 180 to 90. The two are swapped
// to 90 to 180 to keep the sweep counter-clockwise, and the radius stays positive in spite of the
// negative scale.
TEST(ArcCopy, MirroredInsertSwapsTheAngles) {
    TLayerDef layer("0", 4, 1, 0.0);
    TArc arc({0, 0}, 5, 0, 90, {&layer, Red, 0, 0.5});
    std::unique_ptr<TDrawObj> copy(
        arc.CopyTransformed({0, 0}, {100, 0}, -1.0, 1.0, 0.0, {&layer, Red}));
    auto* mirrored = dynamic_cast<TArc*>(copy.get());
    ASSERT_NE(mirrored, nullptr);
    EXPECT_NEAR(mirrored->StartAngle, 90.0, 1e-9);
    EXPECT_NEAR(mirrored->EndAngle, 180.0, 1e-9);
    EXPECT_EQ(mirrored->Radius, 5.0);
    EXPECT_EQ(mirrored->Centre, (TPoint2{100, 0}));
    EXPECT_EQ(mirrored->Width, 0.5);

    // Scaled and rotated: the sweep through 0 degrees is kept.
    TArc wrap({0, 0}, 5, 300, 60, {&layer, Red, 0, 0.5});
    // Each angle gains 90: 300 becomes 390, which is brought back to 30, and 60 becomes 150. The
    // sweep is 120 degrees before and after, and the scale of 2 doubles both radius and width.
    std::unique_ptr<TDrawObj> turned(
        wrap.CopyTransformed({0, 0}, {0, 0}, 2.0, 2.0, 90.0, {&layer, Red}));
    auto* t = dynamic_cast<TArc*>(turned.get());
    EXPECT_NEAR(t->StartAngle, 30.0, 1e-9);
    EXPECT_NEAR(t->EndAngle, 150.0, 1e-9);
    EXPECT_EQ(t->Radius, 10.0);
    EXPECT_EQ(t->Width, 1.0);
}
