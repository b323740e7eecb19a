/*
 * Builds SVG text in a memory buffer and hands it to the sink when the buffer has grown large and
 * once more at the end. Successive lines extend one path element whose d attribute stays open
 * between calls, so every other element has to close that path before it writes anything. Style
 * classes are written into the same buffer on first use, which is why a class is looked up before
 * the tag that names it is begun. A failed write is remembered and reported when the document is
 * finished.
 */
#include "svgcanvas.h"

#include "codepage.h"
#include "polylinepoints.h"

#include <cmath>
#include <numbers>

namespace {

// Checked after a drawing call, not during it, so one large polygon can take the buffer past this
// size.
constexpr std::size_t FlushSize = 1 << 20;
// Counts calls of AddToRun, not points: a polyline of any length adds one.
constexpr int MaxPathSegments = 1000;

void AppendColor(std::string& out, TColor color) {
    static const char* hex = "0123456789abcdef";
    // Red is in the low byte. A component that is a multiple of 17 has two equal hex digits, so
    // when all three are, one digit each is enough: 0x3366FF has r 255, g 102, b 51 and gives
    // "#f63".
    const unsigned r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    out.push_back('#');
    if (r % 17 == 0 && g % 17 == 0 && b % 17 == 0) {
        for (unsigned c : {r, g, b})
            out.push_back(hex[c / 17]);
        return;
    }
    for (unsigned c : {r, g, b}) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    }
}

// Text for XML character data or a quoted attribute.
void AppendEscaped(std::string& out, std::string_view utf8) {
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters are not allowed in XML.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out.push_back(c);
            break;
        }
    }
}

const char* GenericFamily(TStandardFont font) {
    switch (font) {
    case TStandardFont::Courier:
        return "monospace";
    case TStandardFont::TimesRoman:
        return "serif";
    case TStandardFont::Helvetica:
        break;
    }
    return "sans-serif";
}

} // namespace

TSvgCanvas::TSvgCanvas(TByteSink& sink, int width, int height, const std::string& title)
    : sink_(sink) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    AppendNumber(out_, width);
    out_ += "\" height=\"";
    AppendNumber(out_, height);
    out_ += "\" viewBox=\"0 0 ";
    AppendNumber(out_, width);
    out_.push_back(' ');
    AppendNumber(out_, height);
    out_ += "\">\n<title>";
    AppendEscaped(out_, title);
    // The defaults carry part of each shape's look: a path with a pen class alone stays unfilled,
    // and a brush class overrides fill:none because a class selector outranks an element selector.
    // white-space:pre keeps runs of spaces in texts.
    out_ += "</title>\n<style>path,ellipse{fill:none;stroke-linejoin:round}"
            "text{white-space:pre}</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
}

// The buffer is emptied even after a failure, so memory stays bounded while later drawing calls go
// on without effect.
void TSvgCanvas::Flush() {
    if (!failed_ && !out_.empty() && !sink_.Write(out_))
        failed_ = true;
    out_.clear();
}

// May cut the output in the middle of an open path; the next piece simply continues the attribute.
void TSvgCanvas::AfterDrawing() {
    if (out_.size() >= FlushSize)
        Flush();
}

// Returns the class number for the current pen and writes its style element on first use. Since
// that goes straight into out_, no tag or path may be open at that moment.
int TSvgCanvas::PenClass() {
    const auto key = std::make_tuple(pen_.color, pen_.width, static_cast<int>(pen_.style));
    auto it = pens_.find(key);
    if (it != pens_.end())
        return it->second;
    const int id = nextClass_++;
    pens_.emplace(key, id);
    // Widths of 0 and 1 are left out because SVG's default stroke width is 1.
    const bool wide = pen_.width > 1;
    out_ += "<style>.c";
    AppendNumber(out_, id);
    out_ += "{stroke:";
    AppendColor(out_, pen_.color);
    if (wide) {
        out_ += ";stroke-width:";
        AppendNumber(out_, pen_.width);
    }
    // Indexed by the numeric value of the pen style, so the order here must match the enumerators.
    // Each digit is one dash or gap length and is multiplied by the pen width: "4 2" at width 3
    // becomes "12 6".
    static const char* const patterns[] = {"", "4 2", "1 2", "4 2 1 2", "4 2 1 2 1 2", ""};
    const char* pattern = patterns[static_cast<int>(pen_.style)];
    if (*pattern) {
        out_ += ";stroke-dasharray:";
        const int scale = std::max(1, pen_.width);
        for (const char* p = pattern; *p; ++p) {
            if (*p == ' ')
                out_.push_back(' ');
            else
                AppendNumber(out_, (*p - '0') * scale);
        }
    } else if (wide) {
        // Wide solid lines end round; dashed lines end flat so that their gaps stay open.
        out_ += ";stroke-linecap:round";
    }
    out_ += "}</style>\n";
    return id;
}

