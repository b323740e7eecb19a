#pragma once
// Common ground of the surfaces that write vector files: the current pen, brush, font and
// position, and text metrics from the standard PDF fonts' width tables (no font files needed).

#include "canvas.h"
#include "stdfonts.h"

#include <string>
#include <string_view>

// True when the two pens draw the same stroke (the mode does not matter in a file).
inline bool SameStroke(const TPen& a, const TPen& b) {
    return a.color == b.color && a.width == b.width && a.style == b.style;
}

class TVectorCanvas : public TStateCanvas {
public:
    bool SetFont(const TFontSpec& font) override;

    TDevPoint PenPos() const override { return pos_; }
    void MoveTo(TDevPoint point) override { pos_ = point; }
    void LineTo(TDevPoint point) override;
    void TextOut(TDevPoint point, std::u16string_view text) override;
    TDevSize TextExtent(std::u16string_view text) override;
    int AverageCharWidth() override;

    // The standard font standing in for the current font's face.
    TStandardFont StandardFont() const { return standardFont_; }
    // Size of the current font in pixels (its em).
    int FontSize() const;

protected:
    virtual void DrawLine(TDevPoint from, TDevPoint to) = 0;
    // A text on its baseline in the current font; winAnsi holds the same text as WinAnsi bytes.
    virtual void DrawText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) = 0;

    // Lines drawn one after the other with the same pen form one run (one path in the file).
    // True when the next line with the current pen may join the open run.
    bool RunGoesOn(int maxSegments) const {
        return runOpen_ && SameStroke(runPen_, pen_) && runSegments_ < maxSegments;
    }
    // True when a line starting at the point goes on from where the run ended.
    bool RunEndsAt(TDevPoint point) const { return runSegments_ > 0 && runEnd_ == point; }
    void StartRun() {
        runOpen_ = true;
        runPen_ = pen_;
        runSegments_ = 0;
    }
    void AddToRun(TDevPoint end) {
        runEnd_ = end;
        ++runSegments_;
    }

    TDevPoint pos_;
    bool runOpen_ = false;

private:
    TPen runPen_;
    TDevPoint runEnd_;
    int runSegments_ = 0;
    TStandardFont standardFont_ = TStandardFont::Courier;
    bool standardFontKnown_ = false;
};

// Compact decimal numbers for text formats: integers as they are, other values with at most
// the given decimals and no trailing zeros ("0.5", "12", "-3.25").
void AppendNumber(std::string& out, long long value);
void AppendDecimal(std::string& out, double value, int decimals);
