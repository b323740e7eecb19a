/*
 * Checks the geometry and drawing of the entity classes: points and boxes, pens and brushes, hit
 * and snap tests, and the copies that a block insert makes. Most tests build entities by hand on a
 * local layer and call them directly with a TTestView, whose canvas records each call with the pen
 * and brush in force. The draw mode tests go through a whole TDrawing instead, because the colour
 * rules depend on the drawing pass. World y grows upwards and device y downwards, so expected rows
 * are the window height minus y.
 */
#include "drawing.h"
#include "testview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr TColor Red = RGBColor(255, 0, 0);
constexpr TColor Black = RGBColor(0, 0, 0);
constexpr TColor Blue = RGBColor(0, 0, 255);

} // namespace

TEST(Floating, TransformPointScalesRotatesAndMoves) {
    // The arguments are base, insertion point, the point itself, the two scales and the angle. The
    // point less the base is (2, 0), scaled (4, 0), turned by 90 degrees (0, 4), and moved to (10,
    // 20) it ends at (10, 24).
    const TPoint2 p = TransformPoint({1, 1}, {10, 20}, {3, 1}, 2.0, 1.0, 90.0);
    EXPECT_NEAR(p.x, 10.0, 1e-12);
    EXPECT_NEAR(p.y, 24.0, 1e-12);
}

TEST(Floating, NormaliseRectSwapsAndWidensZeroSides) {
    // Left 10 and right 5 are swapped, and the height of zero is widened by one pixel, from 20 to
    // 21. A rectangle without area could not contain a pixel, since right and bottom are excluded.
    EXPECT_EQ(NormaliseRect({10, 20, 5, 20}), (TDevRect{5, 20, 10, 21}));
    EXPECT_EQ(NormaliseRect({3, 3, 3, 1}), (TDevRect{3, 1, 4, 3}));
}

TEST(LineStyles, CodesMapToDashPatterns) {
    // The index into this array is the style code. Codes 0 and 1 are both solid, 6 and 7 repeat
    // the dots of 3, and 8, 9 and -1 fall back to solid.
    const TPenStyle expected[] = {TPenStyle::Solid, TPenStyle::Solid,   TPenStyle::Dash,
                                  TPenStyle::Dot,   TPenStyle::DashDot, TPenStyle::DashDotDot,
                                  TPenStyle::Dot,   TPenStyle::Dot,     TPenStyle::Solid,
                                  TPenStyle::Solid};
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(LineStylePen(code), expected[code]) << code;
    EXPECT_EQ(LineStylePen(-1), TPenStyle::Solid);
}

TEST(LineDraw, PenWidthFollowsScaleAndIsRestoredAfter) {
    TLayerDef layer("0", 4, 1, 0.0);
    struct Case {
        double width, scale;
        int pixels;
    } cases[] = {{0.5, 10.0, 5}, {0.5, 1.0, 1}, {0.0, 10.0, 0}, {1.26, 2.0, 3}};
    for (const Case& c : cases) {
        TTestView t(c.scale);
        TLine line({0, 0}, {50, 50}, {&layer, Red, 2, c.width});
        const TPen before = t.canvas.Pen();
        line.Draw(t.view);
        ASSERT_EQ(t.Calls("LineTo").size(), 1u);
        EXPECT_EQ(t.Calls("LineTo")[0].pen.width, c.pixels) << c.width << " at " << c.scale;
        EXPECT_EQ(t.Calls("LineTo")[0].pen.style, TPenStyle::Dash);
        // The canvas is shared by the entities of a pass, so a line has to leave the pen as it
        // found it.
        EXPECT_EQ(t.canvas.Pen(), before);
    }
}

TEST(LineDraw, CulledWhenOutsideTheWorldWindow) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 100, 100);
    TLine inside({10, 10}, {20, 20}, {&layer, Red});
    TLine outside({200, 10}, {300, 20}, {&layer, Red});
    // Both ends lie outside the 100 by 100 window, but the line runs through it. Culling must
    // therefore go by overlap and not by whether an end is inside.
    TLine crossing({-50, 50}, {150, 50}, {&layer, Red});
    for (const TLine* line : {&inside, &outside, &crossing})
        line->Draw(t.view);
    EXPECT_EQ(t.Calls("LineTo").size(), 2u);
}

