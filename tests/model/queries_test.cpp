// Model-wide queries of the document.

#include <gtest/gtest.h>

#include "kelglassembly.h"
#include "kelglfittings.h"
#include "kelglmember.h"
#include "modeldoc.h"
#include "mrvfixture.h"
#include "samplebuild.h"

namespace {

// Members 1 (Phase 1) and 2 (Phase 2); cleats, plates (one of each "Dummy"), a bolt group and a
// weld on member 1; a cleat without a member; assembly "A" of member 1.
std::string QueryModel() {
    // The order of calls fixes the indices the tests use: bodies[0] and [1] are the members, [2]
    // and [3] cleats 10 and 11, [6] the bolt group, [7] the weld. Each 'A' record follows the head
    // of the member it belongs to.
    MrvFile f;
    f.Member(1, "M1");
    f.out.Tag('A');
    f.out.String("Phase");
    f.out.String("1");
    f.SquareGeometry();
    f.Member(2, "M2");
    f.out.Tag('A');
    f.out.String("Phase");
    f.out.String("2");
    f.SquareGeometry();
    // The sign of the reference carries meaning: -1 and 1 both name member 1, but -1 marks a shop
    // fitting and 1 a loose one. The assembly test below relies on this difference between cleats
    // 10 and 11.
    f.Cleat(10, -1, "CL1").SquareGeometry();
    f.Cleat(11, 1, "Dummy").SquareGeometry();
    f.Plate(12, -1, "P1").SquareGeometry();
    f.Plate(13, 1, "Dummy").SquareGeometry();
    f.BoltGroup(14, 1, 20, 40, 80).SquareGeometry();
    f.Weld(15, 1).SquareGeometry();
    // Reference 0 leaves the cleat without a member, so it has no Phase to be found by and joint
    // 16 appears in none of the expected lists.
    f.Cleat(16, 0, "CL2").SquareGeometry();
    f.Assembly("A", {1});
    // A curve record: its name, then the numbers of its segments up to -1, here just member 2.
    f.out.Tag('c');
    f.out.String("R");
    f.out.Int32(2);
    f.out.Int32(-1);
    return f.End().Bytes();
}

// Turns each body into one number, the member number or the joint, so that a result compares as a
// plain list, order included. The joints start at 10 and so cannot be mistaken for members 1 and
// 2. A body of another kind adds nothing.
std::vector<int> Joints(const std::vector<KelGLBody*>& bodies) {
    std::vector<int> out;
    for (const KelGLBody* b : bodies) {
        if (b->IsMember())
            out.push_back(static_cast<const KelGLMember*>(b)->Number());
        else if (b->IsCleat())
            out.push_back(static_cast<const KelGLCleat*>(b)->joint);
        else if (b->IsPlate())
            out.push_back(static_cast<const KelGLPlate*>(b)->joint);
        else if (b->IsBoltGroup())
            out.push_back(static_cast<const KelGLBoltGroup*>(b)->joint);
        else if (b->IsWeld())
            out.push_back(static_cast<const KelGLWeld*>(b)->joint);
    }
    return out;
}

} // namespace

// Fittings carry no attribute of their own in this model; they are found through the Phase of
// their member. Category 5 takes the "Dummy" cleat and plate, which are therefore absent from 1
// and 2, and category 6 takes member 1 with all its fittings.
TEST(Queries, SelectByAttributeByCategory) {
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(QueryModel(), "q.mrv"), 1);
    const std::vector<std::string> one{"1"};
    const struct {
        int category;
        std::vector<int> joints;
    } cases[] = {
        {0, {1}},
        {1, {10}},
        {2, {12}},
        {3, {14}},
        {4, {15}},
        {5, {11, 13}},
        {6, {1, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases) {
        std::vector<KelGLBody*> out;
        doc.SelectByAttribute(c.category, "Phase", one, out);
        EXPECT_EQ(Joints(out), c.joints) << "category " << c.category;
    }
    std::vector<KelGLBody*> out;
    doc.SelectByAttribute(0, "phase", one, out); // names compare exactly
    EXPECT_TRUE(out.empty());
    // The result follows the order of the bodies, not that of the values asked for.
    doc.SelectByAttribute(0, "Phase", {"2", "1"}, out);
    EXPECT_EQ(Joints(out), (std::vector<int>{1, 2}));
}

TEST(Queries, AssemblyAndCurveOfABody) {
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(QueryModel(), "q.mrv"), 1);
    KelGLAssembly* a = doc.assemblies[0];
    EXPECT_EQ(doc.AssemblyOfBody(doc.bodies[0]), a);       // member
    EXPECT_EQ(doc.AssemblyOfBody(doc.bodies[2]), a);       // shopped cleat
    EXPECT_EQ(doc.AssemblyOfBody(doc.bodies[3]), nullptr); // loose cleat
    EXPECT_EQ(doc.AssemblyOfBody(doc.bodies[6]), nullptr); // bolt group
    EXPECT_EQ(doc.AssemblyOfBody(doc.bodies[7]), a);       // weld
    KelGLCurve* curve = doc.curves[0];
    EXPECT_EQ(doc.CurveOfMember(doc.bodies[1]), curve);
    EXPECT_EQ(doc.CurveOfMember(doc.bodies[0]), nullptr);
    EXPECT_EQ(doc.AssemblyOfBody(curve), nullptr); // its segment, member 2, is in none
    // These curves are not part of the document. An empty one has no segment to ask and gives
    // null; one with member 1 as segment gives that member's assembly.
    KelGLCurve empty("E");
    EXPECT_EQ(doc.AssemblyOfBody(&empty), nullptr);
    KelGLCurve first("F");
    first.AddSegment(static_cast<KelGLMember*>(doc.bodies[0]));
    EXPECT_EQ(doc.AssemblyOfBody(&first), a);
}

TEST(Queries, ModelExtentsAndHighlights) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    KelVector lo, hi;
    ASSERT_TRUE(doc.GetModelExtents(lo, hi));
    EXPECT_EQ(lo, KelVector(-200, -200, -40));
    EXPECT_EQ(hi.x, 6200);

    for (KelGLBody* b : doc.bodies)
        b->SetDisplayMode(0);
    EXPECT_FALSE(doc.GetModelExtents(lo, hi));
    // Highlighting the assembly reaches its member: mode 0 becomes 3, so there is something
    // visible to measure again.
    doc.assemblies[0]->SetHighlight(true);
    EXPECT_TRUE(doc.GetModelExtents(lo, hi));
    EXPECT_EQ(doc.bodies[0]->GetDisplayMode(), 3);
    doc.ClearHighlights();
    for (KelGLBody* b : doc.bodies)
        EXPECT_FALSE(b->GetHighlight());
}
