/*
 * Fits a drawing box into the device area, derives the world window from the scales, and
 * calibrates the text aspect on the canvas font.
 */
#include "viewport.h"

#include <algorithm>
#include <cmath>

void TViewPort::UpdateWorldWindow() {
    WorldWidth = DeviceWidth / XScale;
    // Negative while YScale is, which puts WorldBottom below Top: 100 pixels at -2 give -50.
    WorldHeight = DeviceHeight / YScale;
    WorldRight = Left + WorldWidth;
    WorldBottom = Top + WorldHeight;
}

void TViewPort::FitRect(const TPoint2& corner1, const TPoint2& corner2) {
    const double dx = std::fabs(corner2.x - corner1.x);
    const double dy = std::fabs(corner2.y - corner1.y);
    if (dx == 0.0 || dy == 0.0)
        return;
    const double s = std::min(DeviceHeight / dy, DeviceWidth / dx) * 0.98;
    // Returns before a member is changed, so the old view stays.
    if (s == 0.0 || s >= 1000.0 || !std::isfinite(s))
        return;
    const int boxLeft = DeviceWidth / 2 - RoundToInt(dx * s / 2.0);
    const int boxTop = DeviceHeight / 2 - RoundToInt(dy * s / 2.0);
    XScale = s;
    YScale = -s;
    Left = std::min(corner1.x, corner2.x) - boxLeft / s;
    Top = std::max(corner1.y, corner2.y) + boxTop / s;
    UpdateWorldWindow();
}

void TViewPort::SetTextFont(const std::string& face) {
    if (!Canvas)
        return;
    TFontSpec font = Canvas->Font();
    font.face = face;
    font.height = -100;
    font.escapement = 0;
    Canvas->SetFont(font);
    const int w = Canvas->AverageCharWidth();
    // An average width of 60 at height 100 gives 0.9375 / 0.6 = 1.5625, the default.
    if (w > 0)
        TextAspect = 0.9375 / (w / 100.0);
}