// The five draw modes, as the drawing pass sets them up, on a dashed red line.
TEST(DrawModes, ColourAndStyleRules) {
    // In mode 0 the line is dotted, black and drawn with the Not pen mode, whether the layer shows
    // colour or not. Mode 1 gives blue, mode 2 black and mode 3 the entity's own colour. In mode 4
    // the layer's ShowColor decides between the entity's colour and black.
    struct Case {
        int mode;
        bool showColor;
        TColor color;
        TPenStyle style;
        TPenMode penMode;
    } cases[] = {
        {0, false, Black, TPenStyle::Dot, TPenMode::Not},
        {0, true, Black, TPenStyle::Dot, TPenMode::Not},
        {1, false, Blue, TPenStyle::Dash, TPenMode::Copy},
        {2, true, Black, TPenStyle::Dash, TPenMode::Copy},
        {3, false, Red, TPenStyle::Dash, TPenMode::Copy},
        {4, false, Black, TPenStyle::Dash, TPenMode::Copy},
        {4, true, Red, TPenStyle::Dash, TPenMode::Copy},
    };
    for (const Case& c : cases) {
        TDrawing drawing;
        TLayerDef* layer = drawing.AddLayer(c.showColor ? "$REDLINE" : "PLAIN", 1, 0.0, 2);
        // The flag is set by hand after the layer is made, so each row of the table fixes it
        // whatever AddLayer chose.
        layer->ShowColor = c.showColor;
        drawing.SetCurrentAttrs(layer, Red, 0.0, 2);
        drawing.AddLine({0, 0}, {10, 10});
        TTestView t(1.0, 100, 100, c.mode);
        drawing.Draw(t.view);
        const auto lines = t.Calls("LineTo");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].pen.color, c.color) << "mode " << c.mode << " " << c.showColor;
        EXPECT_EQ(lines[0].pen.style, c.style) << "mode " << c.mode;
        EXPECT_EQ(lines[0].pen.mode, c.penMode) << "mode " << c.mode;
    }
}

// In mode 4 the fill on the ShowColor layer is drawn red, and the line after it, on a plain layer,
// must be black again although its own colour is red too. A colour left over from one entity to
// the next would show up here.
TEST(DrawModes, AColouredFillDoesNotColourTheNextLine) {
    TDrawing drawing;
    TLayerDef* plain = drawing.AddLayer("PLAIN", 1, 0.0, 0);
    TLayerDef* markup = drawing.AddLayer("$REDLINE", 1, 0.0, 0);
    markup->ShowColor = true;
    drawing.Entities.Append(new TFill({0, 0}, {10, 0}, {0, 10}, {10, 10}, {markup, Red, 0, 0}));
    drawing.Entities.Append(new TLine({0, 0}, {10, 10}, {plain, Red, 0, 0}));
    TTestView t(1.0, 100, 100, 4);
    drawing.Draw(t.view);
    EXPECT_EQ(t.Calls("Polygon")[0].brush.color, Red);
    EXPECT_EQ(t.Calls("LineTo")[0].pen.color, Black);
}

// The widening by 2 pixels would reach row 101, but the line's device box covers just row 100. The
// rectangle starting at row 101 is turned away by the box before the widened polygon is looked at.
TEST(LineHit, DeviceBoxComesBeforeTheWidenedPolygon) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 200, 200);
    TLine line({10, 100}, {110, 100}, {&layer, Red}); // device row 100
    struct Case {
        TDevRect rect;
        bool hit;
    } cases[] = {
        {{20, 101, 60, 140}, false}, // just below the row
        {{20, 95, 60, 100}, false},  // just above it (bottom edge excluded)
        {{0, 0, 5, 200}, false},     // left of the start
        {{50, 100, 51, 101}, true},  // one pixel of the line
        {{60, 90, 70, 110}, true},   {{0, 0, 200, 200}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line.HitRect(t.view, c.rect), c.hit)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
}

