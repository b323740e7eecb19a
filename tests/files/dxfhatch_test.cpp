// Hatch geometry: boundary pieces, even-odd fills, clipped pattern lines and the HATCH record.
#include "dxfhatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

namespace {

constexpr double Pi = std::numbers::pi;

THatchRing Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double Area(const std::vector<THatchQuad>& quads) {
    double sum = 0;
    for (const THatchQuad& q : quads)
        sum += ((q.p2.x - q.p1.x) + (q.p4.x - q.p3.x)) / 2 * (q.p3.y - q.p1.y);
    return sum;
}

// Whether a point lies strictly inside one of the trapezoids.
bool Covered(const std::vector<THatchQuad>& quads, const TPoint2& p) {
    for (const THatchQuad& q : quads) {
        if (p.y <= q.p1.y || p.y >= q.p3.y)
            continue;
        double t = (p.y - q.p1.y) / (q.p3.y - q.p1.y);
        double left = q.p1.x + t * (q.p3.x - q.p1.x);
        double right = q.p2.x + t * (q.p4.x - q.p2.x);
        if (p.x > left && p.x < right)
            return true;
    }
    return false;
}

// A HATCH record's pairs after its code 0, as "code value" lines.
THatchReader Read(const std::string& pairs) {
    THatchReader reader;
    std::istringstream in(pairs);
    int code;
    std::string value;
    while (in >> code >> value)
        reader.Feed(code, value);
    reader.Finish();
    return reader;
}

} // namespace

TEST(FilesDxfHatch, EvenOddFillsTheAreaAndLeavesHolesEmpty) {
    THatchRing circle;
    AppendArcEdge(circle, {0, 0}, 5, 0, 360, true);
    circle.pop_back();
    struct Case {
        const char* name;
        std::vector<THatchRing> rings;
        double area;
        std::vector<TPoint2> inside, outside;
    };
    const Case cases[] = {
        {"square with a hole",
         {Rect(0, 0, 10, 10), Rect(3, 3, 7, 7)},
         84,
         {{1, 1}, {8, 5}},
         {{5, 5}, {11, 5}}},
        {"hole given first, other way round",
         {{{3, 3}, {3, 7}, {7, 7}, {7, 3}}, Rect(0, 0, 10, 10)},
         84,
         {{1, 9}},
         {{4, 4}}},
        // Two squares overlapping: the shared part is outside by the even-odd rule.
        {"overlap", {Rect(0, 0, 4, 4), Rect(2, 2, 6, 6)}, 24, {{1, 1}, {5, 5}}, {{3, 3}}},
        // A bow tie crossing itself at (5, 5): two triangles.
        {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 50, {{1, 4}, {9, 6}}, {{5, 1}, {5, 9}}},
        {"circle", {circle}, 25 * Pi, {{0, 0.3}, {4.9, 0.1}}, {{3.6, 3.6}}},
    };
    for (const Case& c : cases) {
        std::vector<THatchQuad> quads;
        ASSERT_EQ(FillEvenOdd(c.rings, quads), THatchFillResult::Filled) << c.name;
        // Arcs are flattened to chords within 1/250 of the radius: up to about 0.6% less area.
        EXPECT_NEAR(Area(quads), c.area, c.area * 6e-3) << c.name;
        for (const TPoint2& p : c.inside)
            EXPECT_TRUE(Covered(quads, p)) << c.name << " " << p.x << "," << p.y;
        for (const TPoint2& p : c.outside)
            EXPECT_FALSE(Covered(quads, p)) << c.name << " " << p.x << "," << p.y;
    }
    // Trapezoids are merged upwards: a rectangle is one fill, a square with a hole four.
    std::vector<THatchQuad> quads;
    FillEvenOdd({Rect(0, 0, 10, 10)}, quads);
    EXPECT_EQ(quads.size(), 1u);
    quads.clear();
    FillEvenOdd({Rect(0, 0, 10, 10), Rect(3, 3, 7, 7)}, quads);
    EXPECT_EQ(quads.size(), 4u);
}

