// The KDW reader: header, entity records, attribute lines, layers, blocks and the failure rules.

#include "kdwtestutil.h"

#include <cmath>

using namespace kdwtest;

namespace {

// The one message a broken entity section is expected to give. Tests compare the recorded messages
// with it as a whole list, so a second message or a changed wording fails them.
constexpr const char* SectionError = "Error Reading KDW Entity Section";

// Most tests build a file as text, put it through Read and then inspect the drawing and the
// messages in recorded. A test that needs layers or a colour map sets them on the drawing before
// calling Read, because layer numbers and colours are resolved while the records are read.
class KdwReader : public KdwTest {
protected:
    // Reads one file into a fresh drawing and returns the reader's result.
    bool Read(const std::string& text, const std::string& name = "a.kdw") {
        // The path is kept so that a test can load the same file a second time.
        path = Write(name, text);
        return drawing.ReadKdwFile(path);
    }

    std::string path;
    TKDWDrawing drawing;
};

// Record 1 is the layer table: a count, then name, colour, style and width in thousandths, so 250
// becomes 0.25. Record 4 is a line: its attribute line starts with the layer number, here 2 for
// STEEL, and its next line holds the two end points.
TEST_F(KdwReader, NullBaseWithoutCompanionsReadsExactlyItsOwnEntities) {
    ASSERT_TRUE(Read(KdwFile({"1", "2", "'0',4,1,1", "'STEEL',1,2,250", "4", "2,0,0,0,0,0,0",
                              "1.000,2.000,3.000,4.000", "-1"})));
    EXPECT_TRUE(drawing.LoadDrawing(path)); // the same file again through the full load
    // One entity from each of the two reads: loading adds to the drawing and does not clear it
    // first.
    EXPECT_EQ(drawing.EntityCount(), 2);
    EXPECT_EQ(drawing.Name, "a");
    EXPECT_EQ(drawing.RevisionPos, (TPoint2{-1.0, -1.0}));
    EXPECT_FALSE(drawing.Incomplete);
    EXPECT_TRUE(drawing.BaseDrawingPath.empty());
    EXPECT_FALSE(drawing.Modified);
    EXPECT_TRUE(recorded.messages.empty());

    auto lines = EntitiesOf<TLine>(drawing.Entities);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Start(), (TPoint2{1.0, 2.0}));
    EXPECT_EQ(lines[0]->End(), (TPoint2{3.0, 4.0}));
    EXPECT_EQ(lines[0]->Layer->Name, "STEEL");
    EXPECT_EQ(lines[0]->Style, 2);           // the layer's style for style 0
    EXPECT_DOUBLE_EQ(lines[0]->Width, 0.25); // the layer's width for width 0
    // Still two after two reads, the drawing's own "0" and STEEL: a table entry whose name the
    // drawing already has reuses that layer.
    ASSERT_EQ(drawing.Layers.Count(), 2);
    EXPECT_EQ(drawing.Layers[1]->ColorIndex, 1);
}

