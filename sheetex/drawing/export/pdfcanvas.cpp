/*
 * Streams a one-page PDF to a byte sink while the page is being drawn. Drawing calls append
 * operators in device pixels to a text buffer, which is compressed and written as a content object
 * whenever it grows large, so the page is never held whole in memory. Connected lines share one
 * open path, which has to be stroked before any colour, pen, shape or text operator is added. Pen
 * and fill settings are remembered and written only when they change. Finishing writes the fonts,
 * the page and the table of object offsets, which relies on every byte having been counted on its
 * way out.
 */
#include "pdfcanvas.h"

#include "polylinepoints.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Content is deflated and written out in pieces of about this size.
constexpr std::size_t PieceSize = 2 << 20;
// A path of lines is stroked after this many pieces, so that readers never meet huge paths.
constexpr int MaxPathSegments = 4096;
// The first numbers are kept for the objects written last.
constexpr std::uint32_t CatalogObject = 1;
constexpr std::uint32_t PagesObject = 2;
constexpr std::uint32_t PageObject = 3;
constexpr std::uint32_t InfoObject = 4;
// The offset table starts with this many entries, so the first number handed out is 5. Finish
// writes references such as "3 0 R" as plain text, so these constants and those strings must
// change together.
constexpr std::uint32_t FirstFreeObject = 5;

// The lowest byte is red, so 0x0000FF gives the components 1, 0 and 0. The space after each
// component lets the caller append the operator directly.
void AppendColor(std::string& out, TColor color) {
    for (int shift : {0, 8, 16}) {
        AppendDecimal(out, static_cast<double>((color >> shift) & 0xFF) / 255.0, 3);
        out.push_back(' ');
    }
}

// Text for a PDF string: literal when printable ASCII, else UTF-16BE in hex with a byte order
// mark. The input is UTF-8; bytes that are not UTF-8 are taken as Latin-1.
std::string PdfTextString(const std::string& text) {
    bool plain = true;
    for (unsigned char c : text)
        if (c < 32 || c > 126)
            plain = false;
    std::string out;
    if (plain) {
        out.push_back('(');
        for (char c : text) {
            if (c == '(' || c == ')' || c == '\\')
                out.push_back('\\');
            out.push_back(c);
        }
        out.push_back(')');
        return out;
    }
    std::u32string code;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // For the bytes C3 A9 the lead gives one extra byte and the value 3, and the next byte
        // makes it (3 << 6) | 0x29 = 0xE9. A continuation byte with no lead gets no extra bytes
        // but fails the test below, as does a sequence cut off by the end of the text.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t value = extra == 0 ? c : (c & (0x3F >> extra));
        bool good = c < 0x80 || (extra > 0 && i + static_cast<std::size_t>(extra) < text.size());
        for (int k = 1; good && k <= extra; ++k) {
            const unsigned char d =
                static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            good = (d & 0xC0) == 0x80;
            value = (value << 6) | (d & 0x3F);
        }
        // Only the first byte is consumed after a bad sequence, so decoding resumes at the very
        // next one.
        if (!good) {
            value = c;
            extra = 0;
        }
        code.push_back(value);
        i += static_cast<std::size_t>(extra) + 1;
    }
    static const char* hex = "0123456789ABCDEF";
    out = "<FEFF";
    auto unit = [&](unsigned u) {
        for (int shift : {12, 8, 4, 0})
            out.push_back(hex[(u >> shift) & 0xF]);
    };
    for (char32_t v : code) {
        // Values above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which splits
        // into D83D and DE00. Four-byte input can also decode to more than 0x10FFFF, which becomes
        // the replacement character.
        if (v >= 0x10000 && v <= 0x10FFFF) {
            v -= 0x10000;
            unit(0xD800 + static_cast<unsigned>(v >> 10));
            unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
        } else {
            unit(v > 0x10FFFF ? 0xFFFD : static_cast<unsigned>(v));
        }
    }
    out.push_back('>');
    return out;
}

} // namespace

