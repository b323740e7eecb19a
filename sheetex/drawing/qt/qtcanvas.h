#pragma once
// The drawing surface on a QPainter: screen, printer and images. Pen, brush and font changes are
// applied to the painter only when something is drawn with them.

#include "canvas.h"
#include "thinlines.h"

#include <QFont>
#include <QPen>
#include <QSize>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

class QPainter;

// An image's pixels (32 bits each, null when there are none), its row length in bytes and size.
struct TQtImageRows {
    const unsigned char* pixels = nullptr;
    std::ptrdiff_t rowBytes = 0;
    int width = 0;
    int height = 0;
};

class TQtCanvas : public TCanvas {
public:
    // The painter is not owned and must outlive the canvas.
    explicit TQtCanvas(QPainter& painter);
    ~TQtCanvas() override;
    TQtCanvas(const TQtCanvas&) = delete;
    TQtCanvas& operator=(const TQtCanvas&) = delete;

    TPen Pen() const override { return pen_; }
    void SetPen(const TPen& pen) override;
    TBrush Brush() const override { return brush_; }
    void SetBrush(const TBrush& brush) override;
    TFontSpec Font() const override { return font_; }
    bool SetFont(const TFontSpec& font) override;

    TDevPoint PenPos() const override;
    void MoveTo(TDevPoint point) override;
    void LineTo(TDevPoint point) override;
    void Polyline(const TDevPoint* points, std::size_t count) override;
    void Polygon(const TDevPoint* points, std::size_t count) override;
    void Ellipse(const TDevRect& rect) override;
    void Pie(const TDevRect& rect, double startAngle, double endAngle) override;
    void TextOut(TDevPoint point, std::u16string_view text) override;
    TDevSize TextExtent(std::u16string_view text) override;
    int AverageCharWidth() override;

    // The Qt pen for a canvas pen: 0 and 1 pixel pens are cosmetic (the thinnest line), wide
    // dashed pens keep their dashes (Qt scales the pattern with the width, with flat ends).
    static QPen MakeQPen(const TPen& pen);
    static QFont MakeQFont(const TFontSpec& font);
    static QColor MakeQColor(TColor color);

private:
    void ApplyPen();
    // The Qt pen of a canvas pen, made once for the last few pens.
    const QPen& QtPen(const TPen& pen);
    void ApplyBrush();
    void ApplyFont();
    // True when the current pen's lines go straight into the image's pixels.
    bool WritesLines() const;

    QPainter& painter_;
    TPen pen_;
    TBrush brush_;
    TFontSpec font_;
    QFont qfont_;
    QString fontKey_;
    std::size_t fontHash_ = 0;
    double ascent_ = 0.0;
    struct TKnownFont {
        std::string face;
        int height = 0;
        bool fixedPitch = false;
        QFont font;
        QString key;
        std::size_t keyHash = 0;
        double ascent = 0.0;
        bool made = false;
    };
    std::array<TKnownFont, 8> knownFonts_;
    std::size_t nextKnownFont_ = 0;
    mutable TDevPoint pos_;
    mutable QString pendingAdvance_;
    mutable QFont pendingFont_;
    mutable bool advancePending_ = false;
    bool penDirty_ = true;
    bool brushDirty_ = true;
    bool fontDirty_ = true;
    TPenMode appliedMode_ = TPenMode::Copy;
    TPen appliedPen_;
    bool penApplied_ = false;
    bool clipSet_ = false;
    // The device's size where canvas points are device pixels on a raster image, else empty.
    QSize rasterSize_;
    // The image the canvas draws on, where it is one of 32-bit pixels: the memory under a shape
    // is asked for before Qt draws it.
    TQtImageRows rows_;
    // Thin lines are written into the image by the canvas itself where Qt would write the same
    // pixels there (an image of 32-bit pixels Qt blends into, drawn on unmoved, opaque); it
    // follows the pen's style.
    std::optional<TThinLines> thinLines_;
    struct TKnownPen {
        TPen pen;
        QPen qpen;
        bool made = false;
    };
    std::array<TKnownPen, 16> knownPens_;
    std::size_t nextKnownPen_ = 0;
};

// Installs the process-wide screen text measure (font-qualified text widths) on Qt's font
// metrics. Needs a QGuiApplication; without one the core's estimate stays.
void InstallQtTextMeasure();
