#pragma once
// A drawing surface that streams a one-page PDF file. Coordinates are device pixels of the page
// at the given resolution, y down; the page content goes out in deflated pieces as it grows, so
// memory stays small whatever the drawing. Lines drawn one after the other with the same pen
// form one path; polygons, ellipses and pies are path operators; texts use the standard PDF
// fonts in WinAnsi encoding.

#include "bytesink.h"
#include "vectorcanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class TPdfCanvas : public TVectorCanvas {
public:
    // A page of widthMm by heightMm millimetres; writes the file's header at once.
    TPdfCanvas(TByteSink& sink, double widthMm, double heightMm, int dotsPerInch);
    ~TPdfCanvas() override;
    TPdfCanvas(const TPdfCanvas&) = delete;
    TPdfCanvas& operator=(const TPdfCanvas&) = delete;

    int DeviceWidth() const { return deviceWidth_; }
    int DeviceHeight() const { return deviceHeight_; }
    // Document information, written by Finish.
    std::string Title;
    std::string Creator;

    void Polyline(const TDevPoint* points, std::size_t count) override;
    void Polygon(const TDevPoint* points, std::size_t count) override;
    void Ellipse(const TDevRect& rect) override;
    void Pie(const TDevRect& rect, double startAngle, double endAngle) override;

    // Writes the rest of the file; false when any write failed.
    bool Finish();

protected:
    void DrawLine(TDevPoint from, TDevPoint to) override;
    void DrawText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) override;

private:
    void Emit(std::string_view data);
    void BeginObject(std::uint32_t number);
    std::uint32_t NewObject();
    void EndPath();
    void PrepareStroke();
    void ApplyStroke();
    void ApplyFill(TColor color);
    void AppendPoint(TDevPoint point);
    // Ends the open run and sets the state for a closed shape; false when it draws nothing.
    bool BeginShape(bool& stroke, bool& fill);
    void PaintClosed(bool stroke, bool fill, bool evenOdd);
    void AfterDrawing();
    void FlushContent();
    void AppendCurvesOfEllipse(const TDevRect& rect, double startAngle, double span,
                               bool moveToStart);

    TByteSink& sink_;
    bool failed_ = false;
    bool finished_ = false;
    std::uint64_t written_ = 0;
    double widthPt_;
    double heightPt_;
    int deviceWidth_;
    int deviceHeight_;
    double unit_;
    std::vector<std::uint64_t> offsets_;
    std::vector<std::uint32_t> contents_;
    std::string content_;
    std::string compressed_;
    std::vector<TDevPoint> kept_;
    void* compressor_ = nullptr;
    // Graphics state already set in the content.
    bool strokeSet_ = false;
    TPen strokePen_;
    bool fillSet_ = false;
    TColor fillColor_ = 0;
    unsigned usedFonts_ = 0;
};
