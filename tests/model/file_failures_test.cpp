// Files the reader refuses: reported with the file and the byte offset, the document untouched.

#include <gtest/gtest.h>

#include "kelglmember.h"
#include "modeldoc.h"
#include "modelmessagecollector.h"
#include "mrvfixture.h"

namespace {

// One refused input: a label for the trace, the whole file, the byte offset the message must give,
// and a piece of its text.
struct Refusal {
    const char* what;
    std::string bytes;
    std::size_t offset;
    const char* reason;
};

// Header 14 bytes; a member record "B" "M" number and three texts of given lengths.
constexpr std::size_t kHeader = 14;

// Offsets are added up from the lengths of the records before the fault, so a change to what
// MrvFile writes for a member or a vertex has to be followed here.
std::vector<Refusal> Refusals() {
    std::vector<Refusal> r;
    {
        MrvFile f;
        f.Member(1, "A");
        f.out.Tag('V');
        f.out.Double(0);
        f.out.Double(0);
        f.out.Double(0);
        f.Straight(1, 2);
        // "B" "M" int32, "UB", "A", "S355", "V" + 24, "S" + first number.
        r.push_back({"vertex number beyond the vertices", f.End().Bytes(),
                     kHeader + 2 + 4 + 4 + 3 + 6 + 25 + 1 + 2, "vertex number 2"});
    }
    {
        MrvFile f;
        f.Member(1, "A");
        f.Straight(0, 0);
        // Vertices are numbered from 1. The first number is already wrong, so the offset is the
        // byte after the edge's tag, 34.
        r.push_back({"vertex number 0", f.End().Bytes(), kHeader + 2 + 4 + 4 + 3 + 6 + 1,
                     "vertex number 0"});
    }
    {
        MrvFile f;
        f.Member(1, "A").SquareGeometry();
        f.out.Tag('P');
        f.out.Float(0);
        f.out.Float(0);
        f.out.Float(1);
        f.Loop({1, -5});
        // Taken before End() adds its record. A negative number uses an edge in reverse, so -5 is
        // refused because the square has 4 edges, not for its sign.
        const std::size_t at = f.Bytes().size() - 4;
        r.push_back({"edge number beyond the edges", f.End().Bytes(), at, "edge number -5"});
    }
    r.push_back({"negative member number", MrvFile().Member(-3, "A").End().Bytes(), kHeader + 2,
                 "negative member number"});
    // The member record takes 19 bytes and the weld's tags and number 6, so the reference is at
    // 39. A cleat or plate may have a negative one; a weld may not.
    r.push_back({"negative weld member reference",
                 MrvFile().Member(1, "A").Weld(1, -1).End().Bytes(), kHeader + 19 + 2 + 4,
                 "negative member reference"});
    r.push_back({"negative bolt group member reference",
                 MrvFile().BoltGroup(1, -7, 20, 40, 80).End().Bytes(), kHeader + 2 + 4,
                 "negative member reference"});
    {
        MrvFile f;
        f.Member(1, "A");
        f.out.Tag('Q');
        r.push_back(
            {"unknown top-level tag", f.End().Bytes(), kHeader + 19, "unknown record tag \"Q\""});
    }
    {
        MrvFile f;
        f.out.Tag('B');
        f.out.Tag('Z');
        // The offset is that of the type tag, one byte after the "B".
        r.push_back({"unknown body type", f.End().Bytes(), kHeader + 1, "unknown body type \"Z\""});
    }
    // The length is given because the text holds zero bytes, which would otherwise end it early.
    r.push_back({"too short for a header", std::string("\x04\x00\x00\x00", 4), 0, "too short"});
    return r;
}

} // namespace