int TSvgCanvas::BrushClass(TColor color) {
    auto it = brushes_.find(color);
    if (it != brushes_.end())
        return it->second;
    // Pens, brushes and fonts draw from the same counter, so a class name is never used twice.
    const int id = nextClass_++;
    brushes_.emplace(color, id);
    out_ += "<style>.c";
    AppendNumber(out_, id);
    out_ += "{fill:";
    AppendColor(out_, color);
    out_ += "}</style>\n";
    return id;
}

int TSvgCanvas::FontClass() {
    // The key holds the resulting size, so heights of 12 and -12 share a class.
    const int size = FontSize();
    const auto key = std::make_tuple(font_.face, font_.fixedPitch, size, font_.color);
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return it->second;
    const int id = nextClass_++;
    fonts_.emplace(key, id);
    out_ += "<style>.c";
    AppendNumber(out_, id);
    out_ += "{font-family:";
    if (!font_.face.empty()) {
        out_.push_back('\'');
        // Characters that could end the quoted name or break the surrounding XML are dropped, not
        // escaped.
        for (char c : font_.face)
            if (c != '\'' && c != '<' && c != '>' && c != '&' && c != '\\' &&
                static_cast<unsigned char>(c) >= 0x20)
                out_.push_back(c);
        out_ += "',";
    }
    out_ += GenericFamily(StandardFont());
    out_ += ";font-size:";
    AppendNumber(out_, size);
    out_ += "px;fill:";
    AppendColor(out_, font_.color);
    out_ += "}</style>\n";
    return id;
}

void TSvgCanvas::AppendPoint(TDevPoint point) {
    AppendNumber(out_, point.x);
    // A minus sign already separates two numbers, so the space is saved: (10, 5) gives "10 5" and
    // (10, -5) gives "10-5".
    if (point.y >= 0)
        out_.push_back(' ');
    AppendNumber(out_, point.y);
}

void TSvgCanvas::AppendDelta(int dx, int dy) {
    AppendNumber(out_, dx);
    if (dy >= 0)
        out_.push_back(' ');
    AppendNumber(out_, dy);
}

// Does nothing when no path is open, so callers need not check.
void TSvgCanvas::EndPath() {
    if (!runOpen_)
        return;
    out_ += "\"/>\n";
    runOpen_ = false;
}

void TSvgCanvas::PrepareStroke() {
    // The old path must be closed before PenClass runs, or a new style element would land inside
    // its d attribute. StartRun then resets the segment count, which makes RunEndsAt false and
    // forces the first line to write an absolute move.
    if (runOpen_ && !RunGoesOn(MaxPathSegments))
        EndPath();
    if (!runOpen_) {
        const int id = PenClass();
        out_ += "<path class=\"c";
        AppendNumber(out_, id);
        out_ += "\" d=\"";
        StartRun();
    }
}

void TSvgCanvas::DrawLine(TDevPoint from, TDevPoint to) {
    if (pen_.style == TPenStyle::Clear)
        return;
    PrepareStroke();
    // The move is needed only where the line does not continue the last one. From (10, 20) to (15,
    // 18) gives "M10 20l5-2"; going on to (15, 30) adds just "l0 12".
    if (!RunEndsAt(from)) {
        out_.push_back('M');
        AppendPoint(from);
    }
    out_.push_back('l');
    AppendDelta(to.x - from.x, to.y - from.y);
    AddToRun(to);
    AfterDrawing();
}

void TSvgCanvas::Polyline(const TDevPoint* points, std::size_t count) {
    if (count < 2 || pen_.style == TPenStyle::Clear)
        return;
    PrepareStroke();
    // The buffer only grows, so later polylines reuse its memory.
    if (kept_.size() < count)
        kept_.resize(count);
    const std::size_t n = KeepTurningPoints(points, count, kept_.data());
    if (!RunEndsAt(kept_[0])) {
        out_.push_back('M');
        AppendPoint(kept_[0]);
    }
    // One "l" serves all the pairs after it. Differences are taken between kept points, so a
    // dropped point does not shift those that follow.
    out_.push_back('l');
    for (std::size_t i = 1; i < n; ++i) {
        if (i > 1 && kept_[i].x - kept_[i - 1].x >= 0)
            out_.push_back(' ');
        AppendDelta(kept_[i].x - kept_[i - 1].x, kept_[i].y - kept_[i - 1].y);
    }
    AddToRun(kept_[n - 1]);
    AfterDrawing();
}

// The attribute goes into a separate string because PenClass and BrushClass may append style
// elements to out_ meanwhile. With both a pen and a brush the result looks like class="c0 c1".
bool TSvgCanvas::ShapeClass(std::string& out) {
    const bool stroke = pen_.style != TPenStyle::Clear;
    const bool fill = brush_.style == TBrushStyle::Solid;
    if (!stroke && !fill)
        return false;
    // Style elements go out before the shape that uses them.
    const int penId = stroke ? PenClass() : -1;
    const int brushId = fill ? BrushClass(brush_.color) : -1;
    out = " class=\"";
    if (stroke) {
        out.push_back('c');
        AppendNumber(out, penId);
    }
    if (fill) {
        if (stroke)
            out.push_back(' ');
        out.push_back('c');
        AppendNumber(out, brushId);
    }
    out.push_back('"');
    return true;
}

