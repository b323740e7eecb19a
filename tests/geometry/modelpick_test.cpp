#include <gtest/gtest.h>

#include <random>

#include "kelglgrid.h"
#include "kelglmember.h"
#include "modeldoc.h"
#include "modelpick.h"
#include "samplebuild.h"
#include "solids.h"

namespace {
using geomtest::AddBox;

// A document of boxes 10 across; each body is a member numbered from 1.
struct BoxDoc {
    KelModelDoc doc;
    KelGLSolid* box;
    BoxDoc() {
        box = new KelGLSolid();
        AddBox(*box, 10, 10, 10);
        doc.solids.push_back(box);
    }
    KelGLMember* Add(const KelVector& origin) {
        auto* m = new KelGLMember(static_cast<int>(doc.bodies.size()) + 1);
        m->SetSolid(box);
        m->SetPlacement(origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        doc.bodies.push_back(m);
        return m;
    }
};

const KelVector kDown(0, 0, -1);

// Body A's top face is met at distance 10 with nothing snapped; body B's corner lies on the ray
// 0.005 farther. A later hit within 0.01 takes over from a best without an element, but a best
// with an element gives way only to a strictly nearer hit.
TEST(ModelPick, SnapTieRuleDependsOnOrder) {
    for (const bool aFirst : {true, false}) {
        BoxDoc m;
        const KelVector a(0, 0, 0), b(5, 5, -0.005);
        m.Add(aFirst ? a : b);
        m.Add(aFirst ? b : a);
        const KelModelPicker picker(m.doc);
        KelPickResult r;
        ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, kPickVertex, 0.1, 1e200, r));
        if (aFirst) {
            EXPECT_EQ(r.bodyIndex, 1);
            ASSERT_TRUE(r.element);
            EXPECT_EQ(r.element->Kind(), KelEntityKind::Vertex);
            EXPECT_NEAR(r.point.z, 9.995, 1e-6);
        } else {
            EXPECT_EQ(r.bodyIndex, 1);
            EXPECT_FALSE(r.element);
            EXPECT_NEAR(r.point.z, 10, 1e-12);
        }
        // Without snapping there is no tie: the nearer face wins whatever the order.
        ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, kPickBody, 0.1, 1e200, r));
        EXPECT_EQ(r.bodyIndex, aFirst ? 0 : 1);
    }
}

TEST(ModelPick, FarDistanceDropsHits) {
    BoxDoc m;
    m.Add({0, 0, 0});
    m.Add({0, 0, -50});
    const KelModelPicker picker(m.doc);
    KelPickResult r;
    EXPECT_FALSE(picker.Pick({5, 5, 20}, kDown, kPickBody, 0.1, 10, r));
    ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, kPickBody, 0.1, 10.001, r));
    EXPECT_EQ(r.bodyIndex, 0);
    EXPECT_DOUBLE_EQ(r.distance, 10);
    // What lies behind the ray's start is out of sight.
    EXPECT_FALSE(picker.Pick({5, 5, 20}, {0, 0, 1}, kPickBody, 0.1, 1e200, r));
    // From inside the first box its nearest face is behind the start: the box below is picked.
    ASSERT_TRUE(picker.Pick({5, 5, 7}, kDown, kPickBody, 0.1, 1e200, r));
    EXPECT_EQ(r.bodyIndex, 1);
    EXPECT_NEAR(r.point.z, -40, 1e-12);
    // Hidden bodies are passed through.
    m.doc.bodies[0]->SetDisplayMode(0);
    ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, kPickBody, 0.1, 1e200, r));
    EXPECT_EQ(r.bodyIndex, 1);
    EXPECT_NEAR(r.point.z, -40, 1e-12);
}

TEST(ModelPick, GridWinsForVertexAndLinePicksOnly) {
    BoxDoc m;
    m.Add({0, 0, 0});
    m.doc.grid = new KelGLGrid(1, 1, 1, true);
    m.doc.grid->AddLine("A", {0, 5, 15}, {10, 5, 15});
    m.doc.grid->AddLine("1", {5, 0, 15}, {5, 10, 15});
    const KelModelPicker picker(m.doc);
    KelPickResult r;
    ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, kPickVertex, 0.1, 1e200, r));
    EXPECT_EQ(r.body, nullptr);
    EXPECT_EQ(r.bodyIndex, -1);
    EXPECT_EQ(r.point, KelVector(5, 5, 15));
    ASSERT_TRUE(r.element);
    EXPECT_EQ(r.element->Kind(), KelEntityKind::Vertex);
    ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, kPickLine, 0.1, 1e200, r));
    EXPECT_EQ(r.bodyIndex, -1);
    ASSERT_TRUE(r.element);
    EXPECT_EQ(r.element->Kind(), KelEntityKind::Edge);
    for (const int type : {kPickBody, kPickArc, kPickFace}) {
        ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, type, 0.1, 1e200, r)) << type;
        EXPECT_EQ(r.bodyIndex, 0) << type;
    }
    // A hidden grid never wins.
    m.doc.grid->visible = false;
    ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, kPickVertex, 0.1, 1e200, r));
    EXPECT_EQ(r.bodyIndex, 0);
}

