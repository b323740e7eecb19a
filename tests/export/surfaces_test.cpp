// The vector surfaces' own output: what goes into the files, read back without the programs
// that check the pictures (tests/export/check_export.py does that).
#include "drawing.h"
#include "messages.h"
#include "metaview.h"
#include "pdfcanvas.h"
#include "stdfonts.h"
#include "svgcanvas.h"

#include <libdeflate.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// The search moves on by one character, so overlapping matches count, and so do matches inside
// longer words: " c" is also found in " cm".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The page content of a PDF written by the canvas: every stream inflated, in order.
std::string PageContent(const std::string& pdf) {
    std::string content;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    // These two strings must match the stream dictionary as the canvas writes it, byte for byte;
    // the compressed length stands between them.
    const std::string head = "<< /Length ";
    const std::string tail = " /Filter /FlateDecode >>\nstream\n";
    for (std::size_t at = pdf.find(head); at != std::string::npos; at = pdf.find(head, at + 1)) {
        const std::size_t number = at + head.size();
        const std::size_t end = pdf.find(tail, number);
        if (end == std::string::npos)
            break;
        const std::size_t length = std::stoul(pdf.substr(number, end - number));
        const std::size_t start = end + tail.size();
        // Room for 8 MiB per stream. A larger one fails the expectation below, while a smaller one
        // is fine because got receives the real size.
        std::string out(8 << 20, '\0');
        std::size_t got = 0;
        // A non-fatal check, so that a bad stream still lets the function reach the call that
        // frees the decompressor.
        EXPECT_EQ(
            libdeflate_zlib_decompress(d, pdf.data() + start, length, out.data(), out.size(), &got),
            LIBDEFLATE_SUCCESS);
        content.append(out.data(), got);
    }
    libdeflate_free_decompressor(d);
    return content;
}

// Binary mode keeps line-end bytes as they are. A file that can't be opened gives an empty string,
// which callers have to check for by size.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StandardFonts, FacesTakeTheStandardFontOfTheirKind) {
    // "DejaVu Sans Mono" and "DejaVu Sans" differ by one word yet take different fonts, so the
    // fixed-width test has to win. A face of no known kind, or none at all, falls back to Courier.
    struct Case {
        const char* face;
        TStandardFont font;
    } cases[] = {
        {"DejaVu Sans Mono", TStandardFont::Courier},
        {"Courier New", TStandardFont::Courier},
        {"Arial", TStandardFont::Helvetica},
        {"DejaVu Sans", TStandardFont::Helvetica},
        {"Times New Roman", TStandardFont::TimesRoman},
        {"ISOCPEUR", TStandardFont::Courier},
        {"", TStandardFont::Courier},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandardFontFor(c.face), c.font) << c.face;
}

TEST(StandardFonts, WidthsAndWinAnsiText) {
    // Widths are in thousandths of the font height: A is 667 and W is 944. Every Courier character
    // is 600.
    EXPECT_EQ(StandardTextWidth(TStandardFont::Helvetica, "AW"), 667 + 944);
    EXPECT_EQ(StandardTextWidth(TStandardFont::Courier, "any text"), 8 * 600);
    EXPECT_EQ(StandardTextWidth(TStandardFont::TimesRoman, std::string("\x80", 1)), 500);
    // The euro sign has its own code, 0x80, and the accented e is 0xE9; the tick has no code in
    // WinAnsi and becomes a question mark.
    EXPECT_EQ(Utf16ToWinAnsi(u"a\u20AC\u00E9\u2713"), "a\x80\xE9?");
}

class PdfTest : public ::testing::Test {
protected:
    // Declared before the canvas, which is constructed with it: members are built in order of
    // declaration and destroyed in reverse.
    TStringSink sink;
    TPdfCanvas pdf{sink, 420.0, 297.0, 300};
    void Finish() { ASSERT_TRUE(pdf.Finish()); }
};