TEST(LineHit, WideningFollowsThePenWidth) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 200, 200);
    // A diagonal line; the rectangle lies inside its device box but beside the line.
    const TDevRect beside{100, 92, 102, 94}; // 5 to 7 pixels off the diagonal, mid-way
    // Both lines run along the device diagonal from (0, 0) to (200, 200), so their boxes hold the
    // rectangle and the polygon test alone decides. A widening of 2 pixels does not reach the
    // rectangle, one of 12 does.
    TLine thin({0, 200}, {200, 0}, {&layer, Red});
    TLine wide({0, 200}, {200, 0}, {&layer, Red, 0, 20.0});
    EXPECT_FALSE(thin.HitRect(t.view, beside)); // b = (0 + 5) div 2 = 2
    EXPECT_TRUE(wide.HitRect(t.view, beside));  // b = (20 + 5) div 2 = 12
}

TEST(LineSnap, StartThenEndWithRightAndBottomExcluded) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 100, 100);
    TLine line({10, 90}, {50, 50}, {&layer, Red}); // device (10,10) and (50,50)
    TPoint2 out;
    // The rectangle reaches to 51, so pixel 50 is inside. The next one ends at 50, which is
    // excluded, and finds nothing. When both ends are inside, the start is given.
    EXPECT_TRUE(line.SnapPoint(t.view, {45, 45, 51, 51}, out));
    EXPECT_EQ(out, (TPoint2{50, 50}));
    EXPECT_FALSE(line.SnapPoint(t.view, {44, 44, 50, 50}, out));
    EXPECT_TRUE(line.SnapPoint(t.view, {0, 0, 100, 100}, out));
    EXPECT_EQ(out, (TPoint2{10, 90}));
}

// The four corners are given row by row, (0, 0), (10, 0), then (0, 10), (10, 10). Drawn in that
// order the outline would cross itself like a bow tie, so the last two change places. The entity's
// dash style and width do not reach the polygon's pen, and the brush is set back to clear
// afterwards.
TEST(FillDraw, SquareInP1P2P4P3OrderWithBrushCleared) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 100, 100);
    TFill fill({0, 0}, {10, 0}, {0, 10}, {10, 10}, {&layer, Red, 2, 1.0});
    fill.Draw(t.view);
    const auto polygons = t.Calls("Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<TDevPoint> square{{0, 100}, {10, 100}, {10, 90}, {0, 90}};
    EXPECT_EQ(polygons[0].points, square);
    EXPECT_EQ(polygons[0].brush, (TBrush{Red, TBrushStyle::Solid}));
    EXPECT_EQ(polygons[0].pen.width, 0);
    EXPECT_EQ(polygons[0].pen.style, TPenStyle::Solid);
    EXPECT_EQ(t.canvas.Brush().style, TBrushStyle::Clear);
}

TEST(EllipseDraw, SmallEllipseBecomesALineAlongItsTop) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 100, 100);
    TEllipse big({50, 50}, 20, 10, 0, {&layer, Red});
    // This one is 0.8 units high, less than a pixel at scale 1. It is drawn as a line from x = 30
    // to x = 70 on device row 50.
    TEllipse flat({50, 50}, 20, 0.4, 0, {&layer, Red});
    big.Draw(t.view);
    flat.Draw(t.view);
    ASSERT_EQ(t.Calls("Ellipse").size(), 1u);
    EXPECT_EQ(t.Calls("Ellipse")[0].rect, (TDevRect{30, 40, 70, 60}));
    const auto lines = t.Calls("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<TDevPoint>{{30, 50}, {70, 50}}));
    EXPECT_EQ(big.Box, (TBox{30, 40, 70, 60}));
}

TEST(MoveTransform, PointsAndBoxesFollow) {
    TLayerDef layer("0", 4, 1, 0.0);
    TLine line({0, 0}, {10, 0}, {&layer, Red});
    line.Move({5, 5});
    EXPECT_EQ(line.Start(), (TPoint2{5, 5}));
    EXPECT_EQ(line.Box, (TBox{5, 5, 15, 5}));
    // The end, (15, 5) after the move, is (10, 0) from the base, (20, 0) scaled and (0, 20) turned
    // by 90 degrees. The comparison allows a tolerance because the cosine of 90 degrees does not
    // come out as an exact zero.
    line.Transform({5, 5}, {0, 0}, 2.0, 2.0, 90.0);
    EXPECT_NEAR(line.End().x, 0.0, 1e-9);
    EXPECT_NEAR(line.End().y, 20.0, 1e-9);
    EXPECT_NEAR(line.Box.ymax, 20.0, 1e-9);
    EXPECT_NEAR(line.Box.xmax, 0.0, 1e-9);

    // A 45-degree rotation keeps the box around the line.
    TPolyLine poly({{0, 0}, {10, 0}}, {&layer, Red});
    // The end (10, 0) turns to (7.07, 7.07), and 7.07 is the square root of 50. The box has to be
    // built from the turned points.
    poly.Transform({0, 0}, {0, 0}, 1.0, 1.0, 45.0);
    EXPECT_NEAR(poly.Box.xmax, std::sqrt(50.0), 1e-9);
    EXPECT_NEAR(poly.Box.ymax, std::sqrt(50.0), 1e-9);
}

