#pragma once
// A canvas that records every drawing call with the pen, brush and font in force, for tests.
// Its fonts are fixed-pitch: each character is 0.6 x the pixel height wide (rounded), so a face
// set at height 100 has an average width of 60.

#include "canvas.h"

#include <string>
#include <vector>

struct TCanvasCall {
    // "MoveTo", "LineTo", "Polyline", "Polygon", "Ellipse", "Pie", "TextOut".
    std::string op;
    std::vector<TDevPoint> points;
    TDevRect rect;
    double startAngle = 0.0;
    double endAngle = 0.0;
    // TextOut: the text as UTF-8.
    std::string text;
    TPen pen;
    TBrush brush;
    TFontSpec font;
};

class TRecordingCanvas : public TStateCanvas {
public:
    bool SetFont(const TFontSpec& font) override;

    TDevPoint PenPos() const override { return pos_; }
    void MoveTo(TDevPoint point) override;
    void LineTo(TDevPoint point) override;
    void Polyline(const TDevPoint* points, std::size_t count) override;
    void Polygon(const TDevPoint* points, std::size_t count) override;
    void Ellipse(const TDevRect& rect) override;
    void Pie(const TDevRect& rect, double startAngle, double endAngle) override;
    void TextOut(TDevPoint point, std::u16string_view text) override;
    TDevSize TextExtent(std::u16string_view text) override;
    int AverageCharWidth() override;

    // Calls that drew something (MoveTo is recorded too, it draws nothing).
    std::vector<TCanvasCall> calls;
    // Number of fonts made (successful SetFont calls that changed the font).
    int fontsMade = 0;
    // Fonts with a face in this list cannot be created.
    std::vector<std::string> failingFaces;
    // Makes every font creation fail.
    bool failFonts = false;

private:
    TCanvasCall Record(const char* op) const;

    TDevPoint pos_;
};
