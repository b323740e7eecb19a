#pragma once
// A drawing surface that streams an SVG file in device pixels. Each pen, brush and text font
// gets one style class, declared where it is first used; lines drawn one after the other with
// the same pen form one path of relative moves with integer numbers.

#include "bytesink.h"
#include "vectorcanvas.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

class TSvgCanvas : public TVectorCanvas {
public:
    // Writes the document's start at once: a white page of width by height pixels.
    TSvgCanvas(TByteSink& sink, int width, int height, const std::string& title);
    TSvgCanvas(const TSvgCanvas&) = delete;
    TSvgCanvas& operator=(const TSvgCanvas&) = delete;

    void Polyline(const TDevPoint* points, std::size_t count) override;
    void Polygon(const TDevPoint* points, std::size_t count) override;
    void Ellipse(const TDevRect& rect) override;
    void Pie(const TDevRect& rect, double startAngle, double endAngle) override;

    // Closes the document; false when any write failed.
    bool Finish();

protected:
    void DrawLine(TDevPoint from, TDevPoint to) override;
    void DrawText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) override;

private:
    void EndPath();
    void PrepareStroke();
    int PenClass();
    int BrushClass(TColor color);
    int FontClass();
    // The class attribute for a closed shape with the current pen and brush; false when the
    // shape draws nothing.
    bool ShapeClass(std::string& out);
    void AppendPoint(TDevPoint point);
    void AppendDelta(int dx, int dy);
    void AfterDrawing();
    void Flush();

    TByteSink& sink_;
    bool failed_ = false;
    bool finished_ = false;
    std::string out_;
    std::vector<TDevPoint> kept_;
    std::map<std::tuple<TColor, int, int>, int> pens_;
    std::map<TColor, int> brushes_;
    std::map<std::tuple<std::string, bool, int, TColor>, int> fonts_;
    int nextClass_ = 0;
};
