// The register's sort order, page loading and drawing status codes.
#include "alphanumeric.h"
#include "drawlist.h"
#include "registertestutil.h"

#include <algorithm>

using namespace regtest;

namespace {

// Works on its own copy. The stable sort keeps texts that compare as equal in their input order.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        return AlphaNumericCompare(a, b) < 0;
    });
    return texts;
}

// Runs of digits compare by value and other characters by their codes, so B2 comes before B10 and
// "B2-1" before "B2a". The long P numbers exceed 64 bits, so the comparison cannot rest on a plain
// integer conversion. In the last case 01 equals 1, and the number after Y decides: 3, 4, 20.
TEST(AlphaNumeric, SortTable) {
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases{
        {{"B10", "B2", "A1", "10"}, {"10", "A1", "B2", "B10"}},
        {{"B2a", "B2", "B2-1"}, {"B2", "B2-1", "B2a"}},
        {{"b1", "B1", "a1"}, {"B1", "a1", "b1"}}, // case-sensitive character order
        {{"A", "", "1"}, {"", "1", "A"}},
        {{"P100000000000000000000000001", "P99999999999999999999", "P3"},
         {"P3", "P99999999999999999999", "P100000000000000000000000001"}},
        {{"X1Y20", "X1Y3", "X01Y4"}, {"X1Y3", "X01Y4", "X1Y20"}},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Sorted(input), expected);
    EXPECT_EQ(AlphaNumericCompare("B007", "B7"), 0); // equal values continue
}

// The captions are "B2" and "B10", and the vectors hold the further columns. The column is passed
// by reference because the comparison may change it.
TEST(AlphaNumeric, ListCompareColumns) {
    const std::vector<std::string> a{"Read", "B10"};
    const std::vector<std::string> b{"Approved", "B9"};
    int column = -1;
    // Column -1 compares the captions, where 2 is less than 10.
    EXPECT_LT(ListCompare("B2", a, "B10", b, column), 0);
    column = 0; // Status: plain character order
    EXPECT_GT(ListCompare("B2", a, "B10", b, column), 0);
    // B10 comes after B9 by value, although plain character order would put it first.
    column = 1; // other columns: alphanumeric
    EXPECT_GT(ListCompare("B2", a, "B10", b, column), 0);
    // The vectors have columns 0 and 1, so 5 is out of range. The call also sets column back to
    // -1, which the last check confirms.
    column = 5; // beyond the columns: back to the captions
    EXPECT_LT(ListCompare("B2", a, "B10", b, column), 0);
    EXPECT_EQ(column, -1);
}

// The first argument is the number of rows and the second the row. Rows 0 and 1 must stay, and row
// 4 of 4 lies past the end.
TEST(StatusCodesEditor, DeleteAndUniqueRules) {
    EXPECT_FALSE(CanDeleteStatusRow(4, 0));
    EXPECT_FALSE(CanDeleteStatusRow(4, 1));
    EXPECT_TRUE(CanDeleteStatusRow(4, 2));
    EXPECT_TRUE(CanDeleteStatusRow(3, 2));
    EXPECT_FALSE(CanDeleteStatusRow(2, 1));
    EXPECT_FALSE(CanDeleteStatusRow(4, 4));
    const std::vector<std::string> codes = TStatusCodes().codes;
    // Case is ignored and a beginning is enough for a conflict. The last argument is the row being
    // edited, which is left out of the search; 4 is one past the default codes, as for a new row.
    // The result is the conflicting row or -1.
    EXPECT_EQ(ConflictingStatusRow(codes, "app", 4), 2);       // "Approved" begins with it
    EXPECT_EQ(ConflictingStatusRow(codes, "Approved", 2), -1); // its own row
    EXPECT_EQ(ConflictingStatusRow(codes, "Checked", 4), -1);
    EXPECT_EQ(ConflictingStatusRow(codes, "read", 0), 1);
}

