// Welds' solids are made from their records when first used: the load checks the records as
// before, and every query gives what a solid made at load would give.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "kelglfittings.h"
#include "kelglsolid.h"
#include "modeldoc.h"
#include "modelmessagecollector.h"
#include "modelpick.h"
#include "mrvbytes.h"
#include "mrvfixture.h"
#include "mrvgeometry.h"
#include "samplebuild.h"

namespace {

// A triangular prism whose records list a vertex no edge uses, an arc edge and edges in an order
// the writer does not keep, so that nothing depends on the records being as the writer puts them.
void PrismGeometry(MrvFile& f) {
    const double p[7][3] = {{0, 0, 0},   {6, 0, 0},   {0, 6, 0},   {0, 0, 150},
                            {6, 0, 150}, {0, 6, 150}, {99, 99, 99}};
    for (const auto& v : p) {
        f.out.Tag('V');
        for (double c : v)
            f.out.Double(c);
    }
    // Edges 1-3 the far triangle, 4-6 the near one, 7-9 the sides, 10 an arc.
    for (const auto& e : {std::pair{4, 5}, {5, 6}, {6, 4}, {1, 3}, {3, 2}, {2, 1}})
        f.Straight(e.first, e.second);
    for (int i = 1; i <= 3; ++i)
        f.Straight(i, i + 3);
    f.out.Tag('E');
    f.out.Double(3);
    f.out.Double(3);
    f.out.Double(75);
    f.out.Float(0);
    f.out.Float(0);
    f.out.Float(1);
    f.out.Float(2.5f);
    f.out.Int16(2);
    f.out.Int16(3);
    auto planar = [&](float x, float y, float z) {
        f.out.Tag('P');
        f.out.Float(x);
        f.out.Float(y);
        f.out.Float(z);
    };
    planar(0, 0, 1);
    f.Loop({1, 2, 3});
    planar(0, 0, -1);
    f.Loop({4, 5, 6});
    planar(0, -1, 0);
    f.Loop({-6, 8, -1, -7});
    f.out.Tag('C');
    f.out.Double(0);
    f.out.Double(0);
    f.out.Double(0);
    f.out.Float(0);
    f.out.Float(0);
    f.out.Float(1);
    f.out.Float(1);
    f.out.Float(2);
    f.Loop({-5, 9, -2, -8});
    planar(-1, 0, 0);
    f.Loop({-4, 7, -3, -9});
    f.Loop({10});
}

// A member's solid is made at load, a weld's later: the same records under each.
std::string MemberAndWeld() {
    MrvFile f;
    f.Member(1, "A");
    PrismGeometry(f);
    f.Weld(1, 1);
    PrismGeometry(f);
    return f.End().Bytes();
}

std::string Geometry(const KelGLSolid& s) {
    MrvByteWriter out;
    s.WriteGeometry(out);
    return out.Bytes();
}

} // namespace

TEST(LazyWeld, WeldSolidIsMadeOnFirstUseAsAMembersIsAtLoad) {
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(MemberAndWeld(), "t.mrv"), 1);
    ASSERT_EQ(doc.bodies.size(), 2u);
    const KelGLSolid& member = *doc.bodies[0]->Solid();
    const KelGLSolid& weld = *doc.bodies[1]->Solid();
    EXPECT_FALSE(member.HasPendingGeometry());
    ASSERT_TRUE(weld.HasPendingGeometry());

    // The box comes from the records without making the topology.
    KelVector lo, hi, mlo, mhi;
    weld.GetBox(lo, hi);
    EXPECT_TRUE(weld.HasPendingGeometry());
    member.GetBox(mlo, mhi);
    EXPECT_EQ(lo, mlo);
    EXPECT_EQ(hi, mhi);
    EXPECT_EQ(hi, KelVector(6, 6, 150)) << "the unused vertex is not in the box";

    EXPECT_EQ(weld.FaceCount(), 5);
    EXPECT_FALSE(weld.HasPendingGeometry());
    EXPECT_EQ(Geometry(weld), Geometry(member));
    EXPECT_EQ(weld.ForwardEdges().size(), member.ForwardEdges().size());
    ASSERT_NE(weld.ArenaIfAny(), nullptr);
    EXPECT_EQ(weld.ArenaIfAny()->BlockCount(), 1);
    weld.GetBox(lo, hi);
    EXPECT_EQ(lo, mlo);
    EXPECT_EQ(hi, mhi);
}

