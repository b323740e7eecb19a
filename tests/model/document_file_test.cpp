// Reading and writing whole model files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kelattriblist.h"
#include "kelglassembly.h"
#include "kelglclash.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelglsolid.h"
#include "kelviewparams.h"
#include "modeldoc.h"
#include "modelmessagecollector.h"
#include "mrvfixture.h"
#include "samplebuild.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {

// Builds the sample frame afresh and returns its bytes in the layout of the given version, so that
// no test depends on a model file on disk.
std::string SampleBytes(int version = 4) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    return doc.ModelBytes(version);
}

// The cast is not checked, so the index must be that of a member; the tests here use 0 to 3, the
// sample's columns.
KelGLMember* MemberAt(const KelModelDoc& doc, std::size_t i) {
    return static_cast<KelGLMember*>(doc.bodies.at(i));
}

} // namespace

TEST(ModelFile, SampleSurvivesReadAndWriteUnchanged) {
    const std::string bytes = SampleBytes();
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(bytes, "sample.mrv"), 1);
    // Equal bytes show that nothing the writer stores was lost or reordered. They cannot show a
    // field that both sides leave out, which is why single values are checked below.
    EXPECT_EQ(doc.ModelBytes(), bytes);

    // ReadModelData is called directly here, so the index needs a call of its own before
    // firstFittingIndex is checked; Open gives the same 12 without one.
    doc.BuildAttributeIndex();
    EXPECT_EQ(doc.firstFittingIndex, 12);
    EXPECT_EQ(doc.curves.size(), 1u);
    EXPECT_EQ(doc.curves[0]->Segments().size(), 3u);
    EXPECT_EQ(doc.clashes.size(), 2u);
    ASSERT_NE(doc.grid, nullptr);
    EXPECT_EQ(doc.grid->LineCount(), 4u);
    ASSERT_EQ(doc.viewRecords.size(), 2u);
    EXPECT_TRUE(doc.viewRecords[1]->graded);
    EXPECT_EQ(doc.viewRecords[1]->right, 610);
    EXPECT_EQ(doc.viewRecords[1]->top, 20);
    EXPECT_EQ(doc.shaftPrefix, "S_");
    EXPECT_EQ(doc.groundElevation, -150.0);
}

// The reader sizes each solid's arena from a look-ahead over its records: straight and arc edges,
// planar and cone faces, holes and all fit in the first block.
TEST(ModelFile, EachSolidsTopologyFitsOneArenaBlock) {
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(SampleBytes(), "sample.mrv"), 1);
    int withGeometry = 0;
    for (const KelGLSolid* s : doc.solids) {
        // Solids without faces have no topology to place in an arena and are passed over. For a
        // weld, FaceCount() also makes the solid from its pending records, so its arena exists by
        // the time it is checked.
        if (s->FaceCount() == 0)
            continue;
        ++withGeometry;
        ASSERT_NE(s->ArenaIfAny(), nullptr);
        EXPECT_EQ(s->ArenaIfAny()->BlockCount(), 1) << s->FaceCount() << " faces";
    }
    // Without this the test would also pass if every solid had been skipped above.
    EXPECT_GT(withGeometry, 5);
}

TEST(ModelFile, SharedMarkGeometryIsStoredWithTheFirstBodyOnly) {
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(SampleBytes(), "sample.mrv"), 1);
    // The four columns share one mark; its solid got the faces of one I-section (two ends and
    // twelve sides), not four copies.
    KelGLSolid* column = MemberAt(doc, 0)->Solid();
    // Sharing means the same object, so pointers are compared and not contents: a change to this
    // solid shows in all four columns.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(MemberAt(doc, i)->Solid(), column);
    EXPECT_EQ(column->FaceCount(), 14);
    EXPECT_EQ(doc.solids.size(), 13u);

    // A second save writes the same: geometry once.
    KelModelDoc again;
    ASSERT_EQ(again.ReadModelData(doc.ModelBytes(), "again.mrv"), 1);
    // Column 0 comes first among the bodies sharing this solid, so the faces must come back from
    // its records alone.
    EXPECT_EQ(MemberAt(again, 0)->Solid()->FaceCount(), 14);
}