class PageTest : public RegisterTest {
protected:
    // The version is read from the model folder, so it follows what MakeModel wrote there. Fields
    // not set here keep their defaults, and the tests change them afterwards.
    TRegisterSource Source(const fs::path& model) const {
        TRegisterSource s;
        s.folder = model.string();
        s.version = ModelVersion(model.string());
        return s;
    }
    static std::vector<std::string> Names(const TRegisterPage& page) {
        std::vector<std::string> names;
        for (const TRegisterRow& r : page.rows)
            names.push_back(r.name);
        return names;
    }
};

TEST_F(PageTest, NestedPiecesAndMissingDrawings) {
    fs::path model = MakeModel("M1");
    TRec nested{"N1"};
    nested.nested = 'N';
    // N1 is record 2 here and is also listed in nfab, so the same piece can be checked on both
    // pages.
    WriteFile(model / "kdw/fab/draw.dat", DatFile({{"B10"}, nested, {"B2"}}, "97"));
    WriteFile(model / "kdw/nfab/draw.dat", DatFile({nested}, "97"));
    AddDrawing(model, "fab", "B2");
    AddDrawing(model, "fab", "N1");

    TRegisterSource source = Source(model);
    TRegisterPage fab{FindCategory("fab")};
    TRegisterPage nfab{FindCategory("nfab")};
    // With -1 the page is sorted by drawing name.
    int column = -1;
    ASSERT_TRUE(LoadRegisterPage(source, fab));
    SortRegisterPage(fab, column, 0);
    EXPECT_EQ(Names(fab), (std::vector<std::string>{"B2", "B10"}));
    // Sorting moves the rows but not their record numbers: B10 was first in the file and is still
    // record 1.
    EXPECT_EQ(fab.rows[1].record, 1);
    LoadRegisterPage(source, nfab);
    EXPECT_EQ(Names(nfab), (std::vector<std::string>{"N1"})); // always listed there

    // N1 now appears because nested pieces are shown and its drawing exists, while B10 goes
    // because it has none.
    source.showNested = true;
    source.hideMissing = true;
    LoadRegisterPage(source, fab);
    SortRegisterPage(fab, column, 0);
    EXPECT_EQ(Names(fab), (std::vector<std::string>{"B2", "N1"}));

    TRegisterPage gas{FindCategory("gas")};
    EXPECT_FALSE(LoadRegisterPage(source, gas)); // no list file: empty page
    EXPECT_TRUE(gas.rows.empty());
}

TEST_F(PageTest, PackageStatesAndHiding) {
    fs::path model = MakeModel("M1");
    WriteFile(model / "kdw/fab/draw.dat", DatFile({{"B1"}, {"B2"}, {"B3"}}, "97"));
    TRegisterSource source = Source(model);
    source.zipMode = 2;
    // Gets the path relative to the model folder. No drawing files are written in this test, so
    // what counts as present comes from this function alone.
    source.packageHolds = [](const std::string& r) {
        return r == "kdw/fab/B1.kdw" || r == "kdw/fab/B2.kdw" || r == "kdw/fab/B2_NOTES.kdw";
    };
    TRegisterPage page{FindCategory("fab")};
    LoadRegisterPage(source, page);
    ASSERT_EQ(page.rows.size(), 3u);
    // State 1 means the drawing is held, 2 that its _NOTES file is held as well, and 0 that the
    // drawing is missing.
    EXPECT_EQ(page.rows[0].state, 1);
    EXPECT_EQ(page.rows[1].state, 2);
    EXPECT_EQ(page.rows[2].state, 0);
    source.hideMissing = true;
    // Loading into a page that already has rows replaces them, so three rows become two.
    LoadRegisterPage(source, page);
    EXPECT_EQ(Names(page), (std::vector<std::string>{"B1", "B2"}));
}

