/*
 * Each drawing method takes a snapshot from Record, adds its own geometry or text and appends it
 * to calls, so the list keeps call order and later state changes leave earlier entries alone.
 * MoveTo, LineTo and TextOut also move pos_, which the next LineTo starts from; the other shapes
 * leave it where it was.
 */
#include "recordingcanvas.h"

#include "codepage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool TRecordingCanvas::SetFont(const TFontSpec& font) {
    // A refused font returns before any change, so later records keep the previous font and
    // fontsMade stays put.
    if (failFonts ||
        std::find(failingFaces.begin(), failingFaces.end(), font.face) != failingFaces.end())
        return false;
    if (font.face != font_.face || font.height != font_.height ||
        font.escapement != font_.escapement || font.fixedPitch != font_.fixedPitch)
        ++fontsMade;
    font_ = font;
    return true;
}

TCanvasCall TRecordingCanvas::Record(const char* op) const {
    TCanvasCall call;
    call.op = op;
    call.pen = pen_;
    call.brush = brush_;
    call.font = font_;
    return call;
}

void TRecordingCanvas::MoveTo(TDevPoint point) {
    TCanvasCall call = Record("MoveTo");
    call.points = {point};
    calls.push_back(std::move(call));
    pos_ = point;
}

void TRecordingCanvas::LineTo(TDevPoint point) {
    TCanvasCall call = Record("LineTo");
    // Needs pos_ as it was before this call, so it is updated last.
    call.points = {pos_, point};
    calls.push_back(std::move(call));
    pos_ = point;
}

void TRecordingCanvas::Polyline(const TDevPoint* points, std::size_t count) {
    TCanvasCall call = Record("Polyline");
    call.points.assign(points, points + count);
    calls.push_back(std::move(call));
}

void TRecordingCanvas::Polygon(const TDevPoint* points, std::size_t count) {
    TCanvasCall call = Record("Polygon");
    call.points.assign(points, points + count);
    calls.push_back(std::move(call));
}

void TRecordingCanvas::Ellipse(const TDevRect& rect) {
    TCanvasCall call = Record("Ellipse");
    call.rect = rect;
    calls.push_back(std::move(call));
}

void TRecordingCanvas::Pie(const TDevRect& rect, double startAngle, double endAngle) {
    TCanvasCall call = Record("Pie");
    call.rect = rect;
    call.startAngle = startAngle;
    call.endAngle = endAngle;
    calls.push_back(std::move(call));
}

void TRecordingCanvas::TextOut(TDevPoint point, std::u16string_view text) {
    TCanvasCall call = Record("TextOut");
    call.points = {point};
    call.text = Utf16ToUtf8(text);
    calls.push_back(std::move(call));
    // Advances along x only, whatever the font's escapement.
    pos_ = {point.x + TextExtent(text).cx, point.y};
}

TDevSize TRecordingCanvas::TextExtent(std::u16string_view text) {
    // Counts UTF-16 units, so a surrogate pair is two characters wide: at height 10 it measures
    // 12.
    return {static_cast<int>(text.size()) * AverageCharWidth(), std::abs(font_.height)};
}

int TRecordingCanvas::AverageCharWidth() {
    // The height may be negative: -12 gives 7.2, rounded to 7.
    return static_cast<int>(std::lround(0.6 * std::abs(font_.height)));
}
