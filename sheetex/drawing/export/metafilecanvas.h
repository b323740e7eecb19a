#pragma once
// Drawing surfaces that record enhanced (EMF) and Windows (WMF) metafiles through libUEMF. The
// metafile is built in memory by the library and written to a temporary file beside the target,
// renamed into place when complete. Pens, brushes and fonts become metafile objects when a
// drawing call first needs them.

#include "vectorcanvas.h"

#include <cstdint>
#include <string>
#include <vector>

// Size and reference of a metafile: the device area in pixels, the picture's frame in
// hundredths of a millimetre, and the screen whose pixels the coordinates are.
struct TMetafileFrame {
    int deviceWidth = 0;
    int deviceHeight = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int screenWidthPixels = 1920;
    int screenHeightPixels = 1080;
    int screenWidthMm = 508;
    int screenHeightMm = 286;
};

class TMetafileCanvas : public TVectorCanvas {
public:
    ~TMetafileCanvas() override;
    TMetafileCanvas(const TMetafileCanvas&) = delete;
    TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

    // False when the temporary file could not be opened.
    bool IsOpen() const { return track_ != nullptr; }

    void Polyline(const TDevPoint* points, std::size_t count) override;
    void Polygon(const TDevPoint* points, std::size_t count) override;
    void Ellipse(const TDevRect& rect) override;
    void Pie(const TDevRect& rect, double startAngle, double endAngle) override;
    // Ends the metafile and renames it over the target; false with the reason in error.
    virtual bool Finish(std::string& error) = 0;

protected:
    explicit TMetafileCanvas(const std::string& path);
    // Selects the current pen, brush or font (and text colour), making objects as needed.
    void UsePen();
    void UseBrush();
    void UseFont();
    bool Fills() const { return brush_.style == TBrushStyle::Solid; }
    bool Strokes() const { return pen_.style != TPenStyle::Clear; }
    bool Commit(bool written, std::string& error);

    void DrawLine(TDevPoint from, TDevPoint to) override;
    void DrawText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) override;

    virtual void SelectNewPen(const TPen& pen) = 0;
    virtual void SelectNewBrush(const TBrush& brush) = 0;
    virtual void SelectNewFont(const TFontSpec& font) = 0;
    virtual void SetTextColor(TColor color) = 0;
    // The records of a drawing call, the objects it needs already selected; rectangles come
    // normalised, a pie with the points on its ellipse where the arc starts and ends.
    virtual void RecordLine(TDevPoint from, TDevPoint to) = 0;
    virtual void RecordPolyline(const TDevPoint* points, std::size_t count) = 0;
    virtual void RecordPolygon(const TDevPoint* points, std::size_t count) = 0;
    virtual void RecordEllipse(const TDevRect& rect) = 0;
    virtual void RecordPie(const TDevRect& rect, TDevPoint start, TDevPoint end) = 0;
    virtual void RecordText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) = 0;

    std::string target_;
    std::string temporary_;
    void* track_ = nullptr;
    void* handles_ = nullptr;
    bool failed_ = false;

private:
    std::vector<TDevPoint> kept_;
    bool penSet_ = false;
    TPen pen0_;
    bool brushSet_ = false;
    TBrush brush0_;
    bool fontSet_ = false;
    TFontSpec font0_;
    bool textColorSet_ = false;
    TColor textColor_ = 0;
};

class TEmfCanvas : public TMetafileCanvas {
public:
    TEmfCanvas(const std::string& path, const TMetafileFrame& frame);
    ~TEmfCanvas() override;

    bool Finish(std::string& error) override;

protected:
    void SelectNewPen(const TPen& pen) override;
    void SelectNewBrush(const TBrush& brush) override;
    void SelectNewFont(const TFontSpec& font) override;
    void SetTextColor(TColor color) override;
    void RecordLine(TDevPoint from, TDevPoint to) override;
    void RecordPolyline(const TDevPoint* points, std::size_t count) override;
    void RecordPolygon(const TDevPoint* points, std::size_t count) override;
    void RecordEllipse(const TDevRect& rect) override;
    void RecordPie(const TDevRect& rect, TDevPoint start, TDevPoint end) override;
    void RecordText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) override;

private:
    void Append(char* record);
    void SelectInPlaceOf(std::uint32_t made, std::uint32_t old);
    void RecordPoints(const TDevPoint* points, std::size_t count, bool closed);

    std::uint32_t penHandle_ = 0;
    std::uint32_t brushHandle_ = 0;
    std::uint32_t fontHandle_ = 0;
};

// Windows metafile coordinates are 16-bit: a device area larger than that is scaled down by a
// whole factor, and the placeable header keeps the picture's size.
class TWmfCanvas : public TMetafileCanvas {
public:
    TWmfCanvas(const std::string& path, const TMetafileFrame& frame);
    ~TWmfCanvas() override;

    bool Finish(std::string& error) override;

    int Divisor() const { return divisor_; }

protected:
    void SelectNewPen(const TPen& pen) override;
    void SelectNewBrush(const TBrush& brush) override;
    void SelectNewFont(const TFontSpec& font) override;
    void SetTextColor(TColor color) override;
    void RecordLine(TDevPoint from, TDevPoint to) override;
    void RecordPolyline(const TDevPoint* points, std::size_t count) override;
    void RecordPolygon(const TDevPoint* points, std::size_t count) override;
    void RecordEllipse(const TDevRect& rect) override;
    void RecordPie(const TDevRect& rect, TDevPoint start, TDevPoint end) override;
    void RecordText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) override;

private:
    void Append(char* record);
    void SelectInPlaceOf(std::uint32_t made, std::uint32_t old);
    std::int16_t Scaled(int value) const;

    int divisor_ = 1;
    std::uint32_t penHandle_ = 0;
    std::uint32_t brushHandle_ = 0;
    std::uint32_t fontHandle_ = 0;
};
