#pragma once
// The drawing surface every entity draws on. Implementations: a recording canvas for tests, a
// QPainter canvas for screen, printer and image, and later the metafile writer.

#include "colours.h"
#include "floating.h"

#include <cstddef>
#include <string>
#include <string_view>

enum class TPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
// Copy draws the pen colour; Not inverts what is under the pen (rubber band outlines).
enum class TPenMode { Copy, Not };
enum class TBrushStyle { Clear, Solid };

struct TPen {
    TColor color = 0;
    // Width in pixels; 0 and 1 both give the thinnest line the device can draw.
    int width = 0;
    TPenStyle style = TPenStyle::Solid;
    TPenMode mode = TPenMode::Copy;
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor color = 0;
    TBrushStyle style = TBrushStyle::Clear;
    bool operator==(const TBrush&) const = default;
};

struct TFontSpec {
    std::string face;
    // Negative: character height in pixels; positive: cell height in pixels.
    int height = 8;
    // Direction of the baseline in tenths of a degree, counter-clockwise.
    int escapement = 0;
    TColor color = 0;
    bool fixedPitch = false;
    bool operator==(const TFontSpec&) const = default;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    virtual TPen Pen() const = 0;
    virtual void SetPen(const TPen& pen) = 0;
    virtual TBrush Brush() const = 0;
    virtual void SetBrush(const TBrush& brush) = 0;
    virtual TFontSpec Font() const = 0;
    // Makes the font current; false when it cannot be created (the previous font stays).
    virtual bool SetFont(const TFontSpec& font) = 0;

    virtual TDevPoint PenPos() const = 0;
    virtual void MoveTo(TDevPoint point) = 0;
    // Draws from the current position to the point, which becomes the current position.
    virtual void LineTo(TDevPoint point) = 0;
    virtual void Polyline(const TDevPoint* points, std::size_t count) = 0;
    // A closed polygon, filled with the brush (alternate fill) and outlined with the pen.
    virtual void Polygon(const TDevPoint* points, std::size_t count) = 0;
    // The ellipse inscribed in the rectangle, filled with the brush, outlined with the pen.
    virtual void Ellipse(const TDevRect& rect) = 0;
    // A pie of the ellipse inscribed in the rectangle, counter-clockwise from the start angle to
    // the end angle (degrees), filled with the brush.
    virtual void Pie(const TDevRect& rect, double startAngle, double endAngle) = 0;
    // Text on its baseline at the point with a clear background, in the font (and its colour);
    // the current position becomes (x + text width, y).
    virtual void TextOut(TDevPoint point, std::u16string_view text) = 0;
    virtual TDevSize TextExtent(std::u16string_view text) = 0;
    // Average character width of the current font in pixels.
    virtual int AverageCharWidth() = 0;
};

// A canvas that keeps the pen, brush and font it is given, for back-ends that read them as they
// draw; each makes its fonts in SetFont.
class TStateCanvas : public TCanvas {
public:
    TPen Pen() const override { return pen_; }
    void SetPen(const TPen& pen) override { pen_ = pen; }
    TBrush Brush() const override { return brush_; }
    void SetBrush(const TBrush& brush) override { brush_ = brush; }
    TFontSpec Font() const override { return font_; }

protected:
    TPen pen_;
    TBrush brush_;
    TFontSpec font_;
};
