#pragma once
// The mapping between drawing coordinates (y up) and device pixels (y down), with the canvas it
// draws on and the draw mode that decides colours.

#include "canvas.h"
#include "floating.h"

#include <cstdint>

class TViewPort {
public:
    TViewPort() = default;
    explicit TViewPort(TCanvas* canvas) : Canvas(canvas) {}
    virtual ~TViewPort() = default;

    TDevPoint WorldToDevice(const TPoint2& point) const {
        return {RoundToInt((point.x - Left) * XScale), RoundToInt((point.y - Top) * YScale)};
    }
    TPoint2 DeviceToWorld(const TDevPoint& point) const {
        return {point.x / XScale + Left, point.y / YScale + Top};
    }
    // Fits the box spanned by the two corners into the device area, centred, with 2 % margin.
    void FitRect(const TPoint2& corner1, const TPoint2& corner2);
    // Sizes texts so that the face's average character is 0.9375 x the text height wide.
    void SetTextFont(const std::string& face);
    void SetDrawMode(int mode) { DrawMode = static_cast<std::uint8_t>(mode); }
    // Recomputes the world window from the device size and scales (each drawing pass does).
    void UpdateWorldWindow();

    TCanvas* Canvas = nullptr;
    // 0 inverting outline, 1 selection highlight, 2 black, 3 colour, 4 black with mark-up in
    // colour.
    std::uint8_t DrawMode = 3;
    double Left = 0.0;
    double Top = 0.0;
    double XScale = 1.0;
    double YScale = -1.0;
    int DeviceWidth = 0;
    int DeviceHeight = 0;
    double WorldWidth = 0.0;
    double WorldHeight = 0.0;
    double WorldRight = 0.0;
    double WorldBottom = 0.0;
    double HomeLeft = 0.0;
    double HomeTop = 0.0;
    double HomeRight = 0.0;
    double HomeBottom = 0.0;
    double TextAspect = 1.5625;

    // Pixel height and escapement of the last text font made in this drawing pass.
    int LastTextHeight = 0;
    int LastTextEscapement = 0;
    void ForgetTextFont() {
        LastTextHeight = 0;
        LastTextEscapement = 0;
    }
};