// The attribute line holds layer, colour index, style, width in thousandths and three tags. The
// text gives them all itself, while the arc leaves colour, style and width at 0 and so takes them
// from its layer.
TEST_F(KdwReader, EveryEntityRecordWithItsAttributes) {
    TColorMap map;
    map.SetColor(3, 10, 20, 30);
    map.SetColor(4, 0, 0, 255);
    drawing.ColorMap = &map;
    ASSERT_TRUE(Read(KdwFile({"1", "1", "'0',4,1,1", "3", "1,3,5,250,7,-120,9",
                              "5.000,6.000,'Arial|A, B',2.500,30.000", "5", "1,0,0,0,0,0,0",
                              "50.000,50.000,10.000,350.000,10.000", "6", "1,0,0,0,0,0,0",
                              "0,0,10,0,0,10,10,10", "-1"})));
    auto texts = EntitiesOf<TText>(drawing.Entities);
    ASSERT_EQ(texts.size(), 1u);
    // The comma inside the quotes belongs to the text and does not split the field.
    EXPECT_EQ(texts[0]->Text, "Arial|A, B");
    EXPECT_EQ(texts[0]->Origin, (TPoint2{5.0, 6.0}));
    EXPECT_DOUBLE_EQ(texts[0]->Height, 2.5);
    EXPECT_DOUBLE_EQ(texts[0]->Angle, 30.0);
    // Colour index 3 of the attribute line, looked up in the map set above, wins over the layer's
    // index 4.
    EXPECT_EQ(texts[0]->Color, RGBColor(10, 20, 30));
    EXPECT_EQ(texts[0]->Style, 5);
    EXPECT_DOUBLE_EQ(texts[0]->Width, 0.25);
    EXPECT_EQ(texts[0]->Tag1, 7);
    EXPECT_EQ(texts[0]->Tag2, -120);
    EXPECT_EQ(texts[0]->Tag3, 9);

    auto arcs = EntitiesOf<TArc>(drawing.Entities);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_DOUBLE_EQ(arcs[0]->StartAngle, 350.0);
    EXPECT_DOUBLE_EQ(arcs[0]->EndAngle, 10.0);
    EXPECT_EQ(arcs[0]->Color, RGBColor(0, 0, 255)); // the layer's colour index 4
    EXPECT_EQ(arcs[0]->Style, 1);

    auto fills = EntitiesOf<TFill>(drawing.Entities);
    ASSERT_EQ(fills.size(), 1u);
    // The corners are stored in file order, (0,0), (10,0), (0,10), (10,10). They run row by row
    // and not around the outline, so code that walks the edge must not take P1 to P4 in sequence.
    EXPECT_EQ(fills[0]->P3, (TPoint2{0.0, 10.0}));
    EXPECT_EQ(fills[0]->P4, (TPoint2{10.0, 10.0}));
}

// Neither the entity's own index 7 nor the layer's index 4 counts when there is no map to look
// them up in.
TEST_F(KdwReader, WithoutColourMapEveryEntityIsCyan) {
    ASSERT_TRUE(Read(KdwFile({"1", "1", "'0',4,1,1", "4", "1,7,0,0,0,0,0", "0,0,1,1", "-1"})));
    ASSERT_EQ(drawing.EntityCount(), 1);
    EXPECT_EQ(drawing.Entities.First()->Color, RGBColor(0, 255, 255));
}

// An attribute line of the wrong length is no fault of the section: the entity is still made, with
// the layer, style and tags of the record before it.
TEST_F(KdwReader, AttributeLineWithoutSevenIntegersKeepsThePreviousAttributes) {
    // Both odd lines name layer 1 and style 0. If either were taken in part, its entity would be
    // on layer A and not on B with style 3.
    ASSERT_TRUE(Read(KdwFile({"1", "2", "'A',1,1,0", "'B',2,1,0", "4", "2,0,3,0,1,2,3", "0,0,1,1",
                              "4", "1,0,0,0,0,0", "0,0,2,2",     // six integers
                              "4", "1,0,0,0,0,0,0,0", "0,0,3,3", // eight integers
                              "-1"})));
    ASSERT_EQ(drawing.EntityCount(), 3);
    for (const TDrawObj* entity : drawing.Entities) {
        EXPECT_EQ(entity->Layer->Name, "B");
        EXPECT_EQ(entity->Style, 3);
        EXPECT_EQ(entity->Tag3, 3);
    }
    EXPECT_TRUE(recorded.messages.empty());
}

// A layer number is looked up in the file's own table first, then by position among the drawing's
// layers, and last falls back to the drawing's first layer.
TEST_F(KdwReader, LayerNumberBeyondTheFileTableTakesTheDrawingsLayer) {
    drawing.Clear(); // as the drawing window does: no layer "0" left
    drawing.AddLayer("X", 1, 0.001, 1);
    drawing.AddLayer("Y", 2, 0.001, 1);
    drawing.AddLayer("Z", 3, 0.001, 1);
    // The file's table has one layer, F, which becomes the drawing's fourth. Number 3 is past the
    // table, so it means the drawing's third layer, Z. Number 9 is past both and gives X, and
    // number 1 gives F although the drawing's first layer is X.
    ASSERT_TRUE(
        Read(KdwFile({"1", "1", "'F',5,1,0", "4", "3,0,0,0,0,0,0", "0,0,1,1", // drawing layer 3: Z
                      "4", "9,0,0,0,0,0,0", "0,0,1,1", // beyond both: first layer
                      "4", "1,0,0,0,0,0,0", "0,0,1,1", // the file's own layer F
                      "-1"})));
    std::vector<std::string> names;
    for (const TDrawObj* entity : drawing.Entities)
        names.push_back(entity->Layer->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "X", "F"}));
}