// Page sizes are kept both in points and in whole pixels. At 600 dots per inch, a width of 210 mm
// is 4961 pixels and one pixel is 0.12 points.
TPdfCanvas::TPdfCanvas(TByteSink& sink, double widthMm, double heightMm, int dotsPerInch)
    : sink_(sink), widthPt_(widthMm / 25.4 * 72.0), heightPt_(heightMm / 25.4 * 72.0),
      deviceWidth_(static_cast<int>(std::lround(widthMm / 25.4 * dotsPerInch))),
      deviceHeight_(static_cast<int>(std::lround(heightMm / 25.4 * dotsPerInch))),
      unit_(72.0 / dotsPerInch), offsets_(FirstFreeObject, 0) {
    compressor_ = libdeflate_alloc_compressor(1);
    if (!compressor_)
        failed_ = true;
    // The bytes above 127 in the second line mark the file as binary for programs that would
    // otherwise treat it as text. The matrix that follows goes into the first content piece only,
    // yet holds for the later ones, because a page's content streams are read as one.
    Emit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Device pixels, y down; round joins; the thinnest line until a pen says otherwise.
    AppendDecimal(content_, unit_, 6);
    content_ += " 0 0 ";
    AppendDecimal(content_, -unit_, 6);
    content_ += " 0 ";
    AppendDecimal(content_, heightPt_, 3);
    content_ += " cm 1 j 0 w\n";
}

TPdfCanvas::~TPdfCanvas() {
    if (compressor_)
        libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor_));
}

// A failed write is remembered and silences all later output, so callers need not check each call.
// Everything must pass through here, since the running count supplies the object offsets.
void TPdfCanvas::Emit(std::string_view data) {
    if (failed_)
        return;
    if (!sink_.Write(data))
        failed_ = true;
    written_ += data.size();
}

// The number returned is the index of the object's entry in the offset table. The entry stays zero
// until BeginObject fills it, so each number taken must also be begun.
std::uint32_t TPdfCanvas::NewObject() {
    offsets_.push_back(0);
    return static_cast<std::uint32_t>(offsets_.size() - 1);
}

void TPdfCanvas::BeginObject(std::uint32_t number) {
    // The offset has to be that of the object's first byte, so it is taken before the header is
    // emitted.
    offsets_[number] = written_;
    std::string head;
    AppendNumber(head, number);
    head += " 0 obj\n";
    Emit(head);
}

// Writes the buffered operators as one compressed stream object and lists its number for the page.
// The open path is stroked first, so no piece ends in the middle of one. The remembered pen and
// fill stay valid, as the next piece continues with the same graphics state.
void TPdfCanvas::FlushContent() {
    EndPath();
    if (content_.empty())
        return;
    auto* compressor = static_cast<libdeflate_compressor*>(compressor_);
    std::size_t size = 0;
    if (compressor) {
        // The buffer is sized to the library's upper bound, so compression cannot run out of room
        // and a size of zero means that there is no compressor.
        compressed_.resize(libdeflate_zlib_compress_bound(compressor, content_.size()));
        size = libdeflate_zlib_compress(compressor, content_.data(), content_.size(),
                                        compressed_.data(), compressed_.size());
    }
    if (size == 0) {
        failed_ = true;
        content_.clear();
        return;
    }
    const std::uint32_t number = NewObject();
    contents_.push_back(number);
    BeginObject(number);
    std::string dict = "<< /Length ";
    AppendNumber(dict, static_cast<long long>(size));
    dict += " /Filter /FlateDecode >>\nstream\n";
    Emit(dict);
    Emit(std::string_view(compressed_.data(), size));
    Emit("\nendstream\nendobj\n");
    content_.clear();
}

// Called once a drawing operation is fully appended, so a piece may exceed the limit by the last
// operation but never cuts one in two.
void TPdfCanvas::AfterDrawing() {
    if (content_.size() >= PieceSize)
        FlushContent();
}

// Strokes the collected lines with the settings in force since the path began. PDF does not allow
// colour or width operators between building a path and painting it, so this comes before any of
// them.
void TPdfCanvas::EndPath() {
    if (!runOpen_)
        return;
    content_ += "S\n";
    runOpen_ = false;
}

