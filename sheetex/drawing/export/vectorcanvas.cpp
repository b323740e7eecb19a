/*
 * Keeps the current font and position and measures texts from width tables, leaving the actual
 * output to the DrawLine and DrawText of the derived surfaces. LineTo and TextOut draw first and
 * then move the position. Measurements use the WinAnsi form of a text, scaled from thousandths of
 * the font size to pixels.
 */
#include "vectorcanvas.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

bool TVectorCanvas::SetFont(const TFontSpec& font) {
    // A refused font leaves the current one in place.
    if (std::abs(font.height) > 16384)
        return false;
    // The flag makes the first call look the face up even when it equals the initial one.
    if (!standardFontKnown_ || font.face != font_.face) {
        standardFont_ = StandardFontFor(font.face);
        standardFontKnown_ = true;
    }
    font_ = font;
    return true;
}

int TVectorCanvas::FontSize() const {
    return std::max(1, std::abs(font_.height));
}

void TVectorCanvas::LineTo(TDevPoint point) {
    DrawLine(pos_, point);
    pos_ = point;
}

void TVectorCanvas::TextOut(TDevPoint point, std::u16string_view text) {
    const std::string winAnsi = Utf16ToWinAnsi(text);
    DrawText(point, text, winAnsi);
    // Ten characters of width 600 at size 20 advance the position by 6000 * 20 / 1000 = 120
    // pixels.
    const long width = StandardTextWidth(standardFont_, winAnsi);
    pos_ = {point.x + static_cast<int>(std::lround(width * FontSize() / 1000.0)), point.y};
}

TDevSize TVectorCanvas::TextExtent(std::u16string_view text) {
    const long width = StandardTextWidth(standardFont_, Utf16ToWinAnsi(text));
    const TStandardFontMetrics& m = MetricsOf(standardFont_);
    const int size = FontSize();
    return {static_cast<int>(std::lround(width * size / 1000.0)),
            static_cast<int>(std::lround((m.top - m.bottom) * size / 1000.0))};
}

int TVectorCanvas::AverageCharWidth() {
    return static_cast<int>(
        std::lround(MetricsOf(standardFont_).averageWidth * FontSize() / 1000.0));
}

void AppendNumber(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendDecimal(std::string& out, double value, int decimals) {
    if (!std::isfinite(value))
        value = 0.0;
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    char* end = result.ptr;
    if (decimals > 0) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    // Small negative values round to minus zero: -0.04 with one decimal gives "-0.0", is trimmed
    // to "-0" and is written as "0".
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0')
        out.push_back('0');
    else
        out.append(buffer, end);
}