TEST(ModelFileFailures, RefusedFilesNameTheFileAndOffsetAndLeaveTheDocumentAlone) {
    for (const Refusal& c : Refusals()) {
        SCOPED_TRACE(c.what);
        KelModelDoc doc;
        ASSERT_EQ(doc.ReadModelData(MrvFile().Member(7, "KEEP").End().Bytes(), "good.mrv"), 1);
        // Created after the good file was read, so the one message counted is the refusal's.
        KelMessageCollector messages;
        EXPECT_EQ(doc.ReadModelData(c.bytes, "bad.mrv"), 0);
        ASSERT_EQ(messages.messages.size(), 1u);
        const std::string& m = messages.messages[0];
        EXPECT_NE(m.find("\"bad.mrv\""), std::string::npos) << m;
        EXPECT_NE(m.find(c.reason), std::string::npos) << m;
        // The full stop is part of the search, so that an offset of 6 cannot pass for 61.
        EXPECT_NE(m.find("at byte " + std::to_string(c.offset) + "."), std::string::npos) << m;
        ASSERT_EQ(doc.bodies.size(), 1u);
        EXPECT_EQ(static_cast<KelGLMember*>(doc.bodies[0])->Number(), 7);
    }
}

TEST(ModelFileFailures, LaterVersionIsRefusedWithItsMessage) {
    KelMessageCollector messages;
    KelModelDoc doc;
    EXPECT_EQ(doc.ReadModelData(MrvFile(5).Member(1, "A").End().Bytes(), "v5.mrv"), 0);
    // Comparing the whole list also shows that this refusal is reported once and, unlike the
    // others, without file name or offset.
    EXPECT_EQ(messages.messages,
              std::vector<std::string>{
                  "Error: file is for a later version of Modrover. Please update software"});
    EXPECT_TRUE(doc.bodies.empty());
    EXPECT_TRUE(doc.solids.empty());
}

TEST(ModelFileFailures, VersionsBelowOneReadAsOne) {
    MrvFile f(1);
    // Only the version, the first four bytes, is replaced, in little-endian order. The rest was
    // written in the version 1 layout, which is what the reader must then choose.
    f.out.Bytes().replace(0, 4, std::string("\xF6\xFF\xFF\xFF", 4)); // -10
    f.Member(1, "A").End();
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(f.Bytes(), "old.mrv"), 1);
    EXPECT_EQ(doc.version, 1);
    EXPECT_EQ(static_cast<KelGLMember*>(doc.bodies[0])->GetMark(), "A");
}

TEST(ModelFileFailures, OpenOfAMissingFileFailsAndLeavesAnEmptyDocument) {
    KelMessageCollector messages;
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(MrvFile().Member(1, "A").End().Bytes(), "t"), 1);
    // Unlike a refused read, which keeps the earlier contents, a failed Open clears the document:
    // the member read above is gone.
    EXPECT_FALSE(doc.Open("/nonexistent/folder/model.mrv"));
    EXPECT_TRUE(doc.bodies.empty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("/nonexistent/folder/model.mrv"), std::string::npos);
}

TEST(ModelFileFailures, HugeCountsEndWithTheData) {
    // A clash count of two billion, a grid line without a grid, and a curve without its -1.
    MrvFile f;
    // This grid line has no grid to belong to; it is read past and no grid is made for it.
    f.out.Tag('g');
    f.out.String("A");
    for (int k = 0; k < 6; ++k)
        f.out.Float(0);
    f.out.Tag('C');
    // One clash follows, so the count cannot be relied on to reserve memory; the reader takes
    // clashes until the data ends and keeps the one it found.
    f.out.Int32(2000000000);
    f.out.String("X");
    for (int k = 0; k < 3; ++k)
        f.out.Float(1);
    KelModelDoc doc;
    ASSERT_EQ(doc.ReadModelData(f.Bytes(), "t.mrv"), 1);
    EXPECT_EQ(doc.grid, nullptr);
    EXPECT_EQ(doc.clashes.size(), 1u);

    MrvFile c;
    c.Member(1, "A");
    c.out.Tag('c');
    c.out.String("R");
    c.out.Int32(1);
    c.out.Int32(1);
    KelModelDoc curve;
    ASSERT_EQ(curve.ReadModelData(c.Bytes(), "c.mrv"), 1);
    ASSERT_EQ(curve.curves.size(), 1u);
}