TEST(ModelPick, SegmentIsReportedAsItsCurvedMember) {
    BoxDoc m;
    m.Add({0, 0, 0});
    KelGLMember* segment = m.Add({20, 0, 0});
    auto* curve = new KelGLCurve("C1");
    curve->AddSegment(segment);
    m.doc.curves.push_back(curve);
    const KelModelPicker picker(m.doc);
    KelPickResult r;
    ASSERT_TRUE(picker.Pick({25, 5, 20}, kDown, kPickBody, 0.1, 1e200, r));
    EXPECT_EQ(r.body, curve);
    EXPECT_EQ(r.bodyIndex, 1);
    ASSERT_TRUE(picker.Pick({5, 5, 20}, kDown, kPickBody, 0.1, 1e200, r));
    EXPECT_EQ(r.body, m.doc.bodies[0]);
}

TEST(ModelPick, WorldElementsComeBackPlaced) {
    BoxDoc m;
    KelGLMember* body = m.Add({100, 0, 0});
    // Turned a quarter about z: local x runs along world y.
    body->SetPlacement({100, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    const KelModelPicker picker(m.doc);
    KelPickResult r;
    ASSERT_TRUE(picker.Pick({100, 0.03, 20}, kDown, kPickVertex, 0.1, 1e200, r));
    ASSERT_TRUE(r.element);
    EXPECT_EQ(static_cast<KelGLVertex*>(r.element.get())->position, KelVector(100, 0, 10));
    ASSERT_TRUE(picker.Pick({95, 5, 20}, kDown, kPickFace, 0.1, 1e200, r));
    EXPECT_EQ(static_cast<KelGLFace*>(r.element.get())->normal, KelVector(0, 0, 1));
    EXPECT_EQ(r.point, KelVector(95, 5, 10));
    // A degenerate ray picks nothing.
    EXPECT_FALSE(picker.Pick({95, 5, 20}, {0, 0, 0}, kPickFace, 0.1, 1e200, r));
}

// The tree finds exactly what the scan over every body finds, for rays in all directions and
// every pick type, on the synthetic model with its plates, bolt groups and welds.
TEST(ModelPick, TreeAgreesWithTheLinearScan) {
    KelModelDoc doc;
    BuildLargeModel(doc, 4000);
    const KelModelPicker picker(doc);
    KelVector lo, hi;
    ASSERT_TRUE(doc.GetModelExtents(lo, hi));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto inside = [&] {
        return KelVector(lo.x + unit(rng) * (hi.x - lo.x), lo.y + unit(rng) * (hi.y - lo.y),
                         lo.z + unit(rng) * (hi.z - lo.z));
    };
    int hits = 0, elements = 0;
    std::vector<int> candidates;
    for (int ray = 0; ray < 150; ++ray) {
        // Aim at a body's centre (most rays hit something) or at a random point.
        const KelVector target =
            ray % 3 == 2
                ? inside()
                : doc.bodies[static_cast<std::size_t>(rng() % doc.bodies.size())]->WorldCentre();
        const KelVector start = ray % 2 ? inside() + KelVector(0, 0, 20000)
                                        : KelVector(target.x - 9000, target.y + 7000, 12000);
        const KelVector dir = (target - start).Normalised();
        picker.Candidates(start, dir, candidates);
        EXPECT_LT(candidates.size(), doc.bodies.size() / 4) << ray;
        for (int type = 0; type <= 4; ++type) {
            const double tolerance = type == 0 ? 1.0 : 25.0;
            KelPickResult a, b;
            const bool ta = picker.Pick(start, dir, type, tolerance, 1e200, a);
            const bool tb = picker.PickLinear(start, dir, type, tolerance, 1e200, b);
            ASSERT_EQ(ta, tb) << ray << " " << type;
            if (!ta)
                continue;
            ++hits;
            EXPECT_EQ(a.bodyIndex, b.bodyIndex) << ray << " " << type;
            EXPECT_EQ(a.body, b.body);
            EXPECT_EQ(a.point, b.point);
            ASSERT_EQ(static_cast<bool>(a.element), static_cast<bool>(b.element));
            if (a.element) {
                ++elements;
                EXPECT_EQ(a.element->Kind(), b.element->Kind());
            }
        }
    }
    EXPECT_GT(hits, 200);
    EXPECT_GT(elements, 50);
}

} // namespace