// A line keeps its box and which corners its ends are: every way round, and through a move, the
// ends come back exactly, a -0.0 included (the writer would print it as "-0.000").
TEST(Line, EndsComeBackExactlyFromTheBox) {
    TLayerDef layer("0", 4, 1, 0.0);
    // The first four pairs run through the diagonal directions. The others have zeros of both
    // signs, very large and very small values, a line of no length and a horizontal one.
    const TPoint2 cases[][2] = {
        {{1.25, 2.5}, {3.75, 4.125}}, {{3.75, 4.125}, {1.25, 2.5}},
        {{3.75, 2.5}, {1.25, 4.125}}, {{1.25, 4.125}, {3.75, 2.5}},
        {{-0.0, 7.0}, {0.0, -7.0}},   {{0.0, 1e300}, {-0.0, -1e-300}},
        {{5.0, 5.0}, {5.0, 5.0}},     {{0.1, 0.2}, {0.30000000000000004, 0.2}},
    };
    for (const auto& c : cases) {
        TLine line(c[0], c[1], {&layer, Red});
        const TPoint2 start = line.Start(), end = line.End();
        EXPECT_EQ(start, c[0]);
        EXPECT_EQ(end, c[1]);
        // The == operator takes -0.0 and 0.0 as equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(start.x), std::signbit(c[0].x));
        EXPECT_EQ(std::signbit(end.x), std::signbit(c[1].x));
        EXPECT_EQ(line.Box, (TBox{std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y),
                                  std::max(c[0].x, c[1].x), std::max(c[0].y, c[1].y)}));
        line.Move({0.5, -0.25});
        // The expected values come from the same double additions as the move, so they can be
        // compared exactly.
        EXPECT_EQ(line.Start(), (TPoint2{c[0].x + 0.5, c[0].y - 0.25}));
        EXPECT_EQ(line.End(), (TPoint2{c[1].x + 0.5, c[1].y - 0.25}));
        // Swapping the ends keeps the box and changes just the record of which corner is the
        // start.
        line.SetEnds(c[1], c[0]);
        EXPECT_EQ(line.Start(), c[1]);
        EXPECT_EQ(line.End(), c[0]);
    }
}

// A polyline without points keeps the empty box and draws nothing. CopyTransformed gives null for
// a polyline that does have points, so callers must be ready for a copy that is not made.
TEST(PolyLine, EmptyBoxUntilPointsAndNoCopy) {
    TLayerDef layer("0", 4, 1, 0.0);
    TPolyLine empty({}, {&layer, Red});
    EXPECT_EQ(empty.Box, EmptyBox());
    TTestView t;
    empty.Draw(t.view);
    EXPECT_TRUE(t.canvas.calls.empty());
    TPolyLine poly({{1, 2}, {5, -3}, {0, 0}}, {&layer, Red});
    EXPECT_EQ(poly.Box, (TBox{0, -3, 5, 2}));
    EXPECT_EQ(poly.CopyTransformed({}, {}, 1, 1, 0, {&layer}), nullptr);
}

