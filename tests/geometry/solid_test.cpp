/*
 * Checks whole solids: display list numbers, drawing, the cached box, picking by type and display
 * mode, the written geometry records, and who deletes what. Solids are built from shared vertices
 * and edges, with loops that use an edge forward or backward; many expected counts follow from
 * each edge of a closed solid being used once each way. Drawing goes into a recording sink and
 * writing into a byte buffer that is read back, so both can be counted. The ownership tests count
 * destructor calls or rely on a sanitizer build, and the last test feeds broken geometry through
 * the same calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "mrvbytes.h"
#include "primitivesink.h"
#include "solids.h"

namespace {
using geomtest::AddBox;
using geomtest::AddHoledPlate;
using geomtest::BoltSolid;
using geomtest::SolidBuilder;

// A solid takes two numbers when it is constructed, the first for edges and the second for faces.
// After two solids have used 1 to 4 the counter stands at 5, the next number to be given out. A
// reset doesn't look at solids still alive: c gets 1 again while a holds it too.
TEST(Solid, ListNumbersComeInPairsFromTheCounter) {
    KelGLSolid::ResetListCounter();
    KelGLSolid a, b;
    EXPECT_EQ(a.EdgeList(), 1);
    EXPECT_EQ(a.FaceList(), 2);
    EXPECT_EQ(b.EdgeList(), 3);
    EXPECT_EQ(b.FaceList(), 4);
    EXPECT_EQ(KelGLSolid::ListCounter(), 5);
    KelGLSolid::ResetListCounter();
    KelGLSolid c;
    EXPECT_EQ(c.EdgeList(), 1);
}

TEST(Solid, DrawsEachEdgeOnceAndEveryFace) {
    KelGLSolid box;
    AddBox(box, 10, 20, 30);
    KelRecordingSink edges;
    box.DrawEdges(edges);
    // A box has 12 edges, each shared by two faces. Drawing both uses would give 24.
    EXPECT_EQ(edges.Primitives().size(), 12u);
    for (const auto& p : edges.Primitives())
        EXPECT_EQ(p.kind, KelPrimitive::Lines);
    KelRecordingSink faces;
    box.DrawFaces(faces);
    // Six rectangular faces at two triangles each.
    EXPECT_EQ(faces.TriangleCount(), 12);
    EXPECT_EQ(faces.StrayVertices(), 0);
    // The normal given before each face reaches its vertices.
    for (const auto& p : faces.Primitives()) {
        // Guards the normals[0] read below, which would run off an empty list.
        ASSERT_FALSE(p.vertices.empty());
        const KelVector n = p.normals[0];
        for (const KelVector& v : p.vertices) {
            // The box is aligned with the axes, so a face with normal +x has x = 10 at each vertex
            // and one with -x has x = 0. A normal left over from the previous face would break
            // this.
            if (n.x != 0) {
                EXPECT_EQ(v.x, n.x > 0 ? 10 : 0);
            }
            if (n.z != 0) {
                EXPECT_EQ(v.z, n.z > 0 ? 30 : 0);
            }
        }
    }

    KelGLSolid plate;
    AddHoledPlate(plate, 100, 10, 11);
    KelRecordingSink plateEdges;
    plate.DrawEdges(plateEdges);
    int loops = 0, lines = 0;
    for (const auto& p : plateEdges.Primitives()) {
        // The comparison adds 1 when the kind matches and 0 otherwise.
        loops += p.kind == KelPrimitive::LineLoop;
        lines += p.kind == KelPrimitive::Lines;
    }
    EXPECT_EQ(lines, 12);
    // The hole has one full circle at the top and one at the bottom, and each is drawn as a closed
    // loop.
    EXPECT_EQ(loops, 2);
}

TEST(Solid, BoxComesFromForwardEdgesAndIsCached) {
    KelGLSolid box;
    SolidBuilder b(box);
    // The bits of i choose the corner: i = 5 is binary 101, so x = 10, y = 0 and z = 30.
    for (int i = 0; i < 8; ++i)
        b.Vertex((i & 1) ? 10 : 0, (i & 2) ? 20 : 0, (i & 4) ? 30 : 0);
    // The corner order follows the normal: this face looks down, so its corners run clockwise as
    // seen from above, and the top face below runs the other way.
    b.Face({0, 0, -1}, {0, 2, 3, 1});
    b.Face({0, 0, 1}, {4, 5, 7, 6});
    KelVector lo, hi;
    box.GetBox(lo, hi);
    EXPECT_EQ(lo, KelVector(0, 0, 0));
    EXPECT_EQ(hi, KelVector(10, 20, 30));
    // A valid box is kept even when a vertex moves ...
    b.V(7)->position = {50, 50, 50};
    box.GetBox(lo, hi);
    EXPECT_EQ(hi, KelVector(10, 20, 30));
    // ... until a face is added.
    b.Face({1, 0, 0}, {1, 3, 7, 5});
    box.GetBox(lo, hi);
    EXPECT_EQ(hi, KelVector(50, 50, 50));

    // A box no more than 0.01 across is worked out again on every call.
    KelGLSolid tiny;
    SolidBuilder t(tiny);
    t.Vertex(0, 0, 0);
    t.Vertex(0.005, 0, 0);
    t.Vertex(0, 0.005, 0);
    t.Face({0, 0, 1}, {0, 1, 2});
    tiny.GetBox(lo, hi);
    EXPECT_EQ(hi, KelVector(0.005, 0.005, 0));
    // The same kind of move that the large box ignored shows up here at once, with no face added.
    t.V(1)->position = {0.006, 0, 0};
    tiny.GetBox(lo, hi);
    EXPECT_EQ(hi, KelVector(0.006, 0.005, 0));

    KelGLSolid empty;
    // With no geometry both corners come back as zero, replacing the values left in lo and hi by
    // the calls above.
    empty.GetBox(lo, hi);
    EXPECT_EQ(lo, KelVector());
    EXPECT_EQ(hi, KelVector());
}

// Picks on the box [0, 10]^3, from above, by pick type and display mode.
TEST(Solid, PickByTypeAndDisplayMode) {
    KelGLSolid box;
    AddBox(box, 10, 10, 10);
    const double t = 0.1;
    const KelVector down(0, 0, -1);
    // What the entity must be after the pick. HitOnly means that the ray hits but no entity is
    // handed over, which is how a snap pick falls back to the face when nothing lies within
    // tolerance.
    enum Expect { Miss, HitOnly, VertexAt, LineAlongX, ArcAny, FaceUp, HoleLoop };
    struct Case {
        const char* name;
        // type is the kPick value. mode is the display mode: 0 hidden, 1 edges, 2 faces, 3 both.
        // What isn't shown can't be hit, so a body shown as edges is missed through the middle of
        // its top face.
        int type, mode;
        KelVector origin;
        bool hits;
        KelVector point;
        Expect entity;
    } const cases[] = {
        {"body, faces", kPickBody, 2, {5, 5, 20}, true, {5, 5, 10}, HitOnly},
        {"body, edges and faces", kPickBody, 3, {5, 5, 20}, true, {5, 5, 10}, HitOnly},
        {"body, edges only, middle", kPickBody, 1, {5, 5, 20}, false, {}, Miss},
        {"body, edges only, on an edge", kPickBody, 1, {5, 0.05, 20}, true, {5, 0, 10}, HitOnly},
        {"body, hidden", kPickBody, 0, {5, 5, 20}, false, {}, Miss},
        {"vertex at a corner", kPickVertex, 2, {0.05, 0.05, 20}, true, {0, 0, 10}, VertexAt},
        {"vertex, face only", kPickVertex, 2, {5, 5, 20}, true, {5, 5, 10}, HitOnly},
        {"vertex, edges only", kPickVertex, 1, {10.05, 10, 20}, true, {10, 10, 10}, VertexAt},
        {"vertex, edges only, none", kPickVertex, 1, {5, 5, 20}, false, {}, Miss},
        {"line on an edge", kPickLine, 3, {5, 0.05, 20}, true, {5, 0, 10}, LineAlongX},
        {"line, face only", kPickLine, 2, {5, 5, 20}, true, {5, 5, 10}, HitOnly},
        {"arc on a box", kPickArc, 2, {5, 0.05, 20}, true, {5, 0.05, 10}, HitOnly},
        {"arc, edges only", kPickArc, 1, {5, 0.05, 20}, false, {}, Miss},
        {"face", kPickFace, 2, {5, 5, 20}, true, {5, 5, 10}, FaceUp},
        {"face, edges only", kPickFace, 1, {5, 5, 20}, false, {}, Miss},
        {"unknown type", 7, 3, {5, 5, 20}, false, {}, Miss},
        {"beside the box", kPickBody, 3, {15, 5, 20}, false, {}, Miss},
    };
    for (const Case& c : cases) {
        KelVector hit;
        std::unique_ptr<KelGLEntity> entity;
        const bool hits = box.Pick(c.origin, down, c.type, t, c.mode, hit, entity);
        EXPECT_EQ(hits, c.hits) << c.name;
        // A miss must leave entity null; the later checks apply to hits alone.
        if (!hits) {
            EXPECT_FALSE(entity) << c.name;
            continue;
        }
        // For snapped picks the point is the one on the vertex or edge, not where the ray passes:
        // a ray at (0.05, 0.05) reports (0, 0, 10).
        EXPECT_NEAR((hit - c.point).Length(), 0, 1e-9) << c.name;
        switch (c.entity) {
        case Miss:
        case HitOnly:
            EXPECT_FALSE(entity) << c.name;
            break;
        case VertexAt:
            ASSERT_TRUE(entity) << c.name;
            ASSERT_EQ(entity->Kind(), KelEntityKind::Vertex) << c.name;
            EXPECT_EQ(static_cast<KelGLVertex*>(entity.get())->position, c.point) << c.name;
            break;
        case LineAlongX: {
            ASSERT_TRUE(entity) << c.name;
            ASSERT_EQ(entity->Kind(), KelEntityKind::Edge) << c.name;
            const auto* e = static_cast<KelGLEdge*>(entity.get());
            // The edge handed over is a copy with vertices of its own, so it doesn't depend on the
            // solid.
            EXPECT_TRUE(e->OwnsVertices());
            EXPECT_EQ(e->Length(), 10) << c.name;
            EXPECT_EQ(e->StartPoint().y, 0);
            EXPECT_EQ(e->StartPoint().z, 10);
            break;
        }
        case FaceUp:
            ASSERT_TRUE(entity) << c.name;
            ASSERT_EQ(entity->Kind(), KelEntityKind::Face) << c.name;
            EXPECT_EQ(static_cast<KelGLFace*>(entity.get())->normal, KelVector(0, 0, 1));
            break;
        // An expectation without a branch above fails here instead of passing unchecked.
        default:
            ADD_FAILURE() << c.name;
        }
    }
}

// A vertex or edge wins only when it lies no farther than the face hit plus the tolerance.
TEST(Solid, VertexBehindTheFaceLosesToIt) {
    KelGLSolid box;
    AddBox(box, 10, 10, 10);
    // The ray enters through the top face at (2.5, 2.5, 10), about 10.6 from the start, and
    // reaches the corner at about 21.2. The corner lies exactly on the ray, but it is some 10.6
    // behind the face and the tolerance is 0.1.
    const KelVector origin(5, 5, 20);
    const KelVector dir = (KelVector(0, 0, 0) - origin).Normalised(); // through corner (0,0,0)
    KelVector hit;
    std::unique_ptr<KelGLEntity> entity;
    ASSERT_TRUE(box.Pick(origin, dir, kPickVertex, 0.1, 3, hit, entity));
    EXPECT_FALSE(entity);
    EXPECT_NEAR(hit.z, 10, 1e-9) << "the top face stands";
    // Shown as edges only there is no face in front: the far corner is found.
    ASSERT_TRUE(box.Pick(origin, dir, kPickVertex, 0.1, 1, hit, entity));
    ASSERT_TRUE(entity);
    EXPECT_EQ(hit, KelVector(0, 0, 0));
}

TEST(Solid, HoleComesBackForPlatesButNotForBolts) {
    KelGLSolid plate;
    AddHoledPlate(plate, 100, 10, 11);
    KelVector hit;
    std::unique_ptr<KelGLEntity> entity;
    // The ray goes through the hole 2 from its centre. The body pick still hits in the plane of
    // the top face and hands over the rim as a loop.
    ASSERT_TRUE(plate.Pick({52, 50, 40}, {0, 0, -1}, kPickBody, 0.1, 2, hit, entity));
    EXPECT_EQ(hit, KelVector(52, 50, 10));
    ASSERT_TRUE(entity);
    ASSERT_EQ(entity->Kind(), KelEntityKind::Loop);
    EXPECT_EQ(static_cast<KelGLLoop*>(entity.get())->EdgeCount(), 1);

    // The face pick reports the face, not the hole.
    ASSERT_TRUE(plate.Pick({52, 50, 40}, {0, 0, -1}, kPickFace, 0.1, 2, hit, entity));
    EXPECT_EQ(entity->Kind(), KelEntityKind::Face);
    // The arc pick finds the hole's rim within tolerance of the face hit.
    ASSERT_TRUE(plate.Pick({61.05, 50, 40}, {0, 0, -1}, kPickArc, 0.1, 2, hit, entity));
    ASSERT_TRUE(entity);
    ASSERT_EQ(entity->Kind(), KelEntityKind::ArcEdge);
    EXPECT_EQ(static_cast<KelGLArcEdge*>(entity.get())->centre, KelVector(50, 50, 10));

    // The geometry is the same as the plate's, so the missing entity comes from the kind of solid
    // alone.
    BoltSolid bolt;
    AddHoledPlate(bolt, 100, 10, 11);
    ASSERT_TRUE(bolt.Pick({52, 50, 40}, {0, 0, -1}, kPickBody, 0.1, 2, hit, entity));
    EXPECT_FALSE(entity);

    // The raw-pointer form hands over the same entity.
    KelGLEntity* raw = nullptr;
    ASSERT_TRUE(plate.Pick({52, 50, 40}, {0, 0, -1}, kPickBody, 0.1, 2, hit, raw));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->Kind(), KelEntityKind::Loop);
    // In this form the caller owns the entity and has to delete it.
    delete raw;
}

// Reads the geometry records back and checks their counts and numbering.
TEST(Solid, WritesVerticesEdgesFacesAndLoops) {
    KelGLSolid plate;
    AddHoledPlate(plate, 100, 10, 11);
    MrvByteWriter out;
    plate.WriteGeometry(out);
    MrvByteReader in(out.Bytes());
    int vertices = 0, straight = 0, arcs = 0, planar = 0, cones = 0;
    std::vector<std::vector<int>> loops;
    while (!in.AtEnd()) {
        // Each record begins with a tag letter and has no length, so each branch must read exactly
        // the fields of its record; one read too few or too many would put all later tags out of
        // step.
        switch (in.Tag()) {
        case 'V':
            in.Double();
            in.Double();
            in.Double();
            ++vertices;
            break;
        case 'S': {
            const int a = in.Int16(), b = in.Int16();
            // Vertices are numbered from 1, and the upper limit is the count read so far, so a
            // vertex has to be written before the edge that names it.
            EXPECT_TRUE(a >= 1 && a <= vertices && b >= 1 && b <= vertices);
            ++straight;
            break;
        }
        case 'E': {
            // Skips the centre; the axis, the radius and the two vertex numbers follow.
            for (int i = 0; i < 3; ++i)
                in.Double();
            EXPECT_EQ(in.Float(), 0.0f);
            EXPECT_EQ(in.Float(), 0.0f);
            EXPECT_EQ(in.Float(), 1.0f);
            EXPECT_EQ(in.Float(), 11.0f);
            const int a = in.Int16(), b = in.Int16();
            EXPECT_EQ(a, b) << "a full circle keeps one vertex";
            ++arcs;
            break;
        }
        case 'P':
            in.Float();
            in.Float();
            in.Float();
            ++planar;
            break;
        case 'C':
            EXPECT_EQ(in.Double(), 50.0);
            in.Double();
            in.Double();
            for (int i = 0; i < 3; ++i)
                in.Float();
            // The two parameters have the radius as their size; the minus sign on the second marks
            // a wall whose normals face the axis.
            EXPECT_EQ(in.Float(), 11.0f);
            EXPECT_EQ(in.Float(), -11.0f);
            ++cones;
            break;
        case 'L': {
            loops.emplace_back();
            // Edge numbers carry the direction in their sign, negative meaning backward, and a 0
            // ends the list. That is why edges count from 1.
            for (int e = in.Int16(); e != 0; e = in.Int16()) {
                EXPECT_TRUE(std::abs(e) >= 1 && std::abs(e) <= straight + arcs);
                loops.back().push_back(e);
            }
            break;
        }
        default:
            FAIL() << "unexpected tag";
        }
    }
    // Eight corners, plus one vertex for each of the two circles.
    EXPECT_EQ(vertices, 10);
    EXPECT_EQ(straight, 12);
    EXPECT_EQ(arcs, 2);
    EXPECT_EQ(planar, 6);
    EXPECT_EQ(cones, 1);
    // One outline for each of the six planar faces, the rim on the top and on the bottom face, and
    // two loops on the hole's wall: 6 + 2 + 2 = 10.
    ASSERT_EQ(loops.size(), 10u);
    // Every edge is used once forward and once backward.
    std::map<int, int> uses;
    for (const auto& l : loops)
        for (int e : l)
            uses[e]++;
    // Straight edges and arcs share one run of numbers, 12 + 2 = 14. A number that was never used
    // reads as 0 from the map and fails the check.
    for (int k = 1; k <= 14; ++k) {
        EXPECT_EQ(uses[k], 1) << k;
        EXPECT_EQ(uses[-k], 1) << -k;
    }
    EXPECT_EQ(loops[0], (std::vector<int>{1, 2, 3, 4})) << "edges numbered in loop order";
}

// Vertex and edge kinds that count their deletions.
struct CountedVertex : KelGLVertex {
    using KelGLVertex::KelGLVertex;
    ~CountedVertex() override { ++deleted; }
    static inline int deleted = 0;
};

// The counter is static and outlives the objects, so a test has to set it to zero before it starts
// counting.
struct CountedEdge : KelGLEdge {
    using KelGLEdge::KelGLEdge;
    ~CountedEdge() override { ++deleted; }
    static inline int deleted = 0;
};

// Vertices and edges reached from several loops and also handed over directly are deleted once;
// geometry no loop reaches is deleted all the same.
TEST(Solid, SharedAndOrphanGeometryIsDeletedOnce) {
    CountedVertex::deleted = CountedEdge::deleted = 0;
    auto solid = std::make_unique<KelGLSolid>();
    AddHoledPlate(*solid, 100, 10, 11);
    solid->KeepVertex(new CountedVertex(1, 2, 3));
    auto* orphan = new CountedEdge(new CountedVertex(), new CountedVertex());
    solid->KeepEdge(orphan);
    solid->KeepVertex(orphan->Start()); // handed over twice: by itself and through its edge
    // This edge already belongs to a loop of the solid, so handing it over again must not lead to
    // a second delete.
    solid->KeepEdge(solid->Face(0)->Loop(0)->Edge(0));
    solid.reset();
    // One vertex was kept by itself and two came with the orphan edge. The plate's own vertices
    // are of the plain type and don't count.
    EXPECT_EQ(CountedVertex::deleted, 3);
    EXPECT_EQ(CountedEdge::deleted, 1);

    // A free-standing clone of a circle has one vertex of its own, at both ends, deleted once
    // (the sanitizer build proves the once).
    KelGLVertex v(1, 0, 0);
    // The circle borrows v, which is on the stack and must not be deleted. The clone can't share
    // it and makes its own vertex.
    KelGLArcEdge circle(&v, &v, {}, {0, 0, 1}, 1);
    auto copy = circle.Clone();
    ASSERT_NE(copy->Start(), &v);
    EXPECT_EQ(copy->Start(), copy->End());
    copy.reset();
}

// A reader makes the topology in the solid's arena; objects made one at a time may be mixed in
// anywhere. Each is freed exactly once (the sanitizer build proves it), whether the arena or
// the solid holds it, and the arena grows past its first block.
TEST(Solid, ArenaAndSeparateObjectsAreEachFreedOnce) {
    auto solid = std::make_unique<KelGLSolid>();
    KelArena& arena = solid->Arena(64);
    auto* a = arena.Make<KelGLVertex>(0, 0, 0);
    auto* b = arena.Make<KelGLVertex>(4, 0, 0);
    // Made with new on purpose and then joined by edges from both sources, so one loop mixes arena
    // objects with separate ones.
    auto* c = new KelGLVertex(0, 3, 0);
    KelGLEdge* ab = arena.Make<KelGLEdge>(a, b);
    auto* bc = new KelGLEdge(b, c);
    KelGLEdge* ca = arena.Make<KelGLEdge>(c, a);
    arena.Make<KelGLEdge>(a, c); // no loop takes it up
    auto* top = arena.Make<KelGLFace>(KelVector(0, 0, 1), &arena);
    auto* outer = arena.Make<KelGLLoop>(&arena);
    outer->AddEdge(ab, true);
    outer->AddEdge(bc, true);
    outer->AddEdge(ca, true);
    top->AddLoop(outer);
    solid->AddFace(top);
    auto* bottom = new KelGLFace({0, 0, -1});
    auto* back = arena.Make<KelGLLoop>(&arena);
    // The same triangle walked the other way: both the order and the sense are reversed, giving a
    // to c, c to b and b to a.
    for (KelGLEdge* e : {ca, bc, ab})
        back->AddEdge(e, false);
    bottom->AddLoop(back);
    // A separate loop inside an arena face, the opposite mix to the arena loop in the separate
    // face above.
    auto* extra = new KelGLLoop;
    extra->AddEdge(ab, false);
    top->AddLoop(extra);
    solid->AddFace(bottom);
    // c is also reached through the edges bc and ca, so it is known to the solid in more than one
    // way and still has to be freed once.
    solid->KeepVertex(c);

    EXPECT_TRUE(arena.Holds(a));
    EXPECT_TRUE(arena.Holds(outer));
    // Holds tells where an object came from, not whether it is in use: c is part of the solid but
    // wasn't made by the arena.
    EXPECT_FALSE(arena.Holds(c));
    EXPECT_FALSE(arena.Holds(bottom));
    KelVector lo, hi;
    solid->GetBox(lo, hi);
    EXPECT_EQ(hi.x, 4);
    EXPECT_EQ(hi.y, 3);
    KelRecordingSink sink;
    solid->DrawEdges(sink);
    // ab, bc and ca each have one forward use, in outer. Their backward uses add nothing, and the
    // edge from a to c is in no loop, so it isn't drawn.
    EXPECT_EQ(sink.Primitives().size(), 3u) << "each edge once, from the forward uses";
    solid.reset();
}

// Broken geometry may give poor results but must not crash, hang or throw. That is why the picks,
// boxes and drawings below are run without checking what they return.
TEST(Solid, BadGeometryNeverFails) {
    const double nan = std::nan("");
    KelGLSolid solid;
    SolidBuilder b(solid);
    b.Vertex(nan, 0, 0);
    // The square of 1e300 is too large for a double, so length calculations on this point can run
    // into infinity.
    b.Vertex(1e300, 1e300, 0);
    b.Vertex(0, 0, 0);
    b.Vertex(0, 0, 0);
    b.Face({0, 0, 1}, {0, 1, 2});
    b.Face({0, 0, 0}, {2, 3, 2, 3});         // zero normal, repeated points
    b.Face({0, 0, 1}, {3});                  // a one-edge loop from a vertex to itself
    solid.AddFace(new KelGLFace({0, 0, 1})); // no loops
    auto* empty = new KelGLFace({0, 0, 1});
    empty->AddLoop(new KelGLLoop()); // an empty loop
    solid.AddFace(empty);
    auto* cone = new KelGLConeFace({}, {0, 0, 0}, 0, 0); // a cone face with nothing to sweep
    cone->AddLoop(new KelGLLoop());
    cone->AddLoop(new KelGLLoop());
    solid.AddFace(cone);

    KelRecordingSink sink;
    solid.DrawFaces(sink);
    solid.DrawEdges(sink);
    KelVector lo, hi;
    solid.GetBox(lo, hi);
    for (int type = 0; type <= 4; ++type)
        for (int mode = 0; mode <= 3; ++mode) {
            KelVector hit;
            std::unique_ptr<KelGLEntity> entity;
            solid.Pick({0, 0, 5}, {0, 0, -1}, type, 0.1, mode, hit, entity);
            // A NaN direction can't be normalised and makes ordinary comparisons false, so it
            // tests the ray side as the vertices test the solid.
            solid.Pick({0, 0, 5}, {nan, 0, 0}, type, 0.1, mode, hit, entity);
        }
    MrvByteWriter out;
    solid.WriteGeometry(out);
    EXPECT_FALSE(out.Bytes().empty());

    // Indexing outside a topology array is a programming error.
    EXPECT_THROW(solid.Face(99), std::invalid_argument);
    EXPECT_THROW(solid.Face(-1), std::invalid_argument);
    EXPECT_THROW(solid.Face(0)->Loop(1), std::invalid_argument);
    EXPECT_THROW(solid.Face(0)->Loop(0)->Edge(3), std::invalid_argument);
    EXPECT_THROW(solid.Face(0)->Loop(0)->Sense(3), std::invalid_argument);
}

} // namespace
