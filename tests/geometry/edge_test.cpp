/*
 * Checks straight and arc edges: the points they are split into, what they draw, how a ray picks
 * them, and how they are copied and moved. Helpers build free-standing edges that own their
 * vertices, and a recording sink stands in for the screen so that drawn primitives can be counted.
 * Many checks rest on one rule: an arc is a full circle when its start and end are the same vertex
 * object, not merely at the same place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kelglarcedge.h"
#include "primitivesink.h"

namespace {

// A free-standing edge (it owns the vertices).
std::unique_ptr<KelGLEdge> Line(const KelVector& a, const KelVector& b) {
    auto e = std::make_unique<KelGLEdge>(new KelGLVertex(a), new KelGLVertex(b));
    // Without this call the edge would not own the two vertices allocated just above.
    e->TakeVertices();
    return e;
}

std::unique_ptr<KelGLArcEdge> Arc(const KelVector& a, const KelVector& b, const KelVector& c,
                                  double r) {
    auto e = std::make_unique<KelGLArcEdge>(new KelGLVertex(a), new KelGLVertex(b), c,
                                            KelVector(0, 0, 1), r);
    e->TakeVertices();
    return e;
}

std::unique_ptr<KelGLArcEdge> Circle(const KelVector& c, double r) {
    // One vertex serves as both start and end; two equal vertices would make an arc of no sweep
    // instead.
    auto* v = new KelGLVertex(c + KelVector(r, 0, 0));
    auto e = std::make_unique<KelGLArcEdge>(v, v, c, KelVector(0, 0, 1), r);
    e->TakeVertices();
    return e;
}

TEST(ArcEdge, FullCircleIsDecidedByIdentity) {
    auto circle = Circle({0, 0, 0}, 10);
    std::vector<KelVector> pts;
    EXPECT_EQ(circle->Tessellate(true, pts), 36);
    ASSERT_EQ(pts.size(), 36u);
    for (int i = 0; i < 36; ++i) {
        // 36 steps of 10 degrees. The last point is at 350 degrees, so the start is not repeated,
        // and the line loop drawn below closes the gap itself.
        const double a = i * 2 * kel::Pi() / 36;
        EXPECT_NEAR(pts[i].x, 10 * std::cos(a), 1e-9);
        EXPECT_NEAR(pts[i].y, 10 * std::sin(a), 1e-9);
    }
    KelRecordingSink sink;
    circle->Draw(sink);
    ASSERT_EQ(sink.Primitives().size(), 1u);
    EXPECT_EQ(sink.Primitives()[0].kind, KelPrimitive::LineLoop);
    EXPECT_EQ(sink.Primitives()[0].vertices.size(), 36u);

    // Two vertex objects at the same place: an arc of no sweep, not a circle.
    auto degenerate = Arc({10, 0, 0}, {10, 0, 0}, {0, 0, 0}, 10);
    EXPECT_FALSE(degenerate->IsFullCircle());
    pts.clear();
    // The count stays 36 even without a sweep, and all the points fall on the start.
    EXPECT_EQ(degenerate->Tessellate(true, pts), 36);
    for (const KelVector& p : pts)
        EXPECT_NEAR((p - KelVector(10, 0, 0)).Length(), 0, 1e-9);
}

TEST(ArcEdge, QuarterArcStopsShortOfItsEnd) {
    auto quarter = Arc({5, 0, 0}, {0, 5, 0}, {0, 0, 0}, 5);
    std::vector<KelVector> fwd, back;
    EXPECT_EQ(quarter->Tessellate(true, fwd), 36);
    EXPECT_EQ(quarter->Tessellate(false, back), 36);
    EXPECT_EQ(fwd.front(), KelVector(5, 0, 0));
    // A quarter in 36 steps is 2.5 degrees a step, so the last point is at 87.5 degrees and the
    // end is left out. Joined edges thus do not repeat their common point.
    const double last = 35 * (kel::Pi() / 2) / 36;
    EXPECT_NEAR(fwd.back().x, 5 * std::cos(last), 1e-9);
    EXPECT_NEAR(fwd.back().y, 5 * std::sin(last), 1e-9);
    // Backward runs from the end toward the start, clockwise about the axis.
    EXPECT_NEAR(back.front().y, 5, 1e-12);
    // The second backward point is one step, 2.5 degrees, back from the end at the top.
    EXPECT_NEAR(back[1].x, 5 * std::sin((kel::Pi() / 2) / 36), 1e-9);

    KelRecordingSink sink;
    quarter->Draw(sink);
    ASSERT_EQ(sink.Primitives().size(), 1u);
    EXPECT_EQ(sink.Primitives()[0].kind, KelPrimitive::LineStrip);
    // 36 points plus the end vertex itself, since an open strip has no next edge to supply it.
    ASSERT_EQ(sink.Primitives()[0].vertices.size(), 37u);
    EXPECT_EQ(sink.Primitives()[0].vertices.back(), KelVector(0, 5, 0));

    // Three quarters: the sweep goes the long way round when the end lies clockwise.
    auto major = Arc({5, 0, 0}, {0, -5, 0}, {0, 0, 0}, 5);
    // The sweep is measured counterclockwise about the axis: from 0 degrees to the end at 270, not
    // 90 the short way.
    EXPECT_NEAR(major->Sweep(), 1.5 * kel::Pi(), 1e-12);
}

TEST(Edge, StraightEdgeTessellatesAndDraws) {
    auto e = Line({0, 0, 0}, {10, 0, 0});
    std::vector<KelVector> pts;
    EXPECT_EQ(e->Tessellate(true, pts), 1);
    // Each direction gives only the point it sets out from, and the call adds to the list without
    // clearing it, so both ends are there afterwards.
    EXPECT_EQ(e->Tessellate(false, pts), 1);
    EXPECT_EQ(pts, (std::vector<KelVector>{{0, 0, 0}, {10, 0, 0}}));
    KelRecordingSink sink;
    e->Draw(sink);
    ASSERT_EQ(sink.Primitives().size(), 1u);
    EXPECT_EQ(sink.Primitives()[0].kind, KelPrimitive::Lines);
    EXPECT_EQ(sink.Primitives()[0].vertices.size(), 2u);
}

TEST(Edge, PickAlongAndAroundTheEdge) {
    auto e = Line({0, 0, 0}, {10, 0, 0});
    struct Case {
        const char* name;
        KelVector origin, dir;
        double tolerance;
        bool hits;
        double x;
    };
    // The tolerance also lengthens the edge at both ends, and the hit is not pulled back to the
    // end: a ray at x = -0.05 hits at -0.05. A ray parallel to the edge never hits, even when it
    // runs along it.
    const Case cases[] = {
        {"middle", {5, 0.05, 10}, {0, 0, -1}, 0.1, true, 5},
        {"just before the start", {-0.05, 0, 10}, {0, 0, -1}, 0.1, true, -0.05},
        {"too far before the start", {-0.2, 0, 10}, {0, 0, -1}, 0.1, false, 0},
        {"just past the end", {10.09, 0, 10}, {0, 0, -1}, 0.1, true, 10.09},
        {"outside the tolerance", {5, 0.2, 10}, {0, 0, -1}, 0.1, false, 0},
        {"parallel and touching", {-5, 0, 0}, {1, 0, 0}, 0.1, false, 0},
        {"slanted", {3, 0, 0}, {0, 0.6, 0.8}, 0.1, true, 3},
    };
    for (const Case& c : cases) {
        // Preset far away, so a pick that reports a hit without filling it in fails the checks
        // below.
        KelVector hit(99, 99, 99);
        EXPECT_EQ(e->Pick(c.origin, c.dir, c.tolerance, hit), c.hits) << c.name;
        if (c.hits) {
            EXPECT_NEAR(hit.x, c.x, 1e-9) << c.name;
            // The hit lies on the edge's line, not on the ray: the first case passes at y = 0.05
            // and still gives 0.
            EXPECT_NEAR(hit.y, 0, 1e-9) << c.name;
        }
    }
    // A zero-length edge is never picked.
    auto point = Line({1, 1, 1}, {1, 1, 1});
    KelVector hit;
    EXPECT_FALSE(point->Pick({1, 1, 5}, {0, 0, -1}, 1.0, hit));
}

TEST(ArcEdge, PickWithinTheSweep) {
    auto quarter = Arc({10, 0, 0}, {0, 10, 0}, {0, 0, 0}, 10);
    // The point (s, s) is on the circle at 45 degrees, as 50 + 50 = 10 squared. Moving it by 0.05
    // in y changes the radius by about 0.035, within the tolerance; moving it by 0.5 changes it by
    // about 0.36.
    const double s = std::sqrt(50.0);
    KelVector hit;
    EXPECT_TRUE(quarter->Pick({s, s + 0.05, 20}, {0, 0, -1}, 0.1, hit));
    EXPECT_NEAR(hit.z, 0, 1e-12);
    // Unlike a straight edge, an arc reports the point where the ray meets its plane, not the
    // nearest point on the curve.
    EXPECT_NEAR(hit.y, s + 0.05, 1e-12);
    EXPECT_FALSE(quarter->Pick({-s, s, 20}, {0, 0, -1}, 0.1, hit)) << "outside the sweep";
    EXPECT_FALSE(quarter->Pick({s, s + 0.5, 20}, {0, 0, -1}, 0.1, hit)) << "off the radius";
    EXPECT_FALSE(quarter->Pick({10, 0, 0}, {0, 1, 0}, 0.1, hit)) << "in the arc's plane";
    auto circle = Circle({0, 0, 0}, 10);
    EXPECT_TRUE(circle->Pick({-s, -s, 20}, {0, 0, -1}, 0.1, hit));
    // A slanted ray meets the plane once, and that point decides.
    EXPECT_TRUE(circle->Pick({0, -30, 20}, KelVector(0, 1, -1).Normalised(), 0.1, hit));
    // The ray falls 20 while y grows by 20, so it meets the plane at y = -10, right on the circle.
    EXPECT_NEAR(hit.y, -10, 1e-9);
    EXPECT_NEAR(hit.z, 0, 1e-9);
}

TEST(Edge, ClonesAreIndependentAndKeepFullCircles) {
    auto circle = Circle({1, 2, 3}, 4);
    auto copy = circle->Clone();
    ASSERT_TRUE(copy->IsArc());
    auto* arc = static_cast<KelGLArcEdge*>(copy.get());
    // The copy needs a new vertex, yet one shared by start and end, or it would no longer count as
    // a circle.
    EXPECT_TRUE(arc->IsFullCircle());
    EXPECT_NE(arc->Start(), circle->Start());
    EXPECT_EQ(arc->radius, 4);
    // Moving the copy: the shared start/end vertex moves once, the original stays.
    arc->Transform({100, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    // Local (1, 2, 3) becomes (100, 0, 0) + 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 1). Moving
    // the shared vertex twice would put the start at (95, 98, 3) instead of (98, 5, 3).
    EXPECT_EQ(arc->centre, KelVector(98, 1, 3));
    EXPECT_EQ(arc->StartPoint(), KelVector(98, 5, 3));
    EXPECT_EQ(arc->axis, KelVector(0, 0, 1));
    EXPECT_EQ(circle->centre, KelVector(1, 2, 3));
    EXPECT_EQ(circle->StartPoint(), KelVector(5, 2, 3));

    auto line = Line({0, 0, 0}, {1, 0, 0});
    auto lineCopy = line->Clone();
    EXPECT_FALSE(lineCopy->IsArc());
    lineCopy->Transform({0, 0, 10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(lineCopy->EndPoint(), KelVector(1, 0, 10));
    EXPECT_EQ(line->EndPoint(), KelVector(1, 0, 0));
}

TEST(ArcEdge, TransformMapsCentreAsPointAndAxisAsDirection) {
    auto arc = Arc({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1);
    // Body frame turned so that local z points along world x.
    arc->Transform({10, 20, 30}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(arc->centre, KelVector(10, 20, 30));
    // The axis is only turned; adding the origin, as for the centre, would give (11, 20, 30).
    EXPECT_EQ(arc->axis, KelVector(1, 0, 0));
    EXPECT_EQ(arc->StartPoint(), KelVector(10, 21, 30));
    EXPECT_EQ(arc->EndPoint(), KelVector(10, 20, 31));
    EXPECT_NEAR(arc->Sweep(), kel::Pi() / 2, 1e-12);
}

TEST(Edge, BadGeometryDoesNotFail) {
    const double nan = std::nan("");
    auto e = Line({nan, 0, 0}, {1, nan, 0});
    KelVector hit;
    EXPECT_FALSE(e->Pick({0, 0, 1}, {0, 0, -1}, 1, hit));
    // With no radius the start has no direction from the centre, so a careless division by its
    // length would yield NaN.
    auto arc = Arc({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0); // start at the centre
    std::vector<KelVector> pts;
    EXPECT_EQ(arc->Tessellate(true, pts), 36);
    for (const KelVector& p : pts)
        EXPECT_TRUE(p.IsFinite());
    // Default-built, so Draw and Pick have to cope with missing end points; Pick answers that
    // nothing was hit.
    KelGLArcEdge bare; // no vertices at all
    KelRecordingSink sink;
    bare.Draw(sink);
    EXPECT_FALSE(bare.Pick({0, 0, 1}, {0, 0, -1}, 1, hit));
}

} // namespace