TEST(FilesDxfHatch, BoundariesWithoutAreaOrBeyondTheWorkLimitGiveNothing) {
    std::vector<THatchQuad> quads;
    EXPECT_EQ(FillEvenOdd({{{0, 0}, {10, 10}, {20, 20}}}, quads), THatchFillResult::Empty);
    EXPECT_EQ(FillEvenOdd({{{0, 0}, {1, 1}}}, quads), THatchFillResult::Empty);
    // The same ring twice cancels out.
    EXPECT_EQ(FillEvenOdd({Rect(0, 0, 1, 1), Rect(0, 0, 1, 1)}, quads), THatchFillResult::Empty);
    EXPECT_EQ(FillEvenOdd({{{0, 0}, {std::nan(""), 1}, {1, 0}}}, quads), THatchFillResult::Empty);
    EXPECT_TRUE(quads.empty());

    // A zigzag crossing itself everywhere stops at the work limit and gives nothing.
    THatchRing zigzag;
    for (int i = 0; i < 2000; ++i)
        zigzag.push_back({static_cast<double>(i % 2 ? 0 : 100), static_cast<double>(i) * 0.37});
    EXPECT_EQ(FillEvenOdd({zigzag}, quads, 10000), THatchFillResult::TooComplex);
    EXPECT_TRUE(quads.empty());
}

TEST(FilesDxfHatch, BoundaryPiecesFollowTheirDirection) {
    struct Case {
        const char* name;
        THatchRing ring;
        TPoint2 centre;
        double rx, ry; // radii along x and y
        TPoint2 first, last;
        double ySign; // all points on this side of y = centre.y (0: no check)
    };
    THatchRing bulge, arcCcw, arcCw, ellipseCcw, ellipseCw;
    AppendBulge(bulge, {0, 0}, {10, 0}, 1); // half circle counter-clockwise: below the chord
    bulge.push_back({10, 0});
    AppendArcEdge(arcCcw, {0, 0}, 2, 0, 90, true);
    AppendArcEdge(arcCw, {0, 0}, 2, 0, 90, false); // stored mirrored: 0 down to -90
    AppendEllipseEdge(ellipseCcw, {0, 0}, {4, 0}, 0.5, 0, 180, true);
    AppendEllipseEdge(ellipseCw, {0, 0}, {4, 0}, 0.5, 0, 180, false);
    const Case cases[] = {
        {"bulge", bulge, {5, 0}, 5, 5, {0, 0}, {10, 0}, -1},
        {"arc ccw", arcCcw, {0, 0}, 2, 2, {2, 0}, {0, 2}, 1},
        {"arc cw", arcCw, {0, 0}, 2, 2, {2, 0}, {0, -2}, -1},
        {"ellipse ccw", ellipseCcw, {0, 0}, 4, 2, {4, 0}, {-4, 0}, 1},
        {"ellipse cw", ellipseCw, {0, 0}, 4, 2, {4, 0}, {-4, 0}, -1},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.ring.size(), 3u) << c.name;
        EXPECT_NEAR(c.ring.front().x, c.first.x, 1e-9) << c.name;
        EXPECT_NEAR(c.ring.front().y, c.first.y, 1e-9) << c.name;
        EXPECT_NEAR(c.ring.back().x, c.last.x, 1e-9) << c.name;
        EXPECT_NEAR(c.ring.back().y, c.last.y, 1e-9) << c.name;
        for (const TPoint2& p : c.ring) {
            double u = (p.x - c.centre.x) / c.rx, v = (p.y - c.centre.y) / c.ry;
            EXPECT_NEAR(u * u + v * v, 1, 1e-9) << c.name;
            EXPECT_GE((p.y - c.centre.y) * c.ySign, -1e-9) << c.name;
        }
    }
    // An edge given end first is turned round to meet the ring.
    THatchRing ring{{0, 0}, {5, 0}};
    AppendEdgePoints(ring, {{5, 5}, {5, 0}});
    EXPECT_EQ(ring, (THatchRing{{0, 0}, {5, 0}, {5, 5}}));
}