// The same attribute line gives what the layer tables say at that point of the file: the reader
// remembers the lines it has read only while the tables stay as they were.
TEST_F(KdwReader, RepeatedAttributeLinesFollowTheLayerTables) {
    // Layer 3 is beyond both tables (the drawing's first layer, twice), then the drawing's third
    // layer G once a layer list has added it, then the file's third layer H, twice.
    const std::string line = "3,0,0,0,1,2,3";
    // Follow number 3 through the tables. With F read, the file has one layer and the drawing two
    // ("0", F), so "0" is used. After G the file has two and the drawing three, which gives the
    // drawing's G. After H the file's own third layer is H, and the file's table goes first. A
    // remembered result that outlived a layer list would give "0" five times.
    ASSERT_TRUE(Read(KdwFile({"1", "1",  "'F',5,1,0", "4", line, "0,0,1,1", "4", line, "0,0,1,2",
                              "0", "1",  "'G'",       "4", line, "0,0,1,3", "0", "1",  "'H'",
                              "4", line, "0,0,1,4",   "4", line, "0,0,1,5", "-1"})));
    std::vector<std::string> names;
    for (const TDrawObj* entity : drawing.Entities) {
        names.push_back(entity->Layer->Name);
        EXPECT_EQ(entity->Tag1, 1);
        EXPECT_EQ(entity->Tag3, 3);
        // Style and width are 0 in the line, so they must come from the layer just resolved and
        // not from the one the same line gave earlier.
        EXPECT_EQ(entity->Style, entity->Layer->Style);
        EXPECT_DOUBLE_EQ(entity->Width, entity->Layer->Width);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"0", "0", "G", "H", "H"}));
}

// Record 0 lists layers by name alone. Whatever follows the name on the line is ignored, and a
// doubled quote inside the name stands for one quote.
TEST_F(KdwReader, LayerListRecordAddsLayersWithDefaults) {
    ASSERT_TRUE(Read(KdwFile({"0", "2", "'$REDLINE',1,1,5", "'P''Q',rest ignored", "4",
                              "2,0,0,0,0,0,0", "0,0,1,1", "-1"})));
    ASSERT_EQ(drawing.Layers.Count(), 3); // after the drawing's own layer "0"
    const TLayerDef* redline = drawing.Layers[1];
    EXPECT_EQ(redline->Name, "$REDLINE");
    // The default index 4, not the 1 written after the name. The width below is likewise 0.001 and
    // not 0.005.
    EXPECT_EQ(redline->ColorIndex, 4);
    EXPECT_EQ(redline->Style, 1);
    EXPECT_DOUBLE_EQ(redline->Width, 0.001);
    EXPECT_EQ(drawing.Layers[2]->Name, "P'Q");
    // Number 2 counts within the file's list, where P'Q is second. Counted among the drawing's
    // layers it would have been $REDLINE.
    EXPECT_EQ(drawing.Entities.First()->Layer, drawing.Layers[2]);
}

// A line needs 4 numbers, an arc 5 and a fill 8. A record with another count is dropped without a
// message and reading goes on, unlike a field that is not a number, which ends the section.
TEST_F(KdwReader, LineArcAndFillNeedExactNumberCounts) {
    ASSERT_TRUE(
        Read(KdwFile({"1", "1", "'0',4,1,1", "4", "1,0,0,0,0,0,0", "1,2,3", "4", "1,0,0,0,0,0,0",
                      "1,2,3,4,5", "5", "1,0,0,0,0,0,0", "1,2,3,4", "6", "1,0,0,0,0,0,0",
                      "1,2,3,4,5,6,7,8,9", "4", "1,0,0,0,0,0,0", "1,2,3,4", "-1"})));
    // Just the last record, a line with exactly four numbers, is created.
    EXPECT_EQ(drawing.EntityCount(), 1);
    EXPECT_TRUE(recorded.messages.empty());
}

// A text needs five fields. When its line has fewer, the next line is appended with nothing
// between them, so the blank at the end of the first line stays part of the text.
TEST_F(KdwReader, TextSplitOverTwoLinesIsJoined) {
    ASSERT_TRUE(
        Read(KdwFile({"1", "1", "'0',4,1,1", "3", "1,0,0,0,0,0,0", "1.000,2.000,'first half, ",
                      "second half',3.000,0.000", "3", "1,0,0,0,0,0,0", "0,0,'It''s',1,0", "-1"})));
    auto texts = EntitiesOf<TText>(drawing.Entities);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Text, "first half, second half");
    // The height comes from the second line, which shows that the fields are split after joining.
    EXPECT_DOUBLE_EQ(texts[0]->Height, 3.0);
    EXPECT_EQ(texts[1]->Text, "It's");
}