TEST(ModelFile, DummyAndDashMarksAreNeverShared) {
    const std::string bytes = MrvFile()
                                  .Member(1, "Dummy")
                                  .SquareGeometry()
                                  .Member(2, "Dummy")
                                  .SquareGeometry()
                                  .Member(3, "-")
                                  .Member(4, "-")
                                  .Member(5, "B1")
                                  .SquareGeometry()
                                  .Member(6, "B1")
                                  .Plate(10, 5, "B1")
                                  .SquareGeometry()
                                  .End()
                                  .Bytes();
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(bytes, "t.mrv"), 1);
    ASSERT_EQ(doc.bodies.size(), 7u);
    // Both Dummy members carry the same mark and the same square, so only the mark itself can keep
    // them apart; the dash members have no geometry at all and are still separate.
    EXPECT_NE(doc.bodies[0]->Solid(), doc.bodies[1]->Solid());
    EXPECT_NE(doc.bodies[2]->Solid(), doc.bodies[3]->Solid());
    EXPECT_EQ(doc.bodies[4]->Solid(), doc.bodies[5]->Solid());
    // A plate does not share with a member of the same mark.
    EXPECT_NE(doc.bodies[6]->Solid(), doc.bodies[4]->Solid());
    // Two solids for the Dummy members, two for the dash members, one for both B1 members and one
    // for the plate make 6 for 7 bodies.
    EXPECT_EQ(doc.solids.size(), 6u);
    // The second Dummy holds just the one face of its own records; nothing was added to it from
    // the first.
    EXPECT_EQ(doc.bodies[1]->Solid()->FaceCount(), 1);
}

TEST(ModelFile, BoltsDifferingOnlyInLengthShareOneBolt) {
    // The sizes are chosen around the tolerance of 0.01. Group 2 is 0.005 off the first in both
    // sizes and joins it; group 3 is 0.015 off in one size and starts a new bolt; group 4 has the
    // first's sizes but another grade and stays apart.
    const std::string bytes = MrvFile()
                                  .BoltGroup(1, 0, 20, 40, 80)
                                  .BoltGroup(2, 0, 20.005, 40.005, 95)
                                  .BoltGroup(3, 0, 20, 40.015, 80)
                                  .BoltGroup(4, 0, 20, 40, 80, "10.9")
                                  // Within 0.01 of the first and the third: the first is taken.
                                  .BoltGroup(5, 0, 20, 40.0075, 80)
                                  .BoltGroup(6, 0, 20, 40.0125, 80)
                                  .BoltGroup(7, 0, 20, 1e20, 80)
                                  .BoltGroup(8, 0, 20, 1e20, 80)
                                  .End()
                                  .Bytes();
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(bytes, "t.mrv"), 1);
    ASSERT_EQ(doc.bodies.size(), 8u);
    EXPECT_EQ(doc.bodies[1]->Solid(), doc.bodies[0]->Solid());
    // The shared bolt keeps the length of the group that made it, 80, although group 2 was read
    // with 95.
    EXPECT_EQ(static_cast<KelGLBolt*>(doc.bodies[1]->Solid())->length, 80.0f);
    EXPECT_NE(doc.bodies[2]->Solid(), doc.bodies[0]->Solid());
    EXPECT_NE(doc.bodies[3]->Solid(), doc.bodies[0]->Solid());
    // 40.0075 is 0.0075 from both 40 and 40.015, so the order of reading decides.
    EXPECT_EQ(doc.bodies[4]->Solid(), doc.bodies[0]->Solid());
    // 40.0125 is 0.0125 from the first bolt and 0.0025 from the third. It is also within 0.01 of
    // group 2's 40.005, but that group left no bolt of its own, so the shared bolt is still
    // matched by the 40 it was made with.
    EXPECT_EQ(doc.bodies[5]->Solid(), doc.bodies[2]->Solid());
    // 1e20 is beyond the range of a 64-bit integer, so a search that turned sizes into
    // whole-number keys would have to allow for it; equal sizes must still be found.
    EXPECT_EQ(doc.bodies[7]->Solid(), doc.bodies[6]->Solid());
    // The bolts are those of groups 1, 2 and 5, of groups 3 and 6, of group 4, and of groups 7 and
    // 8.
    EXPECT_EQ(doc.solids.size(), 4u);
}

