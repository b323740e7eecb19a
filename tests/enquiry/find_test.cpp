#include <gtest/gtest.h>

#include <algorithm>

#include "kelfind.h"
#include "kelglassembly.h"
#include "kelglbody.h"
#include "kelglmember.h"
#include "kelstrings.h"
#include "modeldoc.h"
#include "samplebuild.h"

namespace {

int Highlighted(const KelModelDoc& doc) {
    return static_cast<int>(std::count_if(doc.bodies.begin(), doc.bodies.end(),
                                          [](const KelGLBody* b) { return b->GetHighlight(); }));
}

TEST(Find, ChoicesLeaveOutUnmarkedAndDummy) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    const std::vector<std::string> marks = KelMarkChoices(doc);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), "-"), 0);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), "Dummy"), 0);
    EXPECT_EQ(marks.front(), "C1");
    // The curved member's name follows the solids' marks, although a solid carries it too.
    EXPECT_EQ(marks.back(), "R1");
    EXPECT_EQ(std::count(marks.begin(), marks.end(), "R1"), 2);
    const std::vector<std::string> assemblies = KelAssemblyChoices(doc);
    EXPECT_EQ(assemblies, (std::vector<std::string>{"A1", "A2"}));
}

TEST(Find, MarkFindsBodiesThenCurvedMembersAndHighlightsThem) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    KelFinder finder(KelFinder::Target::Mark);
    EXPECT_TRUE(finder.fit);
    finder.Bind(&doc);
    EXPECT_EQ(finder.Find("R1"), 4);
    EXPECT_EQ(finder.Found().back().kind, KelFoundItem::Kind::Curve);
    EXPECT_EQ(Highlighted(doc), 3);
    EXPECT_EQ(finder.Label(), "Displaying 1 of 4");

    // Case matters; earlier highlights stay.
    EXPECT_EQ(finder.Find("c1"), 0);
    EXPECT_EQ(finder.Label(), "");
    EXPECT_EQ(finder.Current(), nullptr);
    EXPECT_EQ(finder.Find("C1"), 4);
    EXPECT_EQ(Highlighted(doc), 7);
    for (const KelFoundItem& item : finder.Found())
        EXPECT_EQ(KelFoundItemName(doc, item), "C1");

    // "<< Previous" from the first goes to the last, "Next >>" from the last to the first.
    finder.Previous();
    EXPECT_EQ(finder.Label(), "Displaying 4 of 4");
    finder.Next();
    EXPECT_EQ(finder.Position(), 1);
    finder.Next();
    EXPECT_EQ(finder.Position(), 2);
}

TEST(Find, StateOutlivesTheDialogButNotTheModel) {
    KelModelDoc doc, other;
    BuildSampleFrame(doc);
    BuildSampleFrame(other);
    KelFinder finder(KelFinder::Target::Assembly);
    EXPECT_FALSE(finder.fit);
    finder.Bind(&doc);
    EXPECT_EQ(finder.Find("A2"), 1);
    finder.fit = true;
    // Opening again from a view of the same model keeps everything.
    finder.Bind(&doc);
    EXPECT_EQ(finder.Position(), 1);
    ASSERT_NE(finder.Current(), nullptr);
    EXPECT_EQ(finder.Current()->kind, KelFoundItem::Kind::Assembly);
    // Another model's view keeps the text and the check box only.
    finder.Bind(&other);
    EXPECT_EQ(finder.Current(), nullptr);
    EXPECT_EQ(finder.text, "A2");
    EXPECT_TRUE(finder.fit);
    // Finding an assembly highlights all its items.
    EXPECT_EQ(finder.Find("A1"), 1);
    const KelGLAssembly* a1 = other.assemblies[0];
    for (const KelGLMember* m : a1->Members())
        EXPECT_TRUE(m->GetHighlight());
    KelVector lo, hi;
    ASSERT_TRUE(KelFoundItemBox(other, *finder.Current(), lo, hi));
}

TEST(Find, ViewOfABoxFitsItsSpreadAlongRightAndUp) {
    const KelVector right(1, 0, 0), up(0, 1, 0);
    const struct {
        KelVector size;
        int w, h;
        double half;
    } cases[] = {
        {{200, 100, 7}, 400, 200, 50},  // wide window, box as wide: half the width / aspect
        {{20, 200, 7}, 400, 200, 100},  // wide window, tall box: half its height
        {{200, 20, 7}, 200, 400, 100},  // tall window, wide box: half its width
        {{200, 600, 7}, 200, 400, 150}, // tall window, taller box: its half height / aspect
    };
    for (const auto& c : cases) {
        const KelVector lo(10, 20, 30);
        const KelBoxView v = KelViewOfBox(lo, lo + c.size, right, up, c.w, c.h);
        EXPECT_EQ(v.target, lo + 0.5 * c.size);
        EXPECT_DOUBLE_EQ(v.halfExtent, c.half) << c.size.x << "x" << c.size.y;
    }
}

} // namespace

namespace {
// Marks typed on the command line are UTF-8; the model's are Windows-1252.
TEST(Find, TypedTextMeetsTheModelsCodePage) {
    const std::string ansi = "B\xE9"
                             "1\x80";
    EXPECT_EQ(KelUtf8ToAnsi(KelAnsiToUtf8(ansi)), ansi);
    EXPECT_EQ(KelUtf8ToAnsi("\xE2\x82\xAC"), "\x80");
    EXPECT_EQ(KelUtf8ToAnsi("\xE4\xB8\xAD x \xFF"), "? x ?");
}
} // namespace
