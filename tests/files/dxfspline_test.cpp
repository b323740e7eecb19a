// Splines flattened into polylines: exact curves (rational circles), tolerance, bad input.
#include "dxfspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double Half = std::sqrt(0.5);

// Quarter circle of radius 1 as a rational quadratic.
TSplineDef QuarterCircle() {
    TSplineDef s;
    s.degree = 2;
    s.control = {{1, 0}, {1, 1}, {0, 1}};
    s.weights = {1, Half, 1};
    s.knots = {0, 0, 0, 1, 1, 1};
    return s;
}

// Full circle of radius 2 about (5, 5): nine control points, four spans.
TSplineDef FullCircle() {
    TSplineDef s;
    s.degree = 2;
    s.control = {{7, 5}, {7, 7}, {5, 7}, {3, 7}, {3, 5}, {3, 3}, {5, 3}, {7, 3}, {7, 5}};
    s.weights = {1, Half, 1, Half, 1, Half, 1, Half, 1};
    s.knots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    s.closed = true;
    return s;
}

double DistanceToPolyline(const TPoint2& p, const std::vector<TPoint2>& line) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const TPoint2 a = line[i], b = line[i + 1];
        double dx = b.x - a.x, dy = b.y - a.y;
        double l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
}

} // namespace

TEST(FilesDxfSpline, RationalCirclesLieOnTheCircleWithinTheTolerance) {
    struct Case {
        const char* name;
        TSplineDef spline;
        TPoint2 centre;
        double radius;
    };
    for (const Case& c :
         {Case{"quarter", QuarterCircle(), {0, 0}, 1}, Case{"full", FullCircle(), {5, 5}, 2}}) {
        const double tolerance = SplineTolerance(c.spline);
        std::vector<TPoint2> points = FlattenSpline(c.spline);
        ASSERT_GE(points.size(), 8u) << c.name;
        EXPECT_EQ(points.front(), c.spline.control.front()) << c.name;
        EXPECT_NEAR(points.back().x, c.spline.control.back().x, 1e-12) << c.name;
        EXPECT_NEAR(points.back().y, c.spline.control.back().y, 1e-12) << c.name;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const TPoint2 p = points[i], q = points[i + 1];
            EXPECT_NEAR(std::hypot(p.x - c.centre.x, p.y - c.centre.y), c.radius, 1e-12) << c.name;
            // The chord's middle stays within the tolerance of the arc.
            TPoint2 m{(p.x + q.x) / 2, (p.y + q.y) / 2};
            EXPECT_LE(c.radius - std::hypot(m.x - c.centre.x, m.y - c.centre.y), tolerance)
                << c.name;
        }
        // Not far more points than the tolerance needs (a sagitta of r/10000 needs ~70/turn).
        EXPECT_LE(points.size(), 400u) << c.name;
    }
}

TEST(FilesDxfSpline, OutOfShapeInputFallsBackOrDrawsNothing) {
    // Knots of the wrong count: clamped uniform knots, so the ends are the end control points.
    TSplineDef badKnots;
    badKnots.degree = 3;
    badKnots.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}};
    badKnots.knots = {0, 1, 2};
    std::vector<TPoint2> points = FlattenSpline(badKnots);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), (TPoint2{0, 0}));
    EXPECT_NEAR(points.back().x, 6, 1e-12);
    EXPECT_NEAR(points.back().y, 1, 1e-12);

    // A zero weight: the weights are ignored rather than dividing by zero.
    TSplineDef zeroWeight = QuarterCircle();
    zeroWeight.weights[1] = 0;
    points = FlattenSpline(zeroWeight);
    ASSERT_GE(points.size(), 2u);
    for (const TPoint2& p : points)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    // Degree above the control points allow is lowered: two points give a straight line.
    TSplineDef line;
    line.degree = 3;
    line.control = {{0, 0}, {10, 0}};
    EXPECT_EQ(FlattenSpline(line), (std::vector<TPoint2>{{0, 0}, {10, 0}}));

    TSplineDef nothing;
    nothing.control = {{1, 1}};
    EXPECT_TRUE(FlattenSpline(nothing).empty());
    TSplineDef notFinite = QuarterCircle();
    notFinite.control[1].x = std::nan("");
    EXPECT_TRUE(FlattenSpline(notFinite).empty());
}

TEST(FilesDxfSpline, FitPointsAloneGiveACurveThroughThem) {
    TSplineDef s;
    s.degree = 3;
    s.fit = {{0, 0}, {2, 3}, {5, 3}, {7, -1}, {10, 0}};
    std::vector<TPoint2> points = FlattenSpline(s);
    ASSERT_GT(points.size(), s.fit.size());
    EXPECT_EQ(points.front(), s.fit.front());
    for (const TPoint2& f : s.fit)
        EXPECT_LE(DistanceToPolyline(f, points), SplineTolerance(s)) << f.x << "," << f.y;

    // A start tangent given in the record sets the direction the curve leaves its start in.
    TSplineDef up = s;
    up.hasStartTangent = true;
    up.startTangent = {0, 5};
    std::vector<TPoint2> leaving = FlattenSpline(up);
    ASSERT_GE(leaving.size(), 2u);
    EXPECT_LT(std::fabs(leaving[1].x - leaving[0].x), 0.1 * (leaving[1].y - leaving[0].y));
    for (const TPoint2& f : s.fit)
        EXPECT_LE(DistanceToPolyline(f, leaving), SplineTolerance(s));

    // Closed: the polyline comes back to its start.
    s.closed = true;
    points = FlattenSpline(s);
    EXPECT_EQ(points.back(), points.front());
}

TEST(FilesDxfSpline, ManySpansStayWithinThePointBound) {
    TSplineDef s;
    s.degree = 3;
    for (int i = 0; i < 300000; ++i)
        s.control.push_back({static_cast<double>(i), (i % 2) ? 1.0 : -1.0});
    std::vector<TPoint2> points = FlattenSpline(s);
    EXPECT_GT(points.size(), 1000u);
    EXPECT_LE(points.size(), s.control.size() + MaxSplinePoints);
}
