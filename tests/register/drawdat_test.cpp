// draw.dat records of both model versions, written byte by byte.
#include "drawdat.h"
#include "registertestutil.h"
#include "selectmodel.h"

using namespace regtest;

namespace {

// Writes draw.dat files with known records and checks what TDrawDat reads from them and writes
// back, then how TModelSelection takes model folders and typed names. A draw.dat is a header
// followed by records of one fixed size, 356 bytes for version 97 and 656 for 98, so Version is
// set before Open. Next moves to the following record that counts, and the accessors then speak of
// that one; Seek chooses the record that the next read or write works on.
class DrawDatTest : public RegisterTest {};

TEST_F(DrawDatTest, ReadsEveryFieldOfBothVersions) {
    for (const std::string version : {"97", "98"}) {
        SCOPED_TRACE(version);
        TRec rec{"B101", "UB 203x133x25", "4500",         "2",        "FORM-A",
                 "C",    "200705171432",  "200801020304", "Approved", 'N'};
        // Both versions get 50 attributes, so the missing ones in version 97 come from the shorter
        // record and not from the input.
        for (int i = 0; i < 50; ++i)
            rec.attributes.push_back("ATT" + std::to_string(i));
        const fs::path path = root / ("draw" + version + ".dat");
        WriteFile(path, DatFile({rec}, version));

        TDrawDat dat;
        dat.Version = version;
        ASSERT_TRUE(dat.Open(path.string(), false));
        // Index 0 is the header's place, so the first record is 1.
        EXPECT_EQ(dat.Index, 0);
        ASSERT_TRUE(dat.Next());
        EXPECT_EQ(dat.Index, 1);
        EXPECT_EQ(dat.Name(), "B101");
        EXPECT_EQ(dat.Description(), "UB 203x133x25");
        EXPECT_EQ(dat.Length(), "4500");
        EXPECT_EQ(dat.Quantity(), "2");
        EXPECT_EQ(dat.Form(), "FORM-A");
        EXPECT_EQ(dat.Revision(), "C");
        EXPECT_EQ(dat.Date(), "17/05/2007 14:32");
        EXPECT_EQ(dat.IssueDate(), "02/01/2008 03:04");
        EXPECT_EQ(dat.Status(), "Approved");
        EXPECT_TRUE(dat.Nested());
        EXPECT_EQ(dat.UserAttribute(0), "ATT0");
        EXPECT_EQ(dat.UserAttribute(19), "ATT19");
        // Attributes 20 to 49 exist only in the longer records.
        EXPECT_EQ(dat.UserAttribute(20), version == "98" ? "ATT20" : "");
        EXPECT_EQ(dat.UserAttribute(49), version == "98" ? "ATT49" : "");
        EXPECT_EQ(dat.UserAttribute(50), "");
        EXPECT_FALSE(dat.Next());
    }
}

TEST_F(DrawDatTest, Version98ReadAs97IsMisaligned) {
    const fs::path path = root / "draw.dat";
    WriteFile(path, DatFile({{"B1"}, {"B2"}}, "98"));
    TDrawDat dat;
    dat.Version = "97";
    // Opening with the wrong version succeeds, so a caller gets no warning. Steps of 356 bytes
    // through records of 656 then start in the middle of a record.
    ASSERT_TRUE(dat.Open(path.string(), false));
    std::vector<std::string> names;
    while (dat.Next())
        names.push_back(dat.Name());
    EXPECT_NE(names, (std::vector<std::string>{"B1", "B2"}));

    // The model's version comes from "mod/memsticks.fe".
    fs::path model = MakeModel("M98", "98");
    EXPECT_TRUE(IsModelFolder(model.string()));
    EXPECT_EQ(ModelVersion(model.string()), "98");
    EXPECT_EQ(ModelVersion(MakeModel("M97").string()), "97");
    EXPECT_FALSE(IsModelFolder(root.string()));
}

TEST_F(DrawDatTest, SkipsNullEntriesAnywhere) {
    const fs::path path = root / "draw.dat";
    WriteFile(path,
              DatFile({{"NULL"}, {"B1"}, {"NULLX"}, {"NULL"}, {"B2"}, {"NULL"}, {"NULL"}}, "97"));
    TDrawDat dat;
    ASSERT_TRUE(dat.Open(path.string(), false));
    std::vector<std::pair<int, std::string>> seen;
    while (dat.Next())
        seen.emplace_back(dat.Index, dat.Name());
    // Index counts skipped records too: B1 is the second in the file and B2 the fifth. NULLX in
    // place 3 is skipped like NULL. Seek works with the same file positions.
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{2, "B1"}, {5, "B2"}}));
    EXPECT_EQ(dat.ListNames(), (std::vector<std::string>{"B1", "B2"}));
}