TEST_F(PdfTest, LinesOfOnePenFormOnePathAndEveryOtherPenStartsAnother) {
    // 420 mm at 300 dots per inch is 420 / 25.4 * 300 = 4960.6, rounded to 4961; 297 mm gives
    // 3507.9, rounded to 3508.
    EXPECT_EQ(pdf.DeviceWidth(), 4961);
    EXPECT_EQ(pdf.DeviceHeight(), 3508);
    pdf.MoveTo({10, 10});
    pdf.LineTo({20, 10});
    pdf.LineTo({20, 20}); // goes on from the end: no new move
    pdf.MoveTo({100, 100});
    pdf.LineTo({200, 100});
    pdf.SetPen({RGBColor(255, 0, 0), 3, TPenStyle::Dash});
    // No MoveTo comes after the pen change, so the new path has to open with its own move to the
    // current position, (200, 100).
    pdf.LineTo({200, 200});
    Finish();
    const std::string content = PageContent(sink.Data);
    EXPECT_NE(content.find("0 0 0 RG\n0 w [] 0 d 0 J\n10 10 m 20 10 l\n20 20 l\n"
                           "100 100 m 200 100 l\nS\n"),
              std::string::npos)
        << content;
    // Dashes scale with the width and end flat.
    EXPECT_NE(content.find("1 0 0 RG\n3 w [12 6] 0 d 0 J\n200 100 m 200 200 l\nS\n"),
              std::string::npos)
        << content;
    // One stroke per pen: changing the pen ends the first path and Finish ends the second.
    EXPECT_EQ(Count(content, "S\n"), 2u);
}

TEST_F(PdfTest, ShapesArePathOperatorsAndTextsUseTheStandardFonts) {
    const TDevPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    pdf.SetBrush({RGBColor(0, 0, 255), TBrushStyle::Solid});
    pdf.Polygon(square, 4);
    // Without a pen the pie is filled but not stroked, so its path ends in f where the square's
    // ends in B*.
    pdf.SetPen({0, 0, TPenStyle::Clear});
    // The circle has its centre at (50, 50) and radius 50. A quarter arc as one curve puts its
    // control points 0.5523 * 50 = 27.61 along the tangents, hence 50 - 27.61 = 22.39 and 50 +
    // 27.61 = 77.61.
    pdf.Pie({0, 0, 100, 100}, 0.0, 90.0);
    pdf.SetBrush({0, TBrushStyle::Clear});
    pdf.SetPen({});
    pdf.Ellipse({0, 0, 100, 50});
    TFontSpec font;
    font.face = "Arial";
    // A negative height gives the character size itself, here 40. The escapement is in tenths of a
    // degree, so 900 turns the text to read upwards.
    font.height = -40;
    font.escapement = 900;
    font.color = RGBColor(0, 128, 0);
    pdf.SetFont(font);
    pdf.TextOut({50, 60}, u"(a\\b)\u00E9");
    // The current position moves on by the text's width: 5 characters of Helvetica at 40.
    const long width = StandardTextWidth(TStandardFont::Helvetica, "(a\\b)\xE9");
    // The width is in thousandths of the height, so the factor is 40 / 1000 = 0.04. The position
    // moves along x although the text runs upwards.
    EXPECT_EQ(pdf.PenPos(), (TDevPoint{50 + static_cast<int>(std::lround(width * 0.04)), 60}));
    Finish();
    const std::string content = PageContent(sink.Data);
    EXPECT_NE(content.find("0 0 1 rg\n0 0 m 10 0 l 10 10 l 0 10 l h B*\n"), std::string::npos)
        << content;
    // The pie: centre, the arc's start, one curve up to the top (counter-clockwise on the
    // screen), closed and filled without outline.
    EXPECT_NE(content.find("50 50 m 100 50 l 100 22.39 77.61 0 50 0 c h f\n"), std::string::npos)
        << content;
    // The " cm" operators are taken off because " c" matches them too. What remains is one curve
    // for the pie and four for the ellipse.
    EXPECT_EQ(Count(content, " c") - Count(content, " cm"), 1u + 4u);
    EXPECT_NE(content.find(" h S\n"), std::string::npos);
    // Brackets and backslashes are escaped inside a PDF string. The matrix 0 -1 -1 0 is the
    // quarter turn, and 128 / 255 gives the 0.502 of green.
    EXPECT_NE(
        content.find("0 0.502 0 rg\nBT /F1 40 Tf 0 -1 -1 0 50 60 Tm (\\(a\\\\b\\)\xE9) Tj ET\n"),
        std::string::npos)
        << content;
    EXPECT_NE(sink.Data.find("/BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
                             "/LastChar 255 /Widths [278 278 355"),
              std::string::npos);
    // Fonts that no text used are left out of the file.
    EXPECT_EQ(sink.Data.find("/Courier"), std::string::npos);
}