TEST(BlockInsert, ChildrenAreTransformedCopiesInDefinitionOrder) {
    TLayerDef layer("0", 4, 1, 0.0);
    TLayerDef insertLayer("INS", 1, 0, 0.0);
    TBlockDef block("B", {1, 1});
    block.AddEntity(new TLine({1, 1}, {3, 1}, {&layer, Red, 0, 0.25}));
    block.AddEntity(new TText({1, 2}, "AB", 1.0, 0.0, {&layer, Red, 0, 0.1}));
    block.AddEntity(new TFill({1, 1}, {2, 1}, {1, 2}, {2, 2}, {&layer, Red, 0, 0.1}));
    block.AddEntity(new TPolyLine({{0, 0}, {1, 1}}, {&layer, Red})); // gives no copy
    const TEntityAttribs insertAttribs{&insertLayer, Blue, 2, 0.5, 1, 2, 3};
    TBlockInsert insert(block, {10, 10}, 2.0, 3.0, 0.0, insertAttribs);
    // The block has four entities, but the polyline gives no copy and is left out, so the order is
    // line, text, fill.
    ASSERT_EQ(insert.Children.Count(), 3);
    auto* line = dynamic_cast<TLine*>(insert.Children.First());
    ASSERT_NE(line, nullptr);
    // The line's end (3, 1) is (2, 0) from the block's base (1, 1), scaled by 2 and 3 it is (4,
    // 0), and at the insertion point (10, 10) it becomes (14, 10).
    EXPECT_EQ(line->End(), (TPoint2{14, 10}));
    // The insert's attributes; a line keeps its own width.
    EXPECT_EQ(line->Attribs(), insertAttribs.WithWidth(0.25));
    auto* text = dynamic_cast<TText*>(insert.Children.Last());
    EXPECT_EQ(text, nullptr); // the fill is last
    TDLIterator<TDrawObj> it(insert.Children);
    it.Next();
    text = dynamic_cast<TText*>(it.Next());
    ASSERT_NE(text, nullptr);
    // The text's height of 1 follows the y scale of 3. Unlike the line, the text takes the
    // insert's width 0.5 in place of its own 0.1.
    EXPECT_EQ(text->Height, 3.0);
    EXPECT_EQ(text->Attribs(), insertAttribs);
    EXPECT_NEAR(insert.Box.xmin, 9.7, 1e-12); // the text box reaches left of the insertion point
}

TEST(BlockInsert, MoveTakesInsertionPointAndChildren) {
    TLayerDef layer("0", 4, 1, 0.0);
    TBlockDef block("B", {0, 0});
    block.AddEntity(new TLine({0, 0}, {1, 0}, {&layer, Red}));
    TBlockInsert insert(block, {5, 5}, 1, 1, 0, {&layer, Red});
    insert.Move({1, 2});
    EXPECT_EQ(insert.InsertPoint, (TPoint2{6, 7}));
    // The children are copies already placed in the world, so a move has to shift them together
    // with the insertion point.
    EXPECT_EQ(dynamic_cast<TLine*>(insert.Children.First())->Start(), (TPoint2{6, 7}));
    EXPECT_EQ(insert.Box, (TBox{6, 7, 7, 7}));
    // Scale and rotation are recorded on the insert and also applied to the children: the child's
    // end (7, 7) is (1, 0) from the base, (2, 0) scaled and (0, 2) turned.
    insert.Transform({6, 7}, {0, 0}, 2, 2, 90);
    EXPECT_EQ(insert.XScale, 2.0);
    EXPECT_EQ(insert.Rotation, 90.0);
    EXPECT_NEAR(dynamic_cast<TLine*>(insert.Children.First())->End().y, 2.0, 1e-12);
}