TEST(ModelFile, ShoppedFittingsJoinTheirMembersAssemblies) {
    const std::string bytes = MrvFile()
                                  .Member(12, "C1")
                                  .Member(13, "C2")
                                  .Cleat(1, -12, "CL1")
                                  .Cleat(2, 12, "CL2")
                                  .Plate(3, -13, "P1")
                                  .Weld(4, 12)
                                  .BoltGroup(5, 12, 20, 40, 80)
                                  .Plate(6, -99, "P2")
                                  .Assembly("A", {12})
                                  .Assembly("B", {12, 13, 0, 99999})
                                  .End()
                                  .Bytes();
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(bytes, "t.mrv"), 1);
    // Bodies keep the order of the file: members 12 and 13 are at 0 and 1, the cleats at 2 and 3,
    // plate P1 at 4, the weld at 5, the bolt group at 6 and plate P2 at 7.
    auto* shopped = static_cast<KelGLCleat*>(doc.bodies[2]);
    auto* loose = static_cast<KelGLCleat*>(doc.bodies[3]);
    EXPECT_TRUE(shopped->shop);
    EXPECT_EQ(shopped->member, doc.bodies[0]);
    EXPECT_FALSE(loose->shop);
    EXPECT_EQ(loose->member, doc.bodies[0]);
    // No member has number 99. The reference is left null and the file is still read, and the
    // plate joins neither assembly.
    EXPECT_EQ(static_cast<KelGLPlate*>(doc.bodies[7])->member, nullptr);

    ASSERT_EQ(doc.assemblies.size(), 2u);
    const KelGLAssembly& a = *doc.assemblies[0];
    const KelGLAssembly& b = *doc.assemblies[1];
    EXPECT_EQ(a.Members().size(), 1u);
    EXPECT_EQ(b.Members().size(), 2u); // 0 and 99999 are skipped
    // The cleat read with -12 joins, and so does the weld, whose reference is positive. The cleat
    // and the bolt group read with plain 12 stay out.
    EXPECT_EQ(a.Fittings(), (std::vector<KelGLBody*>{doc.bodies[2], doc.bodies[5]}));
    // Member 13 adds plate P1. The fittings come out in file order, not grouped by member, so the
    // plate at 4 stands between the two of member 12.
    EXPECT_EQ(b.Fittings(), (std::vector<KelGLBody*>{doc.bodies[2], doc.bodies[4], doc.bodies[5]}));

    // The shop flag goes back as a negative reference.
    KelModelDoc again;
    ASSERT_EQ(again.ReadModelData(doc.ModelBytes(), "again.mrv"), 1);
    EXPECT_TRUE(static_cast<KelGLCleat*>(again.bodies[2])->shop);
    EXPECT_FALSE(static_cast<KelGLCleat*>(again.bodies[3])->shop);
    EXPECT_EQ(again.assemblies[1]->Fittings().size(), 3u);
}

// Members are found by number however large the number; a later member with a number already
// read takes its place; an assembly listing a member twice takes each fitting once.
TEST(ModelFile, MemberNumbersSmallAndLargeAndRepeated) {
    for (const int number : {7, 5000000}) {
        const std::string bytes = MrvFile()
                                      .Member(number, "C1")
                                      .Member(number, "C2")
                                      .Weld(1, number)
                                      .Plate(2, -number, "P1")
                                      .Assembly("A", {number, number})
                                      .End()
                                      .Bytes();
        KelModelDoc doc;
        ASSERT_EQ(doc.ReadModelData(bytes, "t.mrv"), 1) << number;
        auto* weld = static_cast<KelGLWeld*>(doc.bodies[2]);
        // Both members have this number, and the weld must get the second one, at index 1.
        EXPECT_EQ(weld->member, doc.bodies[1]) << number;
        ASSERT_EQ(doc.assemblies.size(), 1u);
        // The repeated entry stays in the member list, hence 2; only the fittings are reduced to
        // one of each.
        EXPECT_EQ(doc.assemblies[0]->Members().size(), 2u);
        EXPECT_EQ(doc.assemblies[0]->Fittings(),
                  (std::vector<KelGLBody*>{doc.bodies[2], doc.bodies[3]}))
            << number;
    }
}

TEST(ModelFile, VersionOneIsReadInItsOwnLayoutAndUpgradedOnSave) {
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(SampleBytes(1), "old.mrv"), 1);
    // The version read stays on the document, but it does not steer saving: ModelBytes() without
    // an argument writes version 4.
    EXPECT_EQ(doc.version, 1);
    EXPECT_EQ(MemberAt(doc, 0)->GetMark(), "C1");
    EXPECT_EQ(MemberAt(doc, 0)->GetGrade(), "");
    // The sample has the prefix "S_", yet it comes back empty from the version 1 layout instead of
    // failing the read.
    EXPECT_EQ(doc.shaftPrefix, "");
    ASSERT_EQ(doc.viewRecords.size(), 2u);
    const KelViewParams& v = *doc.viewRecords[0];
    EXPECT_EQ(v.clashColour, 0x0000FFu);
    EXPECT_EQ(v.backgroundColour, 0xB41E14u);
    EXPECT_EQ(v.edgeColour, 0x808080u);
    EXPECT_FALSE(v.graded);
    EXPECT_FALSE(v.groundShown);
    EXPECT_EQ(v.groundColour, 0x00C800u);
    EXPECT_EQ(v.eye.z, 12000.0);

    const std::string saved = doc.ModelBytes();
    KelModelDoc upgraded;
    ASSERT_EQ(upgraded.ReadModelData(saved, "new.mrv"), 1);
    EXPECT_EQ(upgraded.version, 4);
    EXPECT_EQ(upgraded.viewRecords[0]->groundColour, 0x00C800u);
    EXPECT_EQ(upgraded.bodies.size(), doc.bodies.size());
    // Once upgraded, a file is stable: reading and saving it again changes no byte.
    EXPECT_EQ(upgraded.ModelBytes(), saved);
}