// Must be called with no path open. Colour is compared on its own, while width and dash pattern
// are written together because the pattern is scaled by the width.
void TPdfCanvas::ApplyStroke() {
    if (strokeSet_ && SameStroke(strokePen_, pen_))
        return;
    if (!strokeSet_ || strokePen_.color != pen_.color) {
        AppendColor(content_, pen_.color);
        content_ += "RG\n";
    }
    const bool wide = pen_.width > 1;
    if (!strokeSet_ || strokePen_.width != pen_.width || strokePen_.style != pen_.style) {
        // A width of zero asks for the thinnest line the output device can draw, and pens of width
        // 1 or less use it.
        AppendNumber(content_, wide ? pen_.width : 0);
        content_ += " w ";
        // Dash patterns in pen widths, the thinnest pen counting as one pixel.
        static const char* const patterns[] = {"", "4 2", "1 2", "4 2 1 2", "4 2 1 2 1 2", ""};
        // The style's numeric value picks the entry, so the table must keep the order of the
        // enumeration. Entries are single digits: "4 2" with a pen of width 3 is written as [12
        // 6].
        const char* pattern = patterns[static_cast<int>(pen_.style)];
        const int scale = std::max(1, pen_.width);
        content_.push_back('[');
        for (const char* p = pattern; *p; ++p) {
            if (*p == ' ')
                content_.push_back(' ');
            else
                AppendNumber(content_, (*p - '0') * scale);
        }
        content_ += "] 0 d ";
        const bool dashed = *pattern != '\0';
        // Wide solid lines end round; dashed lines end flat so that their gaps stay open.
        content_ += wide && !dashed ? "1 J\n" : "0 J\n";
    }
    strokePen_ = pen_;
    strokeSet_ = true;
}

// Text and filled shapes share this one colour, so a shape drawn after text in another colour gets
// its own colour written again.
void TPdfCanvas::ApplyFill(TColor color) {
    if (fillSet_ && fillColor_ == color)
        return;
    AppendColor(content_, color);
    content_ += "rg\n";
    fillColor_ = color;
    fillSet_ = true;
}

// Pen settings are written only when a new path starts, since they may not appear inside an open
// one.
void TPdfCanvas::PrepareStroke() {
    if (runOpen_ && !RunGoesOn(MaxPathSegments))
        EndPath();
    if (!runOpen_) {
        ApplyStroke();
        StartRun();
    }
}

void TPdfCanvas::AppendPoint(TDevPoint point) {
    AppendNumber(content_, point.x);
    content_.push_back(' ');
    AppendNumber(content_, point.y);
}

void TPdfCanvas::DrawLine(TDevPoint from, TDevPoint to) {
    if (pen_.style == TPenStyle::Clear)
        return;
    PrepareStroke();
    // A line that starts where the run ends needs no move. Drawing (0,0) to (10,0) and then to
    // (10,5) yields one move and two line operators, and the corner gets a proper join.
    if (!RunEndsAt(from)) {
        AppendPoint(from);
        content_ += " m ";
    }
    AppendPoint(to);
    content_ += " l\n";
    AddToRun(to);
    AfterDrawing();
}

void TPdfCanvas::Polyline(const TDevPoint* points, std::size_t count) {
    if (count < 2 || pen_.style == TPenStyle::Clear)
        return;
    PrepareStroke();
    // The buffer only grows here, so later polylines reuse it without allocating.
    if (kept_.size() < count)
        kept_.resize(count);
    const std::size_t n = KeepTurningPoints(points, count, kept_.data());
    if (!RunEndsAt(kept_[0])) {
        AppendPoint(kept_[0]);
        content_ += " m";
    }
    for (std::size_t i = 1; i < n; ++i) {
        content_.push_back(' ');
        AppendPoint(kept_[i]);
        content_ += " l";
    }
    content_.push_back('\n');
    AddToRun(kept_[n - 1]);
    AfterDrawing();
}

// Reports through its arguments what the pen and brush ask for. When neither paints, it returns
// false before touching the content, so an open run of lines can continue. Otherwise the run is
// ended before the colours are set, and the caller may start its path at once.
bool TPdfCanvas::BeginShape(bool& stroke, bool& fill) {
    stroke = pen_.style != TPenStyle::Clear;
    fill = brush_.style == TBrushStyle::Solid;
    if (!stroke && !fill)
        return false;
    EndPath();
    if (stroke)
        ApplyStroke();
    if (fill)
        ApplyFill(brush_.color);
    return true;
}

// Expects at least one of stroke and fill to be set, as BeginShape ensures. With the even-odd
// rule, regions that a self-crossing outline encloses twice stay empty, like the centre of a
// five-pointed star.
void TPdfCanvas::PaintClosed(bool stroke, bool fill, bool evenOdd) {
    if (stroke && fill)
        content_ += evenOdd ? " B*\n" : " B\n";
    else if (fill)
        content_ += evenOdd ? " f*\n" : " f\n";
    else
        content_ += " S\n";
}