TEST_F(PageTest, StatusWritesOnlyInReview) {
    fs::path model = MakeModel("M1");
    // The exact bytes are kept so that the file can be compared after a change that must not reach
    // it.
    const std::string before = DatFile({{"B1"}, {"B2", "", "", "", "", "", "", "", "Read"}}, "97");
    WriteFile(model / "kdw/fab/draw.dat", before);
    TStatusCodes codes;
    TRegisterSource source = Source(model);
    source.codes = &codes;
    TRegisterPage page{FindCategory("fab")};

    // Modes 0 and 1 show the code on screen only.
    LoadRegisterPage(source, page);
    EXPECT_EQ(page.rows[0].status, "UnRead");
    // False means that nothing was written, even though the row on screen has changed.
    EXPECT_FALSE(SetRowStatus(page, {0}, 2, source));
    EXPECT_EQ(page.rows[0].status, "Approved");
    EXPECT_EQ(ReadAll(model / "kdw/fab/draw.dat"), before);

    // Mode 2 writes the record; mode 3 does nothing.
    source.zipMode = 3;
    // Reloading drops the "Approved" shown on screen, since the record is still blank.
    LoadRegisterPage(source, page);
    EXPECT_FALSE(SetRowStatus(page, {0}, 2, source));
    EXPECT_EQ(page.rows[0].status, "UnRead");
    source.zipMode = 2;
    // Row 0 is still at the first code, so it moves on to "Read" and the record is written.
    EXPECT_TRUE(MarkAsRead(page, 0, source));
    EXPECT_FALSE(MarkAsRead(page, 1, source));        // already past the first code
    EXPECT_FALSE(SetRowStatus(page, {0}, 4, source)); // no such code
    EXPECT_TRUE(SetRowStatus(page, {1}, 3, source));
    // Loading again takes the statuses from the file, which proves that they were written and not
    // just shown.
    LoadRegisterPage(source, page);
    EXPECT_EQ(page.rows[0].status, "Read");
    EXPECT_EQ(page.rows[1].status, "Rejected");

    // Code 0 writes a blank field, shown as the first code.
    EXPECT_TRUE(SetRowStatus(page, {0, 1}, 0, source));
    // The file must equal one whose statuses were never set, so the writes changed nothing outside
    // the status field.
    EXPECT_EQ(ReadAll(model / "kdw/fab/draw.dat"), DatFile({{"B1"}, {"B2"}}, "97"));
    LoadRegisterPage(source, page);
    EXPECT_EQ(page.rows[1].status, "UnRead");
}

// The search takes the pages in the order given and stops at the first name that begins with the
// text, ignoring case.
TEST_F(PageTest, FindStatusSearchesPagesInOrder) {
    TRegisterPage current{FindCategory("ass")};
    TRegisterPage gas{FindCategory("gas")};
    TRegisterPage fit{FindCategory("fit")};
    current.rows.push_back({.record = 1, .name = "A10", .status = "Read"});
    gas.rows.push_back({.record = 1, .name = "G1", .status = "Approved"});
    fit.rows.push_back({.record = 1, .name = "a1x", .status = "Rejected"});
    fit.rows.push_back({.record = 2, .name = "G1", .status = "Read"});
    EXPECT_EQ(FindStatus({&current, &gas, &fit}, "a1"), "Read"); // "A10" begins with it
    // Without the current page, G1 does not match and "a1x" on the fit page does.
    EXPECT_EQ(FindStatus({&gas, &fit}, "A1"), "Rejected");
    // G1 is on two pages with different statuses, and the earlier page decides.
    EXPECT_EQ(FindStatus({&current, &gas, &fit}, "g1"), "Approved");
    // No match gives an empty text.
    EXPECT_EQ(FindStatus({&current, &gas, &fit}, "Z"), "");
    // The order of these keys matters as much as their presence, since the first match wins.
    EXPECT_EQ(FindStatusPageKeys(),
              (std::vector<std::string>{"gas", "vwr", "tem", "fit", "shf", "wrp"}));
}

} // namespace