TEST_F(KdwReader, SkippedRecordsTakeTheirLineCounts) {
    // Codes 8, 9 and 100 skip one line; 12 and 13 two; the line after each must be a code.
    ASSERT_TRUE(Read(KdwFile({"1", "1", "'0',4,1,1", "8", "x", "9", "y", "100", "z", "12",
                              "1,0,0,0,0,0,0", "whatever", "13", "1,0,0,0,0,0,0", "more", "4",
                              "1,0,0,0,0,0,0", "0,0,1,1", "-1"})));
    // A skip that took one line too few would read "x", "whatever" or another filler as a code and
    // end the section with an error, so the final line would be missing.
    EXPECT_EQ(drawing.EntityCount(), 1);
    EXPECT_TRUE(recorded.messages.empty());
}

// An insert is resolved when it is read, so its block must already be defined. The first insert of
// 'late' comes too early and is dropped, as is the one of a name with no definition. The number
// that opens a definition counts the records in it, including those that are skipped: 2 for 'late'
// covers the line and record 8.
TEST_F(KdwReader, BlockDefinitionsAndInserts) {
    ASSERT_TRUE(Read(KdwFile({"1",
                              "1",
                              "'0',4,1,1",
                              "7",
                              "1,0,0,0,0,0,0",
                              "'late',0,0,1,1,0", // defined later
                              "7",
                              "1,0,0,0,0,0,0",
                              "'nowhere',0,0,1,1,0", // never defined
                              "77",
                              "2,'late',0.000,0.000",
                              "4",
                              "1,0,0,0,0,0,0",
                              "0,0,1,0",
                              "8",
                              "skipped inside the block",
                              "77",
                              "3,'Outer',5.000,5.000",
                              "4",
                              "1,0,0,0,0,0,0",
                              "5,5,6,5",
                              "7",
                              "1,0,0,0,0,0,0",
                              "'LATE',100,100,2,2,0", // lands in the drawing
                              "12",
                              "1,0,0,0,0,0,0",
                              "x",
                              "7",
                              "1,0,0,0,0,0,0",
                              "'outer',10,10,1,1,90",
                              "-1"})));
    // Names match in any case and are kept in capitals: 'late' is found as LATE, and 'Outer'
    // defined and 'outer' inserted both end as OUTER.
    ASSERT_EQ(drawing.Blocks.Count(), 2);
    const TBlockDef* late = drawing.FindBlock("LATE");
    const TBlockDef* outer = drawing.FindBlock("OUTER");
    ASSERT_TRUE(late && outer);
    EXPECT_EQ(late->Entities.Count(), 1);
    // Of the three records counted for Outer, the line stays in the block, the insert goes to the
    // drawing and record 12 creates nothing.
    EXPECT_EQ(outer->Entities.Count(), 1);
    EXPECT_EQ(outer->BasePoint, (TPoint2{5.0, 5.0}));

    auto inserts = EntitiesOf<TBlockInsert>(drawing.Entities);
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(inserts[0]->BlockName, "LATE");
    EXPECT_EQ(inserts[0]->InsertPoint, (TPoint2{100.0, 100.0}));
    EXPECT_EQ(inserts[1]->BlockName, "OUTER");
    // The two inserts are the drawing's whole content; lines read inside definitions must not show
    // up here as well.
    EXPECT_EQ(drawing.EntityCount(), 2);
}

