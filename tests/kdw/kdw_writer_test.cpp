// The KDW writer: whole drawings, one-layer annotation files, clipboard text, and what reads
// back through the reader.

#include "kdwformat.h"
#include "kdwtestutil.h"

#include <csignal>
#include <sys/resource.h>

using namespace kdwtest;

namespace {

// The tests check the writer from two sides: WriteText returns the exact bytes for comparison with
// an expected file, and other tests load the written file into a second drawing and inspect what
// came back.
class KdwWriter : public KdwTest {
protected:
    // Writes the drawing and returns the file's text.
    std::string WriteText(TKDWDrawing& d, const TLayerDef* layer = nullptr,
                          const std::string& name = "out.kdw") {
        std::string path = Path(name);
        // A failed expectation does not stop the helper, so the comparison in the calling test
        // still runs and shows what was written.
        EXPECT_TRUE(d.WriteDrawing(path, layer));
        return ReadAll(path);
    }
};

TEST_F(KdwWriter, WholeDrawingFormat) {
    TColorMap map;
    map.SetColor(1, 255, 0, 0);
    map.SetColor(2, 0, 255, 0);
    TKDWDrawing d;
    d.ColorMap = &map;
    // Clear also removes the layer "0" that a new drawing starts with, which makes STEEL number 1
    // and NOTES number 2 in the file.
    d.Clear();
    TLayerDef* steel = d.AddLayer("STEEL", 2, 0.25, 2);
    TLayerDef* notes = d.AddLayer("NOTES", 1, 0.0005, 1);
    auto* block = new TBlockDef("MARK", {1.0, 2.0});
    block->AddEntity(new TLine({0, 0}, {1, 0}, {steel, RGBColor(0, 255, 0), 0, 0.25}));
    // Ellipses have no record here, so the count in the block's definition line is 1 and not 2.
    block->AddEntity(new TEllipse({0, 0}, 1, 1, 0, {steel, 0, 0, 0})); // never written
    d.Blocks.Append(block);
    // The order here is width, then style, whereas the attribute braces above take style, then
    // width. Swapping them would compile: 0.25 and 2 must come out as "2,250" in the attribute
    // line.
    d.SetCurrentAttrs(steel, RGBColor(0, 255, 0), 0.25, 2);
    d.SetCurrentTags(1, -120, 3);
    // Coordinates are rounded to three decimals: 10.0004 becomes 10.000, and -0.0004 becomes
    // -0.000 with its sign kept.
    d.AddLine({0, 0}, {10.0004, -0.0004});
    // A colour missing from the map is written as index 0, which the reader takes as the layer's
    // colour. The width 0.0005 comes out as 1 thousandth.
    d.SetCurrentAttrs(notes, RGBColor(1, 2, 3), 0.0005, 1); // a colour not in the map
    d.SetCurrentTags(0, 0, 0);
    d.AddText({1.5, 2.25}, "It's", 2.5, 90);
    d.Entities.Append(new TArc({5, 5}, 2, 350, 10, {notes, RGBColor(255, 0, 0), 1, 0.001}));
    d.Entities.Append(new TFill({0, 0}, {1, 0}, {0, 1}, {1, 1}, {notes, 0, 1, 0.001}));
    d.Entities.Append(new TBlockInsert(*block, {50, 60}, 2, 3, 45, {steel, 0, 1, 0.001}));
    // Four points give three line records, as the outline is not closed. The ellipse after it
    // leaves no trace in the file.
    d.AddPolyLine({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    d.AddEllipse({0, 0}, {4, 2});
    // Entry 0 is written under code 120 and entry 3 under 123; the empty entries between them are
    // left out.
    d.HeaderRecords[0] = "'one','two','CTRL'";
    d.HeaderRecords[3] = "'four'";
    d.ExtMin = {-1, -2};
    d.ExtMax = {3, 4.5};

    // The order matters to the reader: layers come before the records that refer to them by
    // number, and block definitions before the entities, since an insert whose block is not yet
    // known is dropped.
    std::string expected = Lines({"999",
                                  "7.1",
                                  "' '",
                                  "'null'",
                                  "-1.000,-2.000,3.000,4.500",
                                  "120",
                                  "'one','two','CTRL'",
                                  "123",
                                  "'four'",
                                  "1",
                                  "2",
                                  "'STEEL',2,2,250",
                                  "'NOTES',1,1,1",
                                  "77",
                                  "1,'MARK',1.000,2.000",
                                  "4",
                                  "1,2,0,250,0,0,0",
                                  "0.000,0.000,1.000,0.000",
                                  "4",
                                  "1,2,2,250,1,-120,3",
                                  "0.000,0.000,10.000,-0.000",
                                  "3",
                                  "2,0,1,1,0,0,0",
                                  "1.500,2.250,'It''s',2.500,90.000",
                                  "5",
                                  "2,1,1,1,0,0,0",
                                  "5.000,5.000,2.000,350.000,10.000",
                                  "6",
                                  "2,0,1,1,0,0,0",
                                  "0.000,0.000,1.000,0.000,0.000,1.000,1.000,1.000",
                                  "7",
                                  "1,0,1,1,0,0,0",
                                  "'MARK',50.000,60.000,2.000,3.000,45.000",
                                  "4",
                                  "2,0,1,1,0,0,0",
                                  "0.000,0.000,1.000,0.000",
                                  "4",
                                  "2,0,1,1,0,0,0",
                                  "1.000,0.000,1.000,1.000",
                                  "4",
                                  "2,0,1,1,0,0,0",
                                  "1.000,1.000,0.000,1.000",
                                  "-1"});
    EXPECT_EQ(WriteText(d), expected);
}

// Two written files are compared, not the source with its copy: the first write brings the drawing
// into the writer's own format, and from then on reading and writing must change nothing.
TEST_F(KdwWriter, RoundTripIsByteIdentical) {
    ModPar().ModelFolder = Path("model");
    TColorMap map;
    for (int i = 0; i < 16; ++i)
        map.SetColor(i, i * 16, 255 - i * 16, i);
    TKDWDrawing first;
    first.ColorMap = &map;
    first.Clear();
    ASSERT_TRUE(first.LoadDrawing(Path("model/dwgs/fab/B1.kdw")));
    // The extents go into the header, so both drawings compute them before writing; otherwise the
    // files could differ in that line alone.
    first.ComputeExtents();
    std::string a = WriteText(first, nullptr, "a.kdw");

    TKDWDrawing second;
    second.ColorMap = &map;
    second.Clear();
    ASSERT_TRUE(second.LoadDrawing(Path("a.kdw")));
    EXPECT_EQ(second.EntityCount(), first.EntityCount());
    EXPECT_EQ(second.Layers.Count(), first.Layers.Count());
    EXPECT_EQ(second.Blocks.Count(), first.Blocks.Count());
    EXPECT_EQ(second.HeaderRecords, first.HeaderRecords);
    second.ComputeExtents();
    std::string b = WriteText(second, nullptr, "b.kdw");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(recorded.messages.empty());

    // Every entity came back, in order, with the coordinates of the first drawing.
    auto la = EntitiesOf<TLine>(first.Entities);
    auto lb = EntitiesOf<TLine>(second.Entities);
    ASSERT_EQ(la.size(), lb.size());
    for (size_t i = 0; i < la.size(); ++i) {
        // Rounding to three decimals moves a coordinate by at most half of 0.001.
        EXPECT_NEAR(la[i]->End().x, lb[i]->End().x, 0.0005);
        EXPECT_NEAR(la[i]->End().y, lb[i]->End().y, 0.0005);
        // Layers are compared by name because each drawing has layer objects of its own.
        EXPECT_EQ(la[i]->Layer->Name, lb[i]->Layer->Name);
        EXPECT_EQ(la[i]->Color, lb[i]->Color);
    }
}

TEST_F(KdwWriter, OneLayerFileHoldsOnlyThatLayer) {
    TKDWDrawing d;
    TLayerDef* steel = d.AddLayer("STEEL", 1, 0.001, 1);
    for (int i = 0; i < 3000; ++i)
        d.AddLine({0, 0}, {double(i), 1});
    // The new layer becomes the current one, so the line and text that follow land on it without a
    // call to SetCurrentAttrs.
    TLayerDef* redline = d.AddLayer("$REDLINE", 1, 0.001, 1);
    d.AddLine({1, 1}, {2, 2});
    d.AddText({3, 3}, "note", 1, 0);
    // Steel lines now stand both before and after the mark-up, so the writer has to pick entities
    // by layer and not by position.
    d.SetCurrentAttrs(steel, 0, 0.001, 1);
    d.AddLine({5, 5}, {6, 6});
    std::string text = WriteText(d, redline, "notes.kdw");
    // The file has a layer list, record 0, in place of a layer table. $REDLINE is number 1 because
    // it is alone in that list, though it is the drawing's third layer. The extents line does not
    // follow the steel lines, which reach x = 2999.
    std::string expected =
        Lines({"999", "7.1", "' '", "'null'", "0.000,0.000,1000.000,1000.000", "0", "1",
               "'$REDLINE',1,1,1", "4", "1,0,1,1,0,0,0", "1.000,1.000,2.000,2.000", "3",
               "1,0,1,1,0,0,0", "3.000,3.000,'note',1.000,0.000", "-1"});
    EXPECT_EQ(text, expected);

    // Read into an open drawing, the mark-up lands on its $REDLINE layer.
    TKDWDrawing open;
    ASSERT_TRUE(open.LoadDrawing(Path("notes.kdw")));
    ASSERT_EQ(open.EntityCount(), 2);
    for (const TDrawObj* entity : open.Entities)
        EXPECT_EQ(entity->Layer->Name, "$REDLINE");
}

// The format has no cloud record. Four corners give a closed outline and one arc for each side,
// and the arcs carry the cloud's tags.
TEST_F(KdwWriter, CloudIsWrittenAsItsArcs) {
    TKDWDrawing d;
    d.Clear();
    TLayerDef* redline = d.AddLayer("$REDLINE", 1, 0.001, 1);
    d.SetCurrentTags(4, 5, 6);
    d.AddCloud({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    WriteText(d, redline, "cloud.kdw");

    TKDWDrawing back;
    ASSERT_TRUE(back.ReadKdwFile(Path("cloud.kdw")));
    auto arcs = EntitiesOf<TArc>(back.Entities);
    ASSERT_EQ(arcs.size(), 4u);
    EXPECT_EQ(back.EntityCount(), 4);
    // The sides are 10 long and 6.667 is two thirds of that, rounded to three decimals by the
    // file.
    EXPECT_NEAR(arcs[0]->Radius, 6.667, 0.0005);
    EXPECT_EQ(arcs[0]->Tag3, 6);
}

TEST_F(KdwWriter, ColourOutsideTheMapReadsBackWithTheLayersColour) {
    TColorMap map;
    map.SetColor(5, 9, 9, 9);
    TKDWDrawing d;
    d.ColorMap = &map;
    d.Clear();
    d.AddLayer("L", 5, 0.001, 1);
    d.SetCurrentAttrs(d.Layers[0], RGBColor(200, 100, 50), 0.001, 1);
    d.AddLine({0, 0}, {1, 1});
    std::string text = WriteText(d);
    // The line ends on both sides make this match a whole attribute line and not part of a longer
    // one. Its second field, 0, stands for the colour that is not in the map.
    EXPECT_NE(text.find("\r\n1,0,1,1,0,0,0\r\n"), std::string::npos);
    TKDWDrawing back;
    // Without a map the line would come back cyan, whatever the layer says.
    back.ColorMap = &map;
    ASSERT_TRUE(back.ReadKdwFile(Path("out.kdw")));
    // Index 0 leads to layer L, whose index 5 is (9, 9, 9) in the map; the original colour is
    // lost.
    EXPECT_EQ(back.Entities.First()->Color, RGBColor(9, 9, 9));
}

// Copying takes the entities that are both selected and on $REDLINE. Pasting adds them to the
// drawing as new entities, moves them and makes them the selection.
TEST_F(KdwWriter, CopyAndPaste) {
    TKDWDrawing d;
    EXPECT_EQ(d.CopyToText(), "-1\r\n"); // no $REDLINE layer

    recorded.messages.clear();
    // Set by hand because this drawing has read no file, and without an earlier read a paste
    // creates nothing.
    d.Reading = true;
    d.PasteFromText("-1\r\n");
    EXPECT_EQ(d.EntityCount(), 0);
    EXPECT_EQ(recorded.messages,
              std::vector<std::string>{"Clipboard does not contain an KDW drawing !"});

    TLayerDef* redline = d.AddLayer("$REDLINE", 1, 0.001, 1);
    // On $REDLINE but not selected, so it is not copied; it also sets the lower corner of the
    // extents used below.
    d.AddLine({-5, -5}, {5, 5});
    TLine* picked = d.AddLine({20, 30}, {25, 32});
    d.SetCurrentAttrs(d.Layers[0], 0, 0.001, 1);
    TLine* other = d.AddLine({20, 30}, {21, 31}); // selected but not mark-up
    d.Selection.Append(picked);
    d.Selection.Append(other);
    std::string clip = d.CopyToText();
    EXPECT_NE(clip.find("20.000,30.000,25.000,32.000"), std::string::npos);
    EXPECT_EQ(clip.find("21.000,31.000"), std::string::npos);
    (void)redline;

    d.ComputeExtents(); // (-5, -5) to (25, 32)
    recorded.messages.clear();
    d.PasteFromText(clip);
    EXPECT_TRUE(recorded.messages.empty());
    // The selection held two lines before the paste and now holds just the pasted one.
    ASSERT_EQ(d.SelectionCount(), 1);
    auto* pasted = dynamic_cast<TLine*>(d.Selection.First());
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, picked);
    // Moved so its box starts at the drawing's extents minimum.
    EXPECT_EQ(pasted->Start(), (TPoint2{-5.0, -5.0}));
    // The copied line's box starts at (20, 30) and the extents at (-5, -5), a shift of (-25, -35),
    // which takes the end (25, 32) to (0, -3).
    EXPECT_EQ(pasted->End(), (TPoint2{0.0, -3.0}));
    EXPECT_EQ(pasted->Layer->Name, "$REDLINE");
    EXPECT_EQ(d.EntityCount(), 4);
    // The exchange file lives in the private temporary folder and does not stay.
    EXPECT_FALSE(fs::exists(d.TempFolder + "sheetex.tmp"));
    EXPECT_EQ(fs::status(d.TempFolder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(KdwWriter, FailedWriteLeavesTheOldFileInPlace) {
    TKDWDrawing d;
    // At more than 40 bytes for each line the drawing needs over 800,000 bytes, far beyond the
    // limit of 100,000 set below.
    for (int i = 0; i < 20000; ++i)
        d.AddLine({0, 0}, {double(i), 1});
    std::string path = Write("good.kdw", KdwFile({"-1"}));
    std::string good = ReadAll(path);

    // A file size limit makes the write fail part-way.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. When it is ignored, the write that crosses the
    // limit returns an error instead, which is what the writer has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering the soft limit alone lets the process raise it again afterwards; a lowered hard
    // limit could not be undone without privileges.
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is checked after the limit and the signal handler are restored, so a failed check
    // cannot leave the limit on the tests that follow.
    bool ok = d.WriteDrawing(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(recorded.messages, std::vector<std::string>{"Cannot write file \"" + path + "\""});
    EXPECT_EQ(ReadAll(path), good);
    int files = 0;
    // Counts names that begin with "good.kdw", so a leftover with something added to the name
    // would be counted too.
    for (const auto& entry : fs::directory_iterator(root))
        files += entry.path().filename().string().rfind("good.kdw", 0) == 0;
    EXPECT_EQ(files, 1); // no temporary file left beside it

    recorded.messages.clear();
    EXPECT_FALSE(d.WriteDrawing(Path("no/such/folder/x.kdw")));
    EXPECT_EQ(recorded.messages.size(), 1u);
}

// The notes name drops the extension in any case and adds _NOTES.kdw. A name that already ends in
// _notes, in either case, is returned unchanged, so applying the function twice does not add the
// ending twice.
TEST(KdwNames, AnnotationAndCompanionNames) {
    struct Case {
        const char* drawing;
        const char* notes;
    };
    for (const Case& c :
         {Case{"/m/dwgs/fab/B1.kdw", "/m/dwgs/fab/B1_NOTES.kdw"},
          Case{"/m/B1.KDW", "/m/B1_NOTES.kdw"}, Case{"/m/B1_notes.kdw", "/m/B1_notes.kdw"},
          Case{"/m/B1_NOTES.kdw", "/m/B1_NOTES.kdw"}})
        EXPECT_EQ(AnnotationFileName(c.drawing), c.notes) << c.drawing;
    EXPECT_TRUE(IsCompanionPath("/m/B1_SAFE.KDW"));
    EXPECT_TRUE(IsCompanionPath("/m/B1_Notes.kdw"));
    EXPECT_FALSE(IsCompanionPath("/m/B1.kdw"));
}

TEST(KdwNumbers, ThreeDecimalsWithAPointInAnyLocale) {
    std::string out;
    // AppendFixed3 adds to the end of the string, so the numbers gather in one text, with a blank
    // after each, the last included.
    for (double v : {0.0, 1.0005, -2.5, 123456.78949, 1e-9})
        AppendFixed3(out, v), out += ' ';
    EXPECT_EQ(out, "0.000 1.000 -2.500 123456.789 0.000 ");
}

} // namespace