void TPdfCanvas::Polygon(const TDevPoint* points, std::size_t count) {
    bool stroke = false, fill = false;
    if (count == 0 || !BeginShape(stroke, fill))
        return;
    AppendPoint(points[0]);
    content_ += " m";
    for (std::size_t i = 1; i < count; ++i) {
        content_.push_back(' ');
        AppendPoint(points[i]);
        content_ += " l";
    }
    // The close operator draws the last edge, so the points need not repeat the first one.
    content_ += " h";
    PaintClosed(stroke, fill, true);
    AfterDrawing();
}

// Bezier curves along the ellipse inscribed in the rectangle, counter-clockwise on the screen
// from startAngle through span degrees, in pieces of at most 90 degrees.
void TPdfCanvas::AppendCurvesOfEllipse(const TDevRect& rect, double startAngle, double span,
                                       bool moveToStart) {
    const TDevRect r = NormaliseRect(rect);
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0;
    const double ry = (r.bottom - r.top) / 2.0;
    // Takes coordinates on the unit circle. Subtracting y turns mathematical angles the right way
    // up on a page whose y grows downwards: 90 degrees lands at the top, (cx, cy - ry).
    auto point = [&](double x, double y) {
        AppendDecimal(content_, cx + rx * x, 2);
        content_.push_back(' ');
        AppendDecimal(content_, cy - ry * y, 2);
    };
    const double a0 = startAngle * std::numbers::pi / 180.0;
    if (moveToStart) {
        point(std::cos(a0), std::sin(a0));
        content_ += " m";
    } else {
        // Without the move, a straight line leads from the current point to the start of the arc,
        // which forms the first edge of a pie.
        content_.push_back(' ');
        point(std::cos(a0), std::sin(a0));
        content_ += " l";
    }
    // A full turn takes 4 pieces and 100 degrees takes 2 of 50. The small subtraction keeps a
    // rounding error just above a multiple of 90 from adding a piece.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(span) / 90.0 - 1e-9)));
    const double step = span * std::numbers::pi / 180.0 / pieces;
    // This is the distance of the control points along the tangents, in radii, that makes a cubic
    // curve follow the arc closely; for 90 degrees it is about 0.5523.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    for (int i = 0; i < pieces; ++i) {
        const double a = a0 + step * i;
        const double b = a + step;
        content_.push_back(' ');
        point(std::cos(a) - k * std::sin(a), std::sin(a) + k * std::cos(a));
        content_.push_back(' ');
        point(std::cos(b) + k * std::sin(b), std::sin(b) - k * std::cos(b));
        content_.push_back(' ');
        point(std::cos(b), std::sin(b));
        content_ += " c";
    }
}

void TPdfCanvas::Ellipse(const TDevRect& rect) {
    bool stroke = false, fill = false;
    if (!BeginShape(stroke, fill))
        return;
    AppendCurvesOfEllipse(rect, 0.0, 360.0, true);
    content_ += " h";
    PaintClosed(stroke, fill, false);
    AfterDrawing();
}

void TPdfCanvas::Pie(const TDevRect& rect, double startAngle, double endAngle) {
    bool stroke = false, fill = false;
    if (!BeginShape(stroke, fill))
        return;
    // An arc from 350 to 10 degrees has a difference of -340 and so a span of 20. Equal angles
    // give a full turn.
    double span = endAngle - startAngle;
    if (span <= 0.0)
        span += 360.0;
    const TDevRect r = NormaliseRect(rect);
    AppendDecimal(content_, (r.left + r.right) / 2.0, 2);
    content_.push_back(' ');
    AppendDecimal(content_, (r.top + r.bottom) / 2.0, 2);
    content_ += " m";
    AppendCurvesOfEllipse(rect, startAngle, span, false);
    content_ += " h";
    PaintClosed(stroke, fill, false);
    AfterDrawing();
}

