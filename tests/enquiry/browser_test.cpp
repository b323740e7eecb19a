#include <gtest/gtest.h>

#include "kelbrowser.h"
#include "kelglassembly.h"
#include "kelglbody.h"
#include "kelglfittings.h"
#include "modeldoc.h"
#include "samplebuild.h"

namespace {

TEST(Browser, ListsAssembliesAndMarksNarrowedBySearch) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    const auto all = KelBrowseAssemblies(doc, "");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, "A1");
    EXPECT_EQ(all[0].children.size(), doc.assemblies[0]->Members().size());
    // An assembly's bodies are its members and the fittings that travel with them.
    EXPECT_EQ(all[0].bodies.size(),
              doc.assemblies[0]->Members().size() + doc.assemblies[0]->Fittings().size());
    EXPECT_EQ(KelBrowseAssemblies(doc, "a2").size(), 1u);
    // A member's mark finds its assemblies too.
    const auto byMark = KelBrowseAssemblies(doc, "b2");
    ASSERT_EQ(byMark.size(), 1u);
    EXPECT_EQ(byMark[0].text, "A2");

    const auto marks = KelBrowseMarks(doc, "");
    EXPECT_EQ(marks.front().text, "C1");
    EXPECT_EQ(marks.front().bodies.size(), 4u);
    for (const KelBrowserNode& n : marks)
        EXPECT_NE(n.text, "-");
    const auto bp = KelBrowseMarks(doc, "bp");
    ASSERT_EQ(bp.size(), 1u);
    EXPECT_EQ(bp[0].text, "BP1");
    EXPECT_TRUE(KelBrowseMarks(doc, "nothing like it").empty());
}

TEST(Browser, IsolateAndHighlightActOnDisplayFlags) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    doc.bodies[1]->SetDisplayMode(0);
    KelIsolate(doc, {1, 2});
    for (std::size_t i = 0; i < doc.bodies.size(); ++i)
        EXPECT_EQ(doc.bodies[i]->GetDisplayMode() != 0, i == 1 || i == 2) << i;
    // A hidden body isolated comes back with faces; a shown one keeps its mode.
    EXPECT_EQ(doc.bodies[1]->GetDisplayMode(), 2);
    KelHighlightOnly(doc, {0, 5});
    KelHighlightOnly(doc, {2});
    for (std::size_t i = 0; i < doc.bodies.size(); ++i)
        EXPECT_EQ(doc.bodies[i]->GetHighlight(), i == 2) << i;
}

} // namespace