TEST_F(KdwReader, BlockDefinitionsReadOnlyEntityRecords) {
    // Inside a definition a record 12 or 13 leaves its attribute line unread, and the codes of
    // layer lists, header records and definitions skip one line each.
    ASSERT_TRUE(Read(KdwFile({"1",
                              "1",
                              "'0',4,1,1",
                              "77",
                              "6,'B',0,0",
                              "12",
                              "0,0,0,0,0,0,0",
                              "x",
                              "13",
                              "0,0,0,0,0,0,0",
                              "y",
                              "1",
                              "'NOT A LAYER',1,1,1",
                              "122",
                              "'not a header record'",
                              "77",
                              "'not a definition'",
                              "4",
                              "1,0,0,0,0,0,0",
                              "0,0,1,0",
                              "-1"})));
    EXPECT_TRUE(recorded.messages.empty());
    ASSERT_EQ(drawing.Blocks.Count(), 1);
    // The one entity shows that the reader was still in step after five skipped records.
    EXPECT_EQ(drawing.FindBlock("B")->Entities.Count(), 1);
    EXPECT_EQ(drawing.Layers.Count(), 1);
    // Code 122 outside a definition would have filled this entry.
    EXPECT_TRUE(drawing.HeaderRecords[2].empty());
}

// One way to break an entity section. The body follows a valid table holding one layer, and
// entitiesKept counts the entities completed before the fault.
struct SectionFault {
    const char* what;
    std::vector<std::string> body;
    int entitiesKept;
};