void TSvgCanvas::Polygon(const TDevPoint* points, std::size_t count) {
    if (count == 0)
        return;
    // Has to come before ShapeClass, which may write style elements.
    EndPath();
    std::string cls;
    if (!ShapeClass(cls))
        return;
    out_ += "<path";
    out_ += cls;
    out_ += " fill-rule=\"evenodd\" d=\"M";
    AppendPoint(points[0]);
    out_.push_back('l');
    for (std::size_t i = 1; i < count; ++i) {
        if (i > 1 && points[i].x - points[i - 1].x >= 0)
            out_.push_back(' ');
        AppendDelta(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    out_ += "z\"/>\n";
    AfterDrawing();
}

void TSvgCanvas::Ellipse(const TDevRect& rect) {
    EndPath();
    std::string cls;
    if (!ShapeClass(cls))
        return;
    const TDevRect r = NormaliseRect(rect);
    out_ += "<ellipse";
    out_ += cls;
    out_ += " cx=\"";
    // Centres and radii are halves of whole numbers, so one decimal is exact: edges 0 and 5 give
    // 2.5.
    AppendDecimal(out_, (r.left + r.right) / 2.0, 1);
    out_ += "\" cy=\"";
    AppendDecimal(out_, (r.top + r.bottom) / 2.0, 1);
    out_ += "\" rx=\"";
    AppendDecimal(out_, (r.right - r.left) / 2.0, 1);
    out_ += "\" ry=\"";
    AppendDecimal(out_, (r.bottom - r.top) / 2.0, 1);
    out_ += "\"/>\n";
    AfterDrawing();
}

void TSvgCanvas::Pie(const TDevRect& rect, double startAngle, double endAngle) {
    EndPath();
    std::string cls;
    if (!ShapeClass(cls))
        return;
    // Angles are in degrees. An end at or before the start gets one turn added: 300 to 30 gives
    // -270, then 90. Equal angles therefore make a full pie.
    double span = endAngle - startAngle;
    if (span <= 0.0)
        span += 360.0;
    const TDevRect r = NormaliseRect(rect);
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0;
    const double ry = (r.bottom - r.top) / 2.0;
    auto point = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        AppendDecimal(out_, cx + rx * std::cos(a), 2);
        out_.push_back(' ');
        // The sine is subtracted because y grows downwards, so angles run counter-clockwise on the
        // screen.
        AppendDecimal(out_, cy - ry * std::sin(a), 2);
    };
    auto arc = [&](double to, bool large) {
        out_ += "A";
        AppendDecimal(out_, rx, 2);
        out_.push_back(' ');
        AppendDecimal(out_, ry, 2);
        // Counter-clockwise on the screen is the negative sweep with y down.
        out_ += large ? " 0 1 0 " : " 0 0 0 ";
        point(to);
    };
    out_ += "<path";
    out_ += cls;
    out_ += " d=\"M";
    AppendDecimal(out_, cx, 2);
    out_.push_back(' ');
    AppendDecimal(out_, cy, 2);
    out_.push_back('L');
    point(startAngle);
    // One arc cannot go all the way round: a full pie takes two halves.
    if (span >= 359.999) {
        arc(startAngle + 180.0, false);
        arc(startAngle + 360.0, false);
    } else {
        // Two arcs of the same ellipse join the points in this direction; the large flag selects
        // the longer one when the span exceeds 180 degrees.
        arc(startAngle + span, span > 180.0);
    }
    out_ += "z\"/>\n";
    AfterDrawing();
}

void TSvgCanvas::DrawText(TDevPoint at, std::u16string_view text, const std::string&) {
    if (text.empty())
        return;
    // An empty text has returned by now and leaves the open path alone. From here the order is
    // fixed: close the path, declare the font class, then begin the text element.
    EndPath();
    const int id = FontClass();
    out_ += "<text class=\"c";
    AppendNumber(out_, id);
    out_ += "\" x=\"";
    AppendNumber(out_, at.x);
    out_ += "\" y=\"";
    AppendNumber(out_, at.y);
    out_.push_back('"');
    if (font_.escapement != 0) {
        out_ += " transform=\"rotate(";
        // The escapement is in tenths of a degree counter-clockwise while SVG rotates clockwise,
        // hence the minus: 900 becomes -90, turned about the text's own start point.
        AppendDecimal(out_, -font_.escapement / 10.0, 1);
        out_.push_back(' ');
        AppendPoint(at);
        out_ += ")\"";
    }
    out_.push_back('>');
    AppendEscaped(out_, Utf16ToUtf8(text));
    out_ += "</text>\n";
    AfterDrawing();
}

// Must be called, since nothing else closes the document or writes the text still in the buffer.
// Further calls only return the result again.
bool TSvgCanvas::Finish() {
    if (!finished_) {
        finished_ = true;
        EndPath();
        out_ += "</svg>\n";
        Flush();
    }
    return !failed_;
}