TEST_F(DrawDatTest, HeaderOnlyMissingAndShortFiles) {
    WriteFile(root / "header.dat", std::string(356, '\0'));
    WriteFile(root / "short.dat", std::string(100, '\0'));
    WriteFile(root / "partial.dat", DatFile({{"B1"}}, "97") + "B2   ");
    // One object serves all four files, also after a failed Open and without a Close between them.
    TDrawDat dat;
    ASSERT_TRUE(dat.Open((root / "header.dat").string(), false));
    EXPECT_FALSE(dat.Next());
    EXPECT_FALSE(dat.Open((root / "short.dat").string(), false));
    EXPECT_FALSE(dat.Open((root / "missing.dat").string(), false));
    ASSERT_TRUE(dat.Open((root / "partial.dat").string(), false));
    EXPECT_TRUE(dat.Next());
    EXPECT_FALSE(dat.Next()); // a cut record at the end is not listed
}

TEST_F(DrawDatTest, DatesAsShown) {
    // The twelve digits are year, month, day, hour and minute. A field that is empty, blank, zero
    // bytes or starts with a blank shows as one blank.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"200705171432", "17/05/2007 14:32"},
        {"", " "},
        {"            ", " "},
        {" 00705171432", " "},
        {std::string(12, '\0'), " "},
    };
    for (const auto& [field, shown] : cases)
        EXPECT_EQ(FormatDatDate(field), shown) << field;
}

TEST_F(DrawDatTest, StatusWriteChangesOnlyTheStatusField) {
    for (const std::string version : {"97", "98"}) {
        SCOPED_TRACE(version);
        TRec a{"A1"};
        TRec b{"B1", "desc", "", "", "", "", "", "", "UnRead"};
        // Filled attributes make a write that strays past the status field visible.
        for (int i = 0; i < 50; ++i)
            b.attributes.push_back("X" + std::to_string(i));
        const fs::path path = root / ("status" + version + ".dat");
        const std::string before = DatFile({a, {"NULL"}, b}, version);
        WriteFile(path, before);

        TDrawDat dat;
        dat.Version = version;
        ASSERT_TRUE(dat.Open(path.string(), true));
        ASSERT_TRUE(dat.Seek(3));
        ASSERT_TRUE(dat.Next());
        EXPECT_EQ(dat.Index, 3);
        dat.SetStatus("A status longer than twenty characters");
        // Reading record 3 moved the position on, so it is set again for the write.
        ASSERT_TRUE(dat.Seek(3));
        ASSERT_TRUE(dat.Write());
        // Closed before the file is read back, so that no written byte is still held in a buffer.
        dat.Close();

        std::string expected = before;
        const std::size_t size = version == "98" ? 656 : 356;
        // Record 3 begins at 3 x size, as the header takes place 0, and its status lies 128 bytes
        // further: at 1196 for version 97 and 2096 for 98. The text is cut to 20 characters with
        // no end mark.
        std::memcpy(expected.data() + 3 * size + 128, "A status longer than", 20);
        EXPECT_EQ(ReadAll(path), expected);
    }
}

} // namespace

namespace {

class ModelSelectionTest : public RegisterTest {};

TEST_F(ModelSelectionTest, SetModelPathAndTypedNames) {
    fs::path model = MakeModel("M98", "98");
    fs::create_directories(root / "plain");
    TModelSelection selection;
    // The slash at the end is dropped before the name is taken.
    ASSERT_TRUE(selection.SetModelPath(model.string() + "/"));
    EXPECT_EQ(selection.modelFolder, model.string());
    EXPECT_EQ(selection.modelName, "M98");
    EXPECT_EQ(selection.workFolder, root.string() + "/");
    EXPECT_EQ(selection.modelVersion, "98");

    // A refused folder also clears the selection made before it.
    EXPECT_FALSE(selection.SetModelPath((root / "plain").string()));
    EXPECT_EQ(selection.modelFolder, "");
    EXPECT_EQ(selection.modelName, "");
    EXPECT_EQ(selection.workFolder, "/");
    EXPECT_EQ(selection.modelVersion, "");

    // A name in the work folder, a full path of a model, an ordinary folder, nothing.
    using T = TModelSelection::TTyped;
    // A bare name is looked up in the folder given first; a full path does not need that folder.
    EXPECT_EQ(selection.AcceptTyped(root.string(), "M98"), T::Model);
    EXPECT_EQ(selection.AcceptTyped("/", model.string()), T::Model);
    EXPECT_EQ(selection.modelFolder, model.string());
    EXPECT_EQ(selection.AcceptTyped("/", (root / "plain").string()), T::Moved);
    EXPECT_EQ(selection.workFolder, (root / "plain").string() + "/");
    EXPECT_EQ(selection.AcceptTyped(root.string(), "missing"), T::Stay);
}

} // namespace