TEST_F(KdwReader, SectionFaultsEndTheSectionAndKeepWhatWasRead) {
    // Where entities come before the fault they must survive it. In the first case the second
    // record names layer 0, so one line is kept; had reading gone on there would be two. The texts
    // and inserts here fail on too few fields, while lines, arcs and fills with a wrong count are
    // merely dropped.
    const std::vector<SectionFault> cases = {
        {"layer number 0", {"4", "1,0,0,0,0,0,0", "0,0,1,1", "4", "0,0,0,0,0,0,0", "0,0,1,1"}, 1},
        {"negative layer number", {"4", "-3,0,0,0,0,0,0", "0,0,1,1"}, 0},
        {"record 12 with layer number 0", {"12", "0,0,0,0,0,0,0", "x"}, 0},
        {"bad number", {"4", "1,0,0,0,0,0,0", "0,0,1,1", "4", "1,0,0,0,0,0,0", "0,x,1,1"}, 1},
        {"bad code line", {"4", "1,0,0,0,0,0,0", "0,0,1,1", "four"}, 1},
        {"end of file before -1", {"4", "1,0,0,0,0,0,0", "0,0,1,1"}, 1},
        {"end of file inside a record", {"4", "1,0,0,0,0,0,0"}, 0},
        {"text without five fields", {"3", "1,0,0,0,0,0,0", "0,0", "'t',1"}, 0},
        {"insert without six fields", {"7", "1,0,0,0,0,0,0", "'b',0,0"}, 0},
        {"layer table line short", {"1", "1", "'A',1,1"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKDWDrawing fresh;
        // No closing -1 is added, so a body without a fault of its own still fails by running into
        // the end of the file.
        std::string text = KdwFile({"1", "1", "'0',4,1,1"});
        for (const auto& line : c.body)
            text += line + "\r\n";
        std::string file = Write("fault.kdw", text);
        // The collector is shared by all cases, so messages from the one before must go first.
        recorded.messages.clear();
        EXPECT_FALSE(fresh.ReadKdwFile(file));
        EXPECT_EQ(recorded.messages, std::vector<std::string>{SectionError});
        EXPECT_EQ(fresh.EntityCount(), c.entitiesKept);
    }
}

// The first line must be 999. The fourth line names the base drawing: null, with or without quotes
// and blanks around it, means there is none.
TEST_F(KdwReader, HeaderFaults) {
    // Not a KDW file: false without a message, and the drawing counts as incomplete.
    EXPECT_FALSE(Read(Lines({"998", "7.1", "' '", "'null'", "0,0,1,1", "-1"})));
    EXPECT_TRUE(recorded.messages.empty());
    EXPECT_TRUE(drawing.Incomplete);

    struct Case {
        const char* base;
        bool incomplete;
    };
    for (const Case& c :
         {Case{"''", true}, Case{"'a','b'", true}, Case{"'null'", false}, Case{" null ", false}}) {
        SCOPED_TRACE(c.base);
        TKDWDrawing fresh;
        std::string file = Write("h.kdw", KdwFile({"-1"}, c.base));
        // An unusable base name marks the drawing as incomplete but does not make the load fail.
        EXPECT_TRUE(fresh.LoadDrawing(file));
        EXPECT_EQ(fresh.Incomplete, c.incomplete);
    }
}

// The last digit of codes 121, 122 and 126 is the index of the record. Its line is stored as it
// stands, quotes included, and a code met inside the entity section is stored the same way as one
// before it.
TEST_F(KdwReader, HeaderRecordsAreKept) {
    ASSERT_TRUE(Read(Lines({"999", "7.1", "' '", "'null'", "0,0,1,1", "121", "'header text'", "126",
                            "'last'", "1", "1", "'0',4,1,1", "122", "'from the section'", "-1"})));
    EXPECT_EQ(drawing.HeaderRecords[1], "'header text'");
    EXPECT_EQ(drawing.HeaderRecords[2], "'from the section'");
    EXPECT_EQ(drawing.HeaderRecords[6], "'last'");
    EXPECT_TRUE(drawing.HeaderRecords[0].empty());
}

// Two messages are expected, in this order. The first repeats the same path because the name
// passed in is already the full one.
TEST_F(KdwReader, MissingFile) {
    std::string missing = Path("nothere.kdw");
    EXPECT_FALSE(drawing.ReadKdwFile(missing));
    ASSERT_EQ(recorded.messages.size(), 2u);
    EXPECT_EQ(recorded.messages[0],
              "Cannot Find KDW File \"" + missing + "\" - full path = \"" + missing + "\"");
    EXPECT_EQ(recorded.messages[1], "Cannot load file \"" + missing + "\"");
}

TEST_F(KdwReader, FileNameIsFoundIgnoringCaseAndNamesTheDrawing) {
    Write("Mixed.KDW", KdwFile({"-1"}));
    EXPECT_TRUE(drawing.ReadKdwFile(Path("mixed.kdw")));
    // The name comes from the file found on disk, without its extension, and not from the spelling
    // asked for.
    EXPECT_EQ(drawing.Name, "Mixed");
}

// The text is valid and holds a line, yet nothing is added and no message appears. The writer's
// paste test sets Reading to true on its drawing before it pastes.
TEST_F(KdwReader, NothingIsCreatedBeforeTheFirstFileRead) {
    // Paste into a drawing that has read no file parses the records and creates nothing.
    drawing.PasteFromText(KdwFile({"1", "1", "'0',4,1,1", "4", "1,0,0,0,0,0,0", "0,0,1,1", "-1"}));
    EXPECT_EQ(drawing.EntityCount(), 0);
    EXPECT_EQ(drawing.Layers.Count(), 1); // the drawing's own layer "0" only
    EXPECT_TRUE(recorded.messages.empty());
}

TEST_F(KdwReader, ProgressFollowsTheFile) {
    std::string text = KdwFile({});
    text += Lines({"1", "1", "'0',4,1,1"});
    // Three lines for each of 2000 entities make the file long enough for the bar to move several
    // times.
    for (int i = 0; i < 2000; ++i)
        text += Lines({"4", "1,0,0,0,0,0,0", "0.000,0.000,1.000,1.000"});
    text += "-1\r\n";
    // Set up before the read so that the reader's progress calls arrive in this collector.
    TMessageCollector progress(true);
    ASSERT_TRUE(Read(text, "big.kdw"));
    ASSERT_GE(progress.progress.size(), 2u);
    // Progress is measured in bytes: the range runs from 0 to the file's size, and the text after
    // it shows the file name without its folder.
    EXPECT_EQ(progress.progress[0], "range 0 " + std::to_string(text.size()));
    EXPECT_EQ(progress.progress[1], "text Reading \"big.kdw\"");
    // The bar moves every (size / 100)-th line: here every 774th of about 6000 lines.
    EXPECT_GT(progress.lastPosition, static_cast<long long>(text.size()) * 8 / 10);
    EXPECT_LE(progress.lastPosition, static_cast<long long>(text.size()));
}

} // namespace

// Lines shorter than, as long as and many times longer than a small read buffer, with CR LF
// (also split by the buffer's end) and lone LF ends and a last line without one.
TEST_F(KdwReader, LineReaderPutsLongLinesTogetherAcrossReads) {
    const std::vector<std::string> lines = {"",
                                            "a",
                                            std::string(6, 'b'),
                                            std::string(7, 'c'),
                                            std::string(8, 'd'),
                                            std::string(9, 'e'),
                                            std::string(17, 'f'),
                                            "g",
                                            std::string(1000, 'h'),
                                            std::string(15, 'i'),
                                            std::string(64, 'j')};
    std::string text;
    // Even lines end in LF, odd ones in CR LF and the last has no end at all, so both kinds of
    // ending follow short and long lines.
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 == lines.size() ? "" : i % 2 ? "\r\n" : "\n");
    TKdwLineReader reader(8);
    ASSERT_TRUE(reader.OpenFile(Write("lines.txt", text)));
    // The second pass shows that Rewind leaves nothing behind from the first, neither a position
    // nor part of a line.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<std::string> read;
        std::string_view line;
        // A view owns no characters, so each line is copied into a string before the next one is
        // asked for.
        while (reader.ReadLine(line))
            read.emplace_back(line);
        EXPECT_EQ(read, lines);
        EXPECT_FALSE(reader.Failed());
        // Line ends count as well, so after the last line the position equals the whole file size.
        // Reaching the end makes ReadLine return false without counting as a failure.
        EXPECT_EQ(reader.Position(), static_cast<long long>(text.size()));
        ASSERT_TRUE(reader.Rewind());
    }
}