TEST(FilesDxfHatch, PatternLinesAreClippedToTheAreaWithTheirDashes) {
    // 45 degree lines one unit apart over a 10 x 10 square with a 4 x 4 hole.
    std::vector<THatchRing> rings{Rect(0, 0, 10, 10), Rect(3, 3, 7, 7)};
    const double step = 1.0;
    THatchPatternLine diagonal{45, {0, 0}, {-step * std::sqrt(0.5), step * std::sqrt(0.5)}, {}};
    std::vector<THatchSegment> segments;
    ASSERT_TRUE(ClipPattern(rings, {diagonal}, segments));
    double length = 0;
    for (const THatchSegment& s : segments) {
        length += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
        TPoint2 m{(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2};
        EXPECT_FALSE(m.x > 3 && m.x < 7 && m.y > 3 && m.y < 7) << "through the hole";
        for (const TPoint2& p : {s.a, s.b}) {
            EXPECT_GE(p.x, -1e-9);
            EXPECT_LE(p.x, 10 + 1e-9);
        }
    }
    // Lines one unit apart cover the area with about area / spacing of length.
    EXPECT_NEAR(length, 84 / step, 84 * 0.05);

    // Dashes of 2 drawn, 1 gap from x = 0 on horizontal lines through a 10-wide square.
    THatchPatternLine dashed{0, {0, 0.5}, {0, 1}, {2, -1}};
    segments.clear();
    ASSERT_TRUE(ClipPattern({Rect(0, 0, 10, 1)}, {dashed}, segments));
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].a, (TPoint2{0, 0.5}));
    EXPECT_EQ(segments[0].b, (TPoint2{2, 0.5}));
    EXPECT_EQ(segments[3].a, (TPoint2{9, 0.5}));
    EXPECT_EQ(segments[3].b, (TPoint2{10, 0.5}));

    // A spacing that would give far too many lines: nothing, so the caller draws the boundary.
    THatchPatternLine tiny{0, {0, 0}, {0, 1e-7}, {}};
    segments.assign(1, {});
    EXPECT_FALSE(ClipPattern({Rect(0, 0, 100, 100)}, {tiny}, segments));
    EXPECT_EQ(segments.size(), 1u);
    THatchPatternLine none{0, {0, 0}, {5, 0}, {}};
    EXPECT_FALSE(ClipPattern({Rect(0, 0, 100, 100)}, {none}, segments));
}

TEST(FilesDxfHatch, RecordReaderBuildsEveryKindOfPath) {
    // A polyline path with a bulge, an edge path of line, arc, elliptic arc and spline edges,
    // two pattern lines and a seed point.
    THatchReader r = Read("10 0 20 0 30 2 210 0 220 0 230 1 2 ANSI31 70 0 71 0 91 2\n"
                          "92 2 72 1 73 1 93 3 10 0 20 0 42 0 10 10 20 0 42 1 10 10 20 10\n"
                          "97 0\n"
                          "92 1 93 4 72 1 10 20 20 0 11 30 20 0\n"
                          "72 2 10 30 20 5 40 5 50 270 51 90 73 1\n"
                          "72 3 10 25 20 10 11 -5 21 0 40 0.5 50 0 51 180 73 1\n"
                          "72 4 94 1 73 0 74 0 95 4 96 2 40 0 40 0 40 1 40 1\n"
                          "10 20 20 10 10 20 20 0\n"
                          "97 0 75 1 76 1 52 0 41 1 77 0 78 2\n"
                          "53 45 43 0 44 0 45 -0.5 46 0.5 79 0\n"
                          "53 135 43 1 44 0 45 -0.5 46 -0.5 79 2 49 1 49 -0.5\n"
                          "98 1 10 3 20 3\n");
    EXPECT_FALSE(r.junk);
    EXPECT_EQ(r.pattern, "ANSI31");
    EXPECT_FALSE(r.solid);
    EXPECT_EQ(r.elevation, 2);
    ASSERT_EQ(r.rings.size(), 2u);
    // The bulge on the second vertex makes a half circle up to (10, 10) on the right.
    double maxX = 0;
    for (const TPoint2& p : r.rings[0])
        maxX = std::max(maxX, p.x);
    EXPECT_NEAR(maxX, 15, 1e-9);
    // The edge path closes: the ring runs along all four edges and ends near its start.
    const THatchRing& edges = r.rings[1];
    EXPECT_EQ(edges.front(), (TPoint2{20, 0}));
    EXPECT_NEAR(edges.back().x, 20, 1e-9);
    EXPECT_NEAR(edges.back().y, 10, 1e-9);
    std::vector<THatchQuad> quads;
    ASSERT_EQ(FillEvenOdd(r.rings, quads), THatchFillResult::Filled);
    // Right triangle of 10 + half disc of radius 5; 10 x 10 square + half disc - half ellipse.
    EXPECT_NEAR(Area(quads), 50 + 12.5 * Pi + 100 + 12.5 * Pi - 5 * 2.5 * Pi / 2, 0.5);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].angle, 135);
    EXPECT_EQ(r.lines[1].base.x, 1);
    EXPECT_EQ(r.lines[1].dashes, (std::vector<double>{1, -0.5}));
}