// Saving a weld not made yet writes what saving a made one writes, and the saved file reads back
// to the same bytes.
TEST(LazyWeld, UnmadeWeldsSaveAsMadeOnes) {
    const std::string bytes = MemberAndWeld();
    KelModelDoc lazy, made;
    ASSERT_EQ(lazy.ReadModelData(bytes, "t.mrv"), 1);
    ASSERT_EQ(made.ReadModelData(bytes, "t.mrv"), 1);
    made.bodies[1]->Solid()->Faces();
    ASSERT_TRUE(lazy.bodies[1]->Solid()->HasPendingGeometry());
    const std::string saved = lazy.ModelBytes();
    EXPECT_EQ(saved, made.ModelBytes());
    KelModelDoc back;
    ASSERT_EQ(back.ReadModelData(saved, "back.mrv"), 1);
    EXPECT_EQ(back.ModelBytes(), saved);

    // The sample with its welds, read and saved without touching them: unchanged.
    KelModelDoc sample;
    BuildSampleFrame(sample);
    const std::string sampleBytes = sample.ModelBytes();
    KelModelDoc read;
    ASSERT_EQ(read.ReadModelData(sampleBytes, "sample.mrv"), 1);
    int pending = 0;
    for (const KelGLBody* b : read.bodies)
        pending += b->IsWeld() && b->Solid()->HasPendingGeometry();
    EXPECT_GT(pending, 0);
    EXPECT_EQ(read.ModelBytes(), sampleBytes);
}