// A layer name and a text longer than the file read buffer are read whole.
TEST_F(KdwReader, LinesLongerThanTheReadBuffer) {
    // The odd 5 and 3 characters keep these lengths from being whole multiples of the buffer, so
    // the rest of the line is found part-way through a block.
    const std::string layer(3 * TKdwLineReader::DefaultBufferSize + 5, 'L');
    const std::string words(2 * TKdwLineReader::DefaultBufferSize + 3, 'w');
    ASSERT_TRUE(Read(KdwFile({"1", "1", "'" + layer + "',4,1,1", "3", "1,0,0,0,0,0,0",
                              "2,3,'" + words + "',1,0", "4", "1,0,0,0,0,0,0", "4,5,6,7", "-1"})));
    auto texts = EntitiesOf<TText>(drawing.Entities);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, words);
    EXPECT_EQ(texts[0]->Layer->Name, layer);
    // The line after the long text must still be read correctly, which fails if characters of the
    // text are lost or read twice.
    auto lines = EntitiesOf<TLine>(drawing.Entities);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->End(), (TPoint2{6.0, 7.0}));
    EXPECT_TRUE(recorded.messages.empty());
}

// Running out of memory, or a fault of the program, while reading is not a fault of the file:
// it goes on up to the caller rather than being shown as a file the reader cannot read.
TEST_F(KdwReader, FaultsThatAreNotTheFilesGoOnUp) {
    // Fails at the given progress call: the first comes before the entity section, later ones
    // inside it.
    class TFailingProgress : public TMessages {
    public:
        TFailingProgress(int failAt, bool memory) : failAt_(failAt), memory_(memory) {}
        // Messages are kept so that the test can show that none was given.
        void Message(const std::string& text, const std::string&) override {
            messages.push_back(text);
        }
        bool HasProgress() const override { return true; }
        void ProgressPosition(long long) override {
            // Counts the calls and throws at exactly one of them; the calls before it return
            // normally, so reading gets as far as the test wants.
            if (++calls_ != failAt_)
                return;
            if (memory_)
                throw std::bad_alloc();
            throw std::logic_error("fault");
        }
        std::vector<std::string> messages;

    private:
        int calls_ = 0;
        int failAt_;
        bool memory_;
    };
    std::string text = KdwFile({"1", "1", "'0',4,1,1"});
    // The entities come to 600 lines and about 5400 bytes. With one step per size / 100 lines, the
    // bar moves about every 54 lines, so the fifth call falls well inside the section.
    for (int i = 0; i < 200; ++i)
        text += Lines({"4", "1,0,0,0,0,0,0", "0,0,1,1"});
    text += "-1\r\n";
    const std::string file = Write("faults.kdw", text);
    for (int failAt : {1, 5}) {
        SCOPED_TRACE(failAt);
        TFailingProgress memory(failAt, true);
        // The guard is declared after its sink and is therefore destroyed first, so the sink
        // outlives the time it is in use.
        TMessagesGuard withMemory(memory);
        TKDWDrawing first;
        EXPECT_THROW(first.LoadDrawing(file), std::bad_alloc);
        EXPECT_TRUE(memory.messages.empty());

        TFailingProgress fault(failAt, false);
        TMessagesGuard withFault(fault);
        TKDWDrawing second;
        EXPECT_THROW(second.LoadDrawing(file), std::logic_error);
        EXPECT_TRUE(fault.messages.empty());
    }
}