TEST(Cloud, SquareGivesFourOutwardArcs) {
    TLayerDef layer("$REDLINE", 1, 0, 0.0);
    // The outline is closed without repeating the first corner: four corners give four arcs, the
    // last running from (0, 10) back to (0, 0).
    TCloud cloud({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {&layer, Red, 0, 0.1});
    EXPECT_EQ(cloud.InsertPoint, (TPoint2{0, 0}));
    EXPECT_EQ(cloud.Block, nullptr);
    ASSERT_EQ(cloud.Children.Count(), 4);
    const TPoint2 corners[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    int i = 0;
    for (const TDrawObj* child : cloud.Children) {
        const auto* arc = dynamic_cast<const TArc*>(child);
        ASSERT_NE(arc, nullptr);
        // The radius is two thirds of the edge length 10. Half an edge over the radius is 5 /
        // 6.667 = 0.75, whose arcsine is 48.59 degrees, and twice that is the sweep of 97.18
        // checked below.
        EXPECT_NEAR(arc->Radius, 20.0 / 3.0, 1e-9);
        EXPECT_EQ(arc->Color, Red);
        // Runs from one corner to the next...
        const TPoint2 s = arc->PointAt(arc->StartAngle);
        const TPoint2 e = arc->PointAt(arc->EndAngle);
        EXPECT_NEAR(s.x, corners[i].x, 1e-6);
        EXPECT_NEAR(s.y, corners[i].y, 1e-6);
        EXPECT_NEAR(e.x, corners[i + 1].x, 1e-6);
        EXPECT_NEAR(e.y, corners[i + 1].y, 1e-6);
        // ...and its middle lies outside the square.
        double sweep = arc->EndAngle - arc->StartAngle;
        // An arc that passes 0 degrees has an end angle smaller than its start, so a full turn is
        // added to get the true sweep.
        if (sweep < 0)
            sweep += 360;
        EXPECT_NEAR(sweep, 97.18, 0.01);
        const TPoint2 m = arc->PointAt(arc->StartAngle + sweep / 2);
        EXPECT_TRUE(m.x < 0 || m.x > 10 || m.y < 0 || m.y > 10) << i;
        ++i;
    }
    // An arc rises 6.667 * (1 - cos 48.59) = 2.26 above its edge, so the box goes from about -2.26
    // to 12.26.
    EXPECT_LT(cloud.Box.xmin, -2.0);
    EXPECT_GT(cloud.Box.ymax, 12.0);
}

TEST(Cloud, RepeatedCornersGiveNoArc) {
    TLayerDef layer("$REDLINE", 1, 0, 0.0);
    // The three points make three edges with the closing one. The first has no length and gives no
    // arc, which leaves the way from (0, 0) to (10, 0) and the way back.
    TCloud cloud({{0, 0}, {0, 0}, {10, 0}}, {&layer, Red, 0, 0.1});
    EXPECT_EQ(cloud.Children.Count(), 2);
    TCloud empty({}, {&layer, Red, 0, 0.1});
    EXPECT_EQ(empty.Children.Count(), 0);
}

// Every class moves its points and its box by the delta, and a 90-degree transform about the
// origin turns its box (an ellipse excepted).
TEST(MoveTransform, EveryClassMovesItsBox) {
    TLayerDef layer("0", 4, 1, 0.0);
    TBlockDef block("B", {0, 0});
    block.AddEntity(new TLine({0, 0}, {4, 0}, {&layer, Red}));
    std::vector<std::unique_ptr<TDrawObj>> entities;
    entities.emplace_back(new TLine({0, 0}, {4, 2}, {&layer, Red}));
    entities.emplace_back(new TPolyLine({{0, 0}, {4, 2}}, {&layer, Red}));
    entities.emplace_back(new TText({0, 0}, "AB", 1.0, 0.0, {&layer, Red}));
    entities.emplace_back(new TFill({0, 0}, {4, 0}, {0, 2}, {4, 2}, {&layer, Red}));
    entities.emplace_back(new TArc({0, 0}, 2, 0, 90, {&layer, Red}));
    entities.emplace_back(new TEllipse({0, 0}, 2, 1, 0, {&layer, Red}));
    entities.emplace_back(new TBlockInsert(block, {0, 0}, 1, 1, 0, {&layer, Red}));
    entities.emplace_back(new TCloud({{0, 0}, {4, 0}, {4, 2}}, {&layer, Red}));
    for (auto& entity : entities) {
        // The box is kept by value, because the entity's own box changes with the calls below.
        const TBox before = entity->Box;
        entity->Move({10, -5});
        EXPECT_NEAR(entity->Box.xmin, before.xmin + 10, 1e-9);
        EXPECT_NEAR(entity->Box.ymax, before.ymax - 5, 1e-9);
        // Moving back first makes the saved box valid again for the comparison after the turn.
        entity->Move({-10, 5});
        entity->Transform({0, 0}, {0, 0}, 1.0, 1.0, 90.0);
        if (dynamic_cast<TEllipse*>(entity.get()))
            continue; // drawn axis-aligned whatever its rotation: the box keeps its radii
        // (x, y) turns to (-y, x).
        EXPECT_NEAR(entity->Box.xmin, -before.ymax, 1e-9);
        // The top of the turned box is the old right side and its left side is the old top
        // negated: the line's box (0, 0, 4, 2) becomes (-2, 0, 0, 4).
        EXPECT_NEAR(entity->Box.ymax, before.xmax, 1e-9);
    }
}