// A weld's faulty records refuse the file at open, with the message a member's records give.
TEST(LazyWeld, FaultyWeldRecordsRefuseTheFileAtOpen) {
    struct Case {
        const char* what;
        std::function<void(MrvFile&)> records;
        const char* reason;
    };
    const Case cases[] = {
        {"vertex number beyond the vertices",
         [](MrvFile& f) {
             f.out.Tag('V');
             f.out.Double(0);
             f.out.Double(0);
             f.out.Double(0);
             f.Straight(1, 2);
         },
         "vertex number 2 outside the body's 1 vertices"},
        {"vertex number 0 of an arc",
         [](MrvFile& f) {
             f.out.Tag('V');
             f.out.Double(0);
             f.out.Double(0);
             f.out.Double(0);
             f.out.Tag('E');
             for (int i = 0; i < 10; ++i)
                 f.out.Int32(0);
             f.out.Int16(1);
             f.out.Int16(0);
         },
         "vertex number 0 outside the body's 1 vertices"},
        {"edge number beyond the edges",
         [](MrvFile& f) {
             f.SquareGeometry();
             f.out.Tag('C');
             for (int i = 0; i < 11; ++i)
                 f.out.Int32(0);
             f.Loop({1, -5});
         },
         "edge number -5 outside the body's 4 edges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MrvFile asMember, asWeld;
        asMember.Member(1, "A");
        asWeld.Member(1, "A").Weld(1, 1);
        const std::size_t memberStart = asMember.Bytes().size();
        const std::size_t weldStart = asWeld.Bytes().size();
        c.records(asMember);
        c.records(asWeld);
        std::string expected[2];
        const std::string* bytes[2] = {&asMember.End().Bytes(), &asWeld.End().Bytes()};
        for (int i = 0; i < 2; ++i) {
            KelModelDoc doc;
            KelMessageCollector messages;
            EXPECT_EQ(doc.ReadModelData(*bytes[i], "bad.mrv"), 0);
            ASSERT_EQ(messages.messages.size(), 1u);
            expected[i] = messages.messages[0];
            EXPECT_NE(expected[i].find(c.reason), std::string::npos) << expected[i];
            EXPECT_TRUE(doc.bodies.empty());
        }
        // The same fault at the same place in the records.
        const auto at = [](const std::string& m) {
            return std::stoul(m.substr(m.rfind("at byte ") + 8));
        };
        EXPECT_EQ(at(expected[1]) - weldStart, at(expected[0]) - memberStart);
    }
}

// A file cut inside a weld's records keeps what they hold up to the cut, as a member does.
TEST(LazyWeld, FileCutInsideAWeldsRecordsKeepsTheirStart) {
    MrvFile member, weld;
    member.Member(1, "A");
    weld.Member(1, "A").Weld(1, 1);
    const std::size_t memberStart = member.Bytes().size();
    const std::size_t weldStart = weld.Bytes().size();
    PrismGeometry(member);
    PrismGeometry(weld);
    const std::size_t length = member.Bytes().size() - memberStart;
    KelMessageCollector messages;
    for (std::size_t n = 1; n < length; n += 3) {
        SCOPED_TRACE(n);
        KelModelDoc a, b;
        ASSERT_EQ(a.ReadModelData(std::string_view(member.Bytes()).substr(0, memberStart + n), "a"),
                  1);
        ASSERT_EQ(b.ReadModelData(std::string_view(weld.Bytes()).substr(0, weldStart + n), "b"), 1);
        const KelGLSolid& made = *a.bodies.back()->Solid();
        const KelGLSolid& later = *b.bodies.back()->Solid();
        KelVector lo, hi, mlo, mhi;
        later.GetBox(lo, hi);
        made.GetBox(mlo, mhi);
        EXPECT_EQ(lo, mlo);
        EXPECT_EQ(hi, mhi);
        EXPECT_EQ(later.FaceCount(), made.FaceCount());
        EXPECT_EQ(Geometry(later), Geometry(made));
    }
    EXPECT_TRUE(messages.messages.empty());
}

// The document keeps the records: neither the caller's bytes going nor a refused later read, which
// leaves the document as it was, loses them.
TEST(LazyWeld, RecordsOutliveTheBytesRead) {
    KelModelDoc doc;
    {
        std::string bytes = MemberAndWeld();
        ASSERT_EQ(doc.ReadModelData(bytes, "t.mrv"), 1);
        bytes.assign(bytes.size(), 'x');
    }
    KelMessageCollector messages;
    EXPECT_EQ(doc.ReadModelData("too short", "bad.mrv"), 0);
    ASSERT_TRUE(doc.bodies[1]->Solid()->HasPendingGeometry());
    EXPECT_EQ(Geometry(*doc.bodies[1]->Solid()), Geometry(*doc.bodies[0]->Solid()));

    // Records nothing keeps are made at once.
    MrvFile f;
    PrismGeometry(f);
    KelGLSolid solid;
    MrvDeferGeometry(solid, nullptr, std::string_view(f.Bytes()).substr(14));
    EXPECT_FALSE(solid.HasPendingGeometry());
    EXPECT_EQ(Geometry(solid), Geometry(*doc.bodies[0]->Solid()));
}

// Extents and picks of a model read from its file, welds not made, are those of the model built in
// memory; and stay so once every weld is made.
TEST(LazyWeld, ExtentsAndPicksAgreeBeforeAndAfterMaking) {
    KelModelDoc built;
    BuildLargeModel(built, 2000);
    KelModelDoc read;
    ASSERT_EQ(read.ReadModelData(built.ModelBytes(), "large.mrv"), 1);
    ASSERT_EQ(read.bodies.size(), built.bodies.size());
    KelVector lo, hi, rlo, rhi;
    ASSERT_TRUE(built.GetModelExtents(lo, hi));
    ASSERT_TRUE(read.GetModelExtents(rlo, rhi));
    EXPECT_EQ(rlo, lo);
    EXPECT_EQ(rhi, hi);
    for (std::size_t i = 0; i < read.bodies.size(); ++i) {
        ASSERT_EQ(read.bodies[i]->WorldCentre(), built.bodies[i]->WorldCentre()) << i;
        ASSERT_EQ(read.bodies[i]->BoundingRadius(), built.bodies[i]->BoundingRadius()) << i;
    }

    std::mt19937 rng(11);
    std::vector<std::pair<KelVector, KelVector>> rays;
    for (int i = 0; i < 60; ++i) {
        const KelVector target =
            built.bodies[static_cast<std::size_t>(rng() % built.bodies.size())]->WorldCentre();
        const KelVector start(target.x - 3000, target.y + 2000 + (i % 5) * 10, 9000);
        rays.emplace_back(start, (target - start).Normalised());
    }
    auto pickAll = [&](const KelModelDoc& doc) {
        std::vector<std::string> out;
        const KelModelPicker picker(doc);
        for (const auto& [start, dir] : rays)
            for (int type = 0; type <= 4; ++type) {
                KelPickResult r;
                if (!picker.Pick(start, dir, type, type == 0 ? 1.0 : 25.0, 1e200, r)) {
                    out.push_back("-");
                    continue;
                }
                out.push_back(
                    std::to_string(r.bodyIndex) + " " + std::to_string(r.point.x) + " " +
                    std::to_string(r.point.y) + " " + std::to_string(r.point.z) + " " +
                    (r.element ? std::to_string(static_cast<int>(r.element->Kind())) : "none"));
            }
        return out;
    };
    const std::vector<std::string> expected = pickAll(built);
    EXPECT_EQ(pickAll(read), expected);
    int welds = 0, made = 0;
    for (const KelGLBody* b : read.bodies)
        if (b->IsWeld()) {
            ++welds;
            made += !b->Solid()->HasPendingGeometry();
        }
    EXPECT_GT(made, 0) << "the picks made the welds they reached";
    EXPECT_LT(made, welds) << "and no others";

    for (const KelGLBody* b : read.bodies)
        b->Solid()->Faces();
    ASSERT_TRUE(read.GetModelExtents(rlo, rhi));
    EXPECT_EQ(rlo, lo);
    EXPECT_EQ(rhi, hi);
    EXPECT_EQ(pickAll(read), expected);
    EXPECT_EQ(read.ModelBytes(), built.ModelBytes());
}