TEST(ModelFile, OldViewColoursAreTruncatedToBytes) {
    // Version 2 stores float colours, clash colour included.
    MrvFile f(2);
    f.out.Tag('v');
    // This first colour is the background. The parts are scaled by 255 and cut, not rounded: 0.5
    // gives 127.5 and so 127, and 1.0 gives 255. The first part goes into the lowest byte.
    for (float c : {0.5f, 1.0f, 0.0f})
        f.out.Float(c);
    f.out.Flag(true);
    for (int k = 0; k < 3; ++k)
        for (float c : {0.999f, 0.0f, 2.0f})
            f.out.Float(c);
    // The first four values are the view's edges as 16-bit integers, in the order left, right,
    // top, bottom with 0 to 3 as their values; the other thirteen are floats.
    for (int k = 0; k < 4 + 9 + 4; ++k)
        k < 4 ? f.out.Int16(static_cast<std::int16_t>(k)) : f.out.Float(k);
    f.End();
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(f.Bytes(), "v2.mrv"), 1);
    ASSERT_EQ(doc.viewRecords.size(), 1u);
    const KelViewParams& v = *doc.viewRecords[0];
    EXPECT_EQ(v.backgroundColour, 127u | (255u << 8));
    EXPECT_TRUE(v.axisShown);
    // 0.999 * 255 = 254.7 is cut to 254. The part of 2.0 would be 510, whose low byte is 254, so
    // 255 shows that it is limited and does not wrap round.
    EXPECT_EQ(v.clashColour, 254u | (255u << 16));
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, 1);
    EXPECT_EQ(v.top, 2);
    EXPECT_EQ(v.bottom, 3);
}

TEST(ModelFile, DataEndingEarlyKeepsWhatWasRead) {
    // Right after a body record, without "F".
    const std::string noEnd = MrvFile()
                                  .Member(1, "A")
                                  .SquareGeometry()
                                  .Member(2, "B")
                                  .Cleat(3, -1, "C")
                                  .Assembly("X", {1})
                                  .Bytes();
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(noEnd, "t.mrv"), 1);
    EXPECT_EQ(doc.bodies.size(), 3u);
    ASSERT_EQ(doc.assemblies.size(), 1u);
    // References are resolved and fittings handed to assemblies even when the data stops before
    // "F".
    EXPECT_EQ(doc.assemblies[0]->Fittings().size(), 1u);

    // Every shorter cut of the sample reads without complaint, with a prefix of its bodies.
    const std::string sample = SampleBytes();
    KelMessageCollector messages;
    std::size_t lastCount = 0;
    // The header takes 14 bytes and anything shorter is refused, so the cuts start there. Steps of
    // 7 let the cut fall at differing places inside the records.
    for (std::size_t n = 14; n < sample.size(); n += 7) {
        KelModelDoc cut;
        ASSERT_EQ(cut.ReadModelData(std::string_view(sample).substr(0, n), "cut.mrv"), 1) << n;
        // A longer cut may never give fewer bodies than a shorter one; a drop would mean that a
        // body already read was thrown away when the data ended.
        EXPECT_GE(cut.bodies.size(), lastCount);
        lastCount = cut.bodies.size();
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST(ModelFile, ClashesWithoutGridOrViewsAreNotTakenForFaces) {
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(MrvFile().Member(1, "A").SquareGeometry().End().Bytes(), "t"), 1);
    // The tag "C" opens both a cone face within a body's geometry and the clash list. With no grid
    // or view to write, the list could follow the geometry closely enough to be read as another
    // face, so both the clash and the count of one face are checked.
    doc.clashes.push_back(new KelGLClash("X", {1, 2, 3}));
    KelModelDoc back;
    ASSERT_EQ(back.ReadModelData(doc.ModelBytes(), "back.mrv"), 1);
    ASSERT_EQ(back.clashes.size(), 1u);
    EXPECT_EQ(back.clashes[0]->position, KelVector(1, 2, 3));
    EXPECT_EQ(back.bodies[0]->Solid()->FaceCount(), 1);
}