// Only the single-byte text is written, since the fonts are declared with WinAnsiEncoding, and the
// UTF-16 form is ignored.
void TPdfCanvas::DrawText(TDevPoint at, std::u16string_view, const std::string& winAnsi) {
    if (winAnsi.empty())
        return;
    EndPath();
    ApplyFill(font_.color);
    const TStandardFont font = StandardFont();
    // The bit makes Finish write this font, and the resource name is the index plus one, so both
    // places must number the fonts alike.
    usedFonts_ |= 1u << static_cast<int>(font);
    content_ += "BT /F";
    AppendNumber(content_, static_cast<int>(font) + 1);
    content_.push_back(' ');
    AppendNumber(content_, FontSize());
    content_ += " Tf ";
    // Text space turned by the escapement and flipped back upright on the y-down page.
    if (font_.escapement == 0) {
        content_ += "1 0 0 -1 ";
    } else {
        // The escapement is in tenths of a degree. For 900 the cosine is 0 and the sine 1, so the
        // baseline runs along (0, -1), which is up the screen.
        const double a = font_.escapement / 10.0 * std::numbers::pi / 180.0;
        const double c = std::cos(a);
        const double s = std::sin(a);
        for (double v : {c, -s, -s, -c}) {
            AppendDecimal(content_, v, 5);
            content_.push_back(' ');
        }
    }
    AppendPoint(at);
    content_ += " Tm (";
    for (char ch : winAnsi) {
        // Parentheses and backslashes would end or alter the string. Line breaks are escaped
        // because a reader takes a raw carriage return in a string as a line feed.
        if (ch == '(' || ch == ')' || ch == '\\') {
            content_.push_back('\\');
            content_.push_back(ch);
        } else if (ch == '\r' || ch == '\n') {
            content_ += ch == '\r' ? "\\r" : "\\n";
        } else {
            content_.push_back(ch);
        }
    }
    content_ += ") Tj ET\n";
    AfterDrawing();
}

// Further calls write nothing and repeat the first result. The remaining content goes out first,
// because the page object lists every piece by number.
bool TPdfCanvas::Finish() {
    if (finished_)
        return !failed_;
    finished_ = true;
    FlushContent();
    std::string text;
    // Fonts, with their widths for readers that want them.
    std::string fonts;
    // Only the fonts that text has used are written. Their references are collected on the way for
    // the page's resources, so this loop must precede the page object.
    for (int i = 0; i < 3; ++i) {
        if (!(usedFonts_ & (1u << i)))
            continue;
        const TStandardFontMetrics& m = StandardFontMetrics[i];
        const std::uint32_t number = NewObject();
        BeginObject(number);
        text = "<< /Type /Font /Subtype /Type1 /BaseFont /";
        text += m.name;
        text += " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 255 /Widths [";
        // The 224 widths cover the codes 32 to 255 declared just before.
        for (int c = 0; c < 224; ++c) {
            if (c > 0)
                text.push_back(c % 16 == 0 ? '\n' : ' ');
            AppendNumber(text, m.widths[c]);
        }
        text += "] >>\nendobj\n";
        Emit(text);
        fonts += " /F";
        AppendNumber(fonts, i + 1);
        fonts.push_back(' ');
        AppendNumber(fonts, number);
        fonts += " 0 R";
    }
    BeginObject(PageObject);
    text = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    AppendDecimal(text, widthPt_, 3);
    text.push_back(' ');
    AppendDecimal(text, heightPt_, 3);
    text += "] /Resources << /ProcSet [/PDF /Text] /Font <<";
    text += fonts;
    text += " >> >> /Contents [";
    for (std::size_t i = 0; i < contents_.size(); ++i) {
        if (i > 0)
            text.push_back(i % 10 == 0 ? '\n' : ' ');
        AppendNumber(text, contents_[i]);
        text += " 0 R";
    }
    text += "] >>\nendobj\n";
    Emit(text);
    BeginObject(PagesObject);
    Emit("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    BeginObject(CatalogObject);
    Emit("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    BeginObject(InfoObject);
    text = "<<";
    if (!Title.empty())
        text += " /Title " + PdfTextString(Title);
    if (!Creator.empty())
        text += " /Creator " + PdfTextString(Creator);
    text += " /Producer (sheetex) >>\nendobj\n";
    Emit(text);

    // The trailer must point at the first byte of the table, so the position is saved before the
    // table is emitted.
    const std::uint64_t xref = written_;
    text = "xref\n0 ";
    AppendNumber(text, static_cast<long long>(offsets_.size()));
    text += "\n0000000000 65535 f \n";
    char line[32];
    // Readers find an entry by its position, so each must be exactly 20 bytes: ten digits, a
    // space, five digits, a space, the letter, a space and the newline. Entry 0 is the fixed head
    // of the free list written above.
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
        std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[i]));
        text += line;
    }
    text += "trailer\n<< /Size ";
    AppendNumber(text, static_cast<long long>(offsets_.size()));
    text += " /Root 1 0 R /Info 4 0 R >>\nstartxref\n";
    AppendNumber(text, static_cast<long long>(xref));
    text += "\n%%EOF\n";
    Emit(text);
    return !failed_;
}
