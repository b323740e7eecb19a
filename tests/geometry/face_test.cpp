/*
 * Checks single faces without going through the pick of a whole solid: the winding sum that tells
 * inside from outside, the ray pick, cloning, transforming and tessellating. Tests build their own
 * geometry, mostly a square or a holed plate, so no state passes between them. A pick reports
 * through two out parameters, the hit point and an optional loop that is set when the ray goes
 * through a hole. Drawing is checked by sending a face through a tessellator into a recording sink
 * and measuring the vertices and normals that arrive there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "keltessellator.h"
#include "primitivesink.h"
#include "solids.h"

namespace {
using geomtest::AddHoledPlate;
using geomtest::SolidBuilder;

// One square face [0, 10]^2 in the plane z = 0.
struct SquareFace {
    KelGLSolid solid;
    KelGLFace* face;
    SquareFace() {
        SolidBuilder b(solid);
        b.Vertex(0, 0, 0);
        b.Vertex(10, 0, 0);
        b.Vertex(10, 10, 0);
        b.Vertex(0, 10, 0);
        // Seen from +z the corners run anticlockwise, which agrees with the normal (0, 0, 1).
        face = b.Face({0, 0, 1}, {0, 1, 2, 3});
    }
};

// The sum is signed: corners running anticlockwise about the normal give +360 for an inside point,
// and turning the normal over gives -360 for the same point. A test for "inside" must therefore
// look at the size of the sum, as the boundary check does with fabs.
TEST(Face, WindingSumInsideOnAndOutside) {
    const std::vector<KelVector> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const KelVector n(0, 0, 1);
    EXPECT_NEAR(KelWindingDegrees(square, n, {5, 5, 0}), 360, 1e-9);
    EXPECT_NEAR(KelWindingDegrees(square, -n, {5, 5, 0}), -360, 1e-9);
    EXPECT_NEAR(KelWindingDegrees(square, n, {15, 5, 0}), 0, 1e-9);
    // A point on the boundary counts as inside.
    EXPECT_GE(std::fabs(KelWindingDegrees(square, n, {10, 5, 0})), 0.7);
    // With no corners there is nothing to add up, and the result has to be exactly 0, hence no
    // tolerance.
    EXPECT_EQ(KelWindingDegrees({}, n, {0, 0, 0}), 0);
}

// Drops rays straight down at y = 5 while x moves across the sides at 0 and 10. The edge has to be
// resolved to 0.001 from 20 units away: 9.999 hits, 10.001 misses.
TEST(Face, PickNearTheEdge) {
    SquareFace sq;
    struct Case {
        double x;
        bool hits;
    } const cases[] = {{5, true}, {9.999, true}, {10.001, false}, {-0.001, false}, {30, false}};
    for (const Case& c : cases) {
        KelVector hit;
        std::unique_ptr<KelGLLoop> hole;
        EXPECT_EQ(sq.face->Pick({c.x, 5, 20}, {0, 0, -1}, hit, hole), c.hits) << c.x;
        if (c.hits) {
            EXPECT_EQ(hit, KelVector(c.x, 5, 0));
        }
        // The square has a single loop, so no hole can come back, whether the ray hits or misses.
        EXPECT_FALSE(hole);
    }
    // A ray 0.5 degrees past the edge, seen from a point above the edge: winding near 0.
    const double tilt = 0.5 * kel::Pi() / 180;
    // Over the drop of 20 the tilt carries the ray sideways by 20 * tan(0.5 degrees), about 0.17.
    // It meets the plane near x = 10.17, outside the square; with x mirrored it lands near 9.83,
    // inside.
    const KelVector dir(std::sin(tilt), 0, -std::cos(tilt));
    KelVector hit;
    std::unique_ptr<KelGLLoop> hole;
    EXPECT_FALSE(sq.face->Pick({10, 5, 20}, dir, hit, hole));
    EXPECT_TRUE(sq.face->Pick({10, 5, 20}, {-dir.x, 0, dir.z}, hit, hole));
    // A ray in the face's plane never hits; one from below still meets the plane and hits.
    EXPECT_FALSE(sq.face->Pick({-5, 5, 0}, {1, 0, 0}, hit, hole));
    EXPECT_TRUE(sq.face->Pick({5, 5, -20}, {0, 0, 1}, hit, hole));
}

// The plate is 100 square and 10 thick with a hole of radius 11 about (50, 50). Face 1 is its top
// at z = 10, and loop 1 of that face is the hole's rim. The ray at (50, 52) passes 2 from the
// centre, so it meets no material, yet the pick still reports a hit in the face's plane.
TEST(Face, RayThroughAHoleReturnsACopyOfTheHole) {
    KelGLSolid plate;
    AddHoledPlate(plate, 100, 10, 11);
    KelGLFace* top = plate.Face(1);
    KelVector hit;
    std::unique_ptr<KelGLLoop> hole;
    ASSERT_TRUE(top->Pick({50, 52, 30}, {0, 0, -1}, hit, hole));
    EXPECT_EQ(hit, KelVector(50, 52, 10));
    ASSERT_TRUE(hole);
    ASSERT_EQ(hole->EdgeCount(), 1);
    EXPECT_TRUE(hole->Sense(0));
    ASSERT_TRUE(hole->Edge(0)->IsArc());
    // Borrowed from hole and read again after the transform below, so hole must stay alive until
    // then.
    const auto* arc = static_cast<const KelGLArcEdge*>(hole->Edge(0));
    EXPECT_EQ(arc->radius, 11);
    EXPECT_TRUE(arc->IsFullCircle());
    EXPECT_NE(hole->Edge(0), top->Loop(1)->Edge(0)) << "a clone, not the solid's edge";

    // The copy is free-standing: moving it leaves the solid alone.
    hole->Transform({0, 0, 1000}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // The same arc object has moved in place: its centre went from z = 10 to 10 + 1000.
    EXPECT_EQ(arc->centre, KelVector(50, 50, 1010));
    EXPECT_EQ(static_cast<const KelGLArcEdge*>(top->Loop(1)->Edge(0))->centre,
              KelVector(50, 50, 10));

    // Through solid material: the face is hit and no hole comes back.
    std::unique_ptr<KelGLLoop> none;
    // (20, 20) lies about 42 from the hole's centre, well beyond the radius of 11.
    ASSERT_TRUE(top->Pick({20, 20, 30}, {0, 0, -1}, hit, none));
    EXPECT_FALSE(none);
}

TEST(Face, ClonesCarryNoLoops) {
    KelGLSolid plate;
    AddHoledPlate(plate, 100, 10, 11);
    auto copy = plate.Face(1)->Clone();
    EXPECT_EQ(copy->normal, KelVector(0, 0, 1));
    EXPECT_EQ(copy->LoopCount(), 0);
    EXPECT_TRUE(copy->IsPlanar());
    auto cone = plate.Face(6)->Clone();
    // The cast below rests on this check: treating a planar face as a KelGLConeFace would be
    // undefined behaviour.
    ASSERT_FALSE(cone->IsPlanar());
    const auto* c = static_cast<const KelGLConeFace*>(cone.get());
    EXPECT_EQ(c->axisPoint, KelVector(50, 50, 0));
    EXPECT_EQ(c->first, 11);
    EXPECT_EQ(c->second, -11);
    EXPECT_EQ(c->LoopCount(), 0);
    // Cone faces are never picked.
    KelVector hit;
    std::unique_ptr<KelGLLoop> hole;
    EXPECT_FALSE(plate.Face(6)->Pick({50, 50, 30}, {0, 0, -1}, hit, hole));
}

TEST(ConeFace, TransformMovesAxisPointAndDirection) {
    KelGLConeFace cone({1, 2, 3}, {0, 0, 1}, 7, -1);
    cone.Transform({10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    // The point is taken along the new axes: (10, 0, 0) + 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0,
    // 0, 1) = (8, 1, 3).
    EXPECT_EQ(cone.axisPoint, KelVector(8, 1, 3));
    EXPECT_EQ(cone.normal, KelVector(0, 0, 1));
    cone.Transform({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    // A direction ignores the origin and follows the axes alone, so (0, 0, 1) becomes the third
    // axis, (0, -1, 0).
    EXPECT_EQ(cone.normal, KelVector(0, -1, 0));
    EXPECT_EQ(cone.first, 7);
}

// The drawn wall of a hole between two full circles: 36 pairs closing the ring.
TEST(ConeFace, WallBetweenTwoCirclesIsAClosedQuadStrip) {
    for (const double second : {-11.0, 11.0}) {
        KelGLSolid plate;
        AddHoledPlate(plate, 100, 10, 11);
        // Changing the parameter in place leaves both circles as they were, so the radius check
        // holds for either sign and just the normals differ.
        static_cast<KelGLConeFace*>(plate.Face(6))->second = second;
        KelRecordingSink sink;
        KelFaceTessellator tess(sink);
        plate.Face(6)->Draw(tess);
        ASSERT_EQ(sink.Primitives().size(), 1u);
        const auto& strip = sink.Primitives()[0];
        EXPECT_EQ(strip.kind, KelPrimitive::QuadStrip);
        ASSERT_EQ(strip.vertices.size(), 72u);
        // Vertex 70 opens the 36th pair and coincides with vertex 0: the last pair repeats the
        // first, leaving 35 distinct positions round the ring.
        EXPECT_NEAR((strip.vertices[0] - strip.vertices[70]).Length(), 0, 1e-9);
        for (std::size_t i = 0; i < strip.vertices.size(); ++i) {
            const KelVector p = strip.vertices[i];
            EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 11, 1e-9);
            const KelVector radial = KelVector(p.x - 50, p.y - 50, 0).Normalised();
            // The cosine between the normal and the outward radius: near 1 when the normal points
            // away from the axis, near -1 when it points at it.
            const double facing = KelVector::Dot(strip.normals[i], radial);
            // A negative second parameter turns the normals toward the axis.
            if (second < 0)
                EXPECT_LT(facing, -0.9) << i;
            else
                EXPECT_GT(facing, 0.9) << i;
        }
    }
}

// Half a cylinder: one loop of two half-circle arcs joined by two straight edges.
TEST(ConeFace, HalfCylinderBetweenTwoArcsOfOneLoop) {
    KelGLSolid solid;
    SolidBuilder b(solid);
    const int a0 = b.Vertex(5, 0, 0), a1 = b.Vertex(-5, 0, 0);
    const int b0 = b.Vertex(5, 0, 20), b1 = b.Vertex(-5, 0, 20);
    auto* low = new KelGLArcEdge(b.V(a0), b.V(a1), {0, 0, 0}, {0, 0, 1}, 5);
    auto* high = new KelGLArcEdge(b.V(b0), b.V(b1), {0, 0, 20}, {0, 0, 1}, 5);
    auto* side1 = new KelGLEdge(b.V(a1), b.V(b1));
    auto* side2 = new KelGLEdge(b.V(b0), b.V(a0));
    auto* loop = new KelGLLoop();
    // Edges go in by walking order. low runs from a0 to a1, side1 climbs to b1, high was built
    // from b0 to b1 and is walked backwards, hence false, and side2 comes down to a0 again.
    loop->AddEdge(low, true);
    loop->AddEdge(side1, true);
    loop->AddEdge(high, false);
    loop->AddEdge(side2, true);
    auto* cone = new KelGLConeFace({0, 0, 0}, {0, 0, 1}, 5, 5);
    cone->AddLoop(loop);
    solid.AddFace(cone);

    KelRecordingSink sink;
    solid.DrawFaces(sink);
    ASSERT_EQ(sink.Primitives().size(), 1u);
    const auto& strip = sink.Primitives()[0];
    EXPECT_EQ(strip.kind, KelPrimitive::QuadStrip);
    // 37 pairs make 36 steps across the half turn. Each pair holds the low point and then the high
    // one, so 72 and 73 are the far ends of the two arcs.
    ASSERT_EQ(strip.vertices.size(), 74u);
    EXPECT_EQ(strip.vertices[0], KelVector(5, 0, 0));
    EXPECT_EQ(strip.vertices[1], KelVector(5, 0, 20));
    EXPECT_NEAR((strip.vertices[72] - KelVector(-5, 0, 0)).Length(), 0, 1e-12);
    EXPECT_NEAR((strip.vertices[73] - KelVector(-5, 0, 20)).Length(), 0, 1e-12);
    // The swept points lie on the upper half (y >= 0) going anticlockwise.
    for (const KelVector& p : strip.vertices)
        EXPECT_GE(p.y, -1e-9);

    // A third arc in the loop: nothing is drawn.
    auto* extra = new KelGLArcEdge(b.V(a0), b.V(a1), {0, 0, 0}, {0, 0, 1}, 5);
    solid.KeepEdge(extra);
    loop->AddEdge(extra, true);
    KelRecordingSink none;
    solid.DrawFaces(none);
    EXPECT_TRUE(none.Primitives().empty());
}

TEST(Face, TessellatedPlateFaceCoversTheHoledArea) {
    KelGLSolid plate;
    AddHoledPlate(plate, 100, 10, 11);
    KelRecordingSink sink;
    KelFaceTessellator tess(sink);
    plate.Face(1)->Draw(tess);
    ASSERT_FALSE(sink.Primitives().empty());
    EXPECT_EQ(sink.StrayVertices(), 0);
    // The rim is drawn as a regular polygon of 36 corners, whose area is 36 * r * r * sin(10
    // degrees) / 2, about 378.2 for r = 11. The true circle has about 380.1, far outside the
    // tolerance of 1e-6. The sink's projected area is twice the real one, hence the halving below.
    const double polygon = 36 * 11.0 * 11.0 * std::sin(2 * kel::Pi() / 36) / 2;
    EXPECT_NEAR(std::fabs(sink.ProjectedArea({0, 0, 1})) / 2, 100 * 100 - polygon, 1e-6);
    for (const auto& p : sink.Primitives())
        for (const KelVector& n : p.normals)
            EXPECT_EQ(n, KelVector(0, 0, 1));
}

} // namespace