TEST(ModelFile, ModelWithoutClashesOrGridWritesNeitherRecord) {
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(MrvFile().Member(1, "A").End().Bytes(), "t"), 1);
    const std::string bytes = doc.ModelBytes();
    // Member record, then "O", "D", then "d", "P", "F": no "C" and no "G" records.
    MrvByteReader r(bytes);
    // The header's 14 bytes and the member's tags, number and three texts make 33; the other tags
    // and their 12-byte values make 53. If any of these records changes length, the next tag read
    // is no longer "d" and this sum has to follow.
    r.Skip(14 + 2 + 4 + 2 + 2 + 2 + 1 + 2 + 4 + 1 + 12 + 1 + 12 + 1 + 12 + 1 + 1 + 12);
    EXPECT_EQ(r.Tag(), 'd');
    r.String();
    r.String();
    EXPECT_EQ(r.Tag(), 'P');
    r.Double();
    EXPECT_EQ(r.Tag(), 'F');
    EXPECT_TRUE(r.AtEnd());
}

TEST(ModelFile, SavingReplacesTheFileThroughATemporaryFile) {
    TTempFolder tmp;
    const std::string target = (tmp.path / "model.mrv").string();
    {
        std::ofstream old(target, std::ios::binary);
        old << "old contents";
    }
    // A new file put in the old one's place would bring permissions of its own, so the writer has
    // to carry these over.
    const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, perms);
    KelModelDoc doc;
    BuildSampleFrame(doc);
    ASSERT_EQ(doc.WriteModelFile(target), 1);
    // The second save replaces a file that the writer itself put there, so the permissions must
    // last through both.
    ASSERT_EQ(doc.WriteModelFile(target), 1);
    EXPECT_EQ(fs::status(target).permissions(), perms);
    std::ifstream in(target, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, doc.ModelBytes());
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);

    // A folder that does not exist: reported, nothing written.
    KelMessageCollector messages;
    const std::string bad = (tmp.path / "none" / "model.mrv").string();
    EXPECT_EQ(doc.WriteModelFile(bad), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find(bad), std::string::npos);
}

TEST(ModelFile, OpenRunsTheLoadingSequence) {
    TTempFolder tmp;
    const std::string file = (tmp.path / "sample.mrv").string();
    {
        // The document that writes the file is gone before the file is opened, so what is checked
        // below comes from the file.
        KelModelDoc doc;
        BuildSampleFrame(doc);
        ASSERT_EQ(doc.WriteModelFile(file), 1);
    }
    KelModelDoc doc;
    ASSERT_TRUE(doc.Open(file));
    EXPECT_EQ(doc.path, file);
    EXPECT_EQ(doc.firstFittingIndex, 12);
    ASSERT_EQ(doc.attribLists.size(), 2u);
    EXPECT_EQ(doc.attribLists[0]->Name(), "Phase");
    EXPECT_EQ(doc.attribLists[1]->Values(),
              (std::vector<std::string>{"Columns", "Roof", "Bracing"}));
    // Display lists are numbered from 1 for a freshly loaded document.
    EXPECT_EQ(doc.solids[0]->EdgeList(), 1);
    // Each solid takes two numbers, one for edges and one for faces. With n solids the last face
    // list is therefore 2 * n, for example 26 for 13 solids.
    EXPECT_EQ(doc.solids.back()->FaceList(), static_cast<int>(2 * doc.solids.size()));
}

TEST(ModelFile, BodiesWithTheWrongKindOfSolidAreLeftOut) {
    // A member whose solid is no mark writes nothing; the weld sharing that solid still carries
    // the geometry.
    KelModelDoc doc;
    auto* plain = new KelGLSolid;
    ExtrudeProfile(*plain, RectangleProfile(0, 0, 10, 10), {}, 5);
    doc.solids.push_back(plain);
    auto* member = new KelGLMember(1);
    // The member stands before the weld and shares its solid, so it is the body that would
    // normally store the geometry. If the writer counted the solid as stored when it left the
    // member out, the weld would come back without faces.
    member->SetSolid(plain);
    doc.bodies.push_back(member);
    auto* weld = new KelGLWeld;
    weld->SetSolid(plain);
    doc.bodies.push_back(weld);
    KelModelDoc back;
    ASSERT_EQ(back.ReadModelData(doc.ModelBytes(), "back.mrv"), 1);
    ASSERT_EQ(back.bodies.size(), 1u);
    EXPECT_TRUE(back.bodies[0]->IsWeld());
    // Four sides and two ends of the extruded rectangle.
    EXPECT_EQ(back.bodies[0]->Solid()->FaceCount(), 6);
}