TEST_F(PdfTest, CrossReferencePointsAtEveryObject) {
    pdf.Title = "Plan \xC3\xA9";
    for (int i = 0; i < 200000; ++i) { // several deflated pieces
        // The remainders keep every point inside the 4961 x 3508 page.
        pdf.MoveTo({i % 4000, i % 3000});
        pdf.LineTo({(i * 7) % 4000, (i * 13) % 3000});
    }
    Finish();
    const std::string& data = sink.Data;
    // The leading line break keeps the search from matching the end of "startxref"; adding 1 steps
    // over it to the table's first character.
    const std::size_t xref = data.rfind("\nxref\n") + 1;
    const std::size_t start = std::stoul(data.substr(data.rfind("startxref\n") + 10));
    EXPECT_EQ(start, xref);
    // Skips two lines, the keyword and the range of object numbers, to reach the first entry.
    std::size_t at = data.find('\n', data.find('\n', xref) + 1) + 1;
    at += 20; // object 0
    int checked = 0;
    // Entries are exactly 20 bytes and stand in object order, so the count gives the object number
    // and the first ten digits its offset in the file.
    for (int number = 1; data.compare(at, 7, "trailer") != 0; ++number, at += 20) {
        const std::size_t offset = std::stoul(data.substr(at, 10));
        EXPECT_EQ(data.compare(offset, std::to_string(number).size() + 6,
                               std::to_string(number) + " 0 obj"),
                  0)
            << number;
        ++checked;
    }
    // Without this, a walk that met the trailer too early would pass having compared little.
    EXPECT_GT(checked, 6);
    // The UTF-8 title is written as UTF-16 in hexadecimal, most significant byte first, behind the
    // mark FEFF: C3 A9 becomes 00E9.
    EXPECT_NE(data.find("/Title <FEFF0050006C0061006E002000E9>"), std::string::npos);
    // Every LineTo gives one operator, even for i = 0, where both ends are (0, 0).
    EXPECT_EQ(Count(PageContent(data), " l\n"), 200000u);
}

TEST(Svg, OneStyleClassPerPenAndCompactRelativeNumbers) {
    TStringSink sink;
    TSvgCanvas svg(sink, 800, 600, "A & B");
    const TPen red{RGBColor(255, 0, 0), 0, TPenStyle::Solid};
    const TPen wide{RGBColor(0, 0, 0), 4, TPenStyle::Solid};
    // The wide pen comes first, at i = 0, and so gets class c0; red gets c1.
    for (int i = 0; i < 10; ++i) {
        svg.SetPen(i % 2 ? red : wide);
        svg.MoveTo({i, 100});
        svg.LineTo({i + 5, 90});
    }
    const TDevPoint arc[5] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 5}};
    // The last pass, i = 9, left the red pen set, so this outline joins the path of class c1 after
    // the line from (9, 100).
    svg.Polyline(arc, 5);
    TFontSpec font;
    font.face = "Arial";
    font.height = -12;
    font.escapement = 450;
    svg.SetFont(font);
    svg.TextOut({10, 20}, u"a<b & c");
    ASSERT_TRUE(svg.Finish());
    const std::string& s = sink.Data;
    EXPECT_NE(s.find("<title>A &amp; B</title>"), std::string::npos);
    // Ten pen changes between two pens still give two classes.
    EXPECT_EQ(Count(s, "{stroke:"), 2u);
    EXPECT_NE(s.find("<style>.c0{stroke:#000;stroke-width:4;stroke-linecap:round}</style>"),
              std::string::npos)
        << s;
    // A pen of width 0 writes its colour alone, with no stroke width.
    EXPECT_NE(s.find("<style>.c1{stroke:#f00}</style>"), std::string::npos) << s;
    EXPECT_NE(s.find("<path class=\"c0\" d=\"M0 100l5-10\"/>"), std::string::npos) << s;
    // The arc keeps its turning points only, each relative to the one before.
    EXPECT_NE(s.find("M9 100l5-10M0 0l2 0 1 1 0 4\"/>"), std::string::npos) << s;
    EXPECT_NE(s.find("font-family:'Arial',sans-serif;font-size:12px;fill:#000"), std::string::npos);
    // The escapement of 450 is 45 degrees counter-clockwise, while SVG turns clockwise for
    // positive angles, hence -45.
    EXPECT_NE(s.find("x=\"10\" y=\"20\" transform=\"rotate(-45 10 20)\">a&lt;b &amp; c</text>"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.substr(s.size() - 7), "</svg>\n");
}

// Records of an enhanced metafile: type and the bytes after the type and size.
std::vector<std::pair<std::uint32_t, std::string>> EmfRecords(const std::string& data) {
    std::vector<std::pair<std::uint32_t, std::string>> records;
    for (std::size_t at = 0; at + 8 <= data.size();) {
        std::uint32_t type = 0, size = 0;
        // Copied rather than read through a pointer, since the string's bytes need not be aligned.
        // The file's little-endian numbers are taken in the machine's own byte order.
        std::memcpy(&type, data.data() + at, 4);
        std::memcpy(&size, data.data() + at + 4, 4);
        // The size includes the 8 bytes of type and size. A smaller one, such as 0, could leave
        // the loop stuck in place, and one reaching past the end would read a cut record.
        if (size < 8 || at + size > data.size())
            break;
        records.emplace_back(type, data.substr(at + 8, size - 8));
        at += size;
    }
    return records;
}

class MetaViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawing.AddLayer("0", 7, 0.0, 0);
        folder = std::filesystem::temp_directory_path() /
                 ("sheetex-metaview-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Path(const char* name) const { return (folder / name).string(); }

    TDrawing drawing;
    TRecordingMessages messages;
    // Declared after messages, so it is destroyed first and the recorder outlives it.
    TMessagesGuard guard{messages};
    std::filesystem::path folder;
};

TEST_F(MetaViewTest, EmptyDrawingExportsTheDefaultExtentsWithNothingDrawn) {
    TMetaView view(drawing);
    ASSERT_TRUE(view.Export("")) << view.Error();
    // (0, 0)-(1000, 1000): 10 m by 10 m in hundredths of a millimetre.
    EXPECT_EQ(view.FrameWidth, 1000000);
    EXPECT_EQ(view.FrameHeight, 1000000);
    // Read from the view's own copy in memory, not from a file.
    const auto records = EmfRecords(view.Metafile());
    ASSERT_FALSE(records.empty());
    // Type 1 is the header and type 14 the end-of-file record, which frame every enhanced
    // metafile.
    EXPECT_EQ(records.front().first, 1u);
    EXPECT_EQ(records.back().first, 14u);
    // No polygon, polyline, ellipse, pie, line or text record.
    const std::set<std::uint32_t> drawingRecords = {2, 3, 4, 42, 47, 54, 84, 86, 87};
    for (const auto& [type, body] : records)
        EXPECT_EQ(drawingRecords.count(type), 0u) << type;
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MetaViewTest, SelectionWithoutHeightHasNothingToDraw) {
    drawing.AddLine({0, 0}, {100, 0});
    drawing.AddLine({0, 0}, {100, 100});
    // Just the flat line is selected. The second line would give the drawing a height of 100, so
    // the refusal shows that the extents come from the selection.
    drawing.Selection.Append(drawing.Entities.First());
    TMetaView view(drawing);
    EXPECT_FALSE(view.Export(Path("line.emf")));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Nothing to Draw !"});
    EXPECT_FALSE(std::filesystem::exists(Path("line.emf")));
    // The folder must be empty, which also rules out a partly written file under another name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              0);
}

TEST_F(MetaViewTest, FormatFollowsThePathAndEntitiesDrawBlack) {
    // Current attributes apply to entities added afterwards, so the red has to be set before the
    // line.
    drawing.SetCurrentAttrs(drawing.Layers[0], RGBColor(255, 0, 0), 0.0, 0);
    drawing.AddLine({0, 0}, {200, 100});
    // The format turns on ".emf" in any case and anywhere in these names, as "b.emf.bak" shows;
    // the other two become placeable metafiles.
    struct Case {
        const char* name;
        bool enhanced;
    } cases[] = {{"a.EMF", true}, {"b.emf.bak", true}, {"c.wmf", false}, {"d.pic", false}};
    for (const Case& c : cases) {
        TMetaView view(drawing);
        ASSERT_TRUE(view.Export(Path(c.name))) << view.Error();
        const std::string data = ReadFile(Path(c.name));
        // Stops the test before the comparison at offset 40, which would throw on a shorter
        // string.
        ASSERT_GE(data.size(), 44u);
        if (c.enhanced) {
            EXPECT_EQ(data.compare(40, 4, " EMF"), 0) << c.name;
            // A pen's colour follows its handle, style and width.
            for (const auto& [type, body] : EmfRecords(data)) {
                // Type 38 creates a pen. After type and size come 4 bytes of handle, 4 of style
                // and 8 of width, so the colour starts at 16; four zero bytes are black, although
                // the entity is red.
                if (type == 38) {
                    EXPECT_EQ(body.substr(16, 4), std::string(4, '\0')) << c.name;
                }
            }
        } else {
            EXPECT_EQ(data.compare(0, 4, "\xD7\xCD\xC6\x9A"), 0) << c.name;
        }
        // One drawing unit is 1000 hundredths of a millimetre, so 200 x 100 gives 200000 x 100000.
        EXPECT_EQ(view.FrameWidth, 200000);
        EXPECT_EQ(view.FrameHeight, 100000);
    }
}

} // namespace
