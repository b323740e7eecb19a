/*
 * Puts one drawing on the page that is current in a print target. PrintDrawingPage picks the box,
 * points the view at the target's canvas, has SetPrintMapping set scale and origin, and sets font
 * and draw mode before the drawing draws itself. View and drawing stay changed afterwards, so the
 * next page sets them again.
 */
#include "printpage.h"

#include "drawing.h"
#include "viewport.h"

#include <algorithm>

void SetPrintMapping(TViewPort& view, const TDrawingWindow& box, int width, int height,
                     double dotsPerInchX, double dotsPerInchY, bool toFit) {
    // A box that cannot be fitted leaves a plain mapping, not the previous drawing's.
    view.Left = 0.0;
    view.Top = 0.0;
    view.XScale = 1.0;
    view.YScale = -1.0;
    view.DeviceWidth = width;
    view.DeviceHeight = height;
    const auto& [a, b] = box;
    if (toFit) {
        view.FitRect(a, b);
        return;
    }
    view.XScale = dotsPerInchX / 25.4;
    // Device y grows downwards, so the vertical scale is negative. At 254 dots per inch one unit
    // is 10 pixels.
    view.YScale = -(dotsPerInchY / 25.4);
    view.Left = std::min(a.x, b.x) - 1.0;
    view.Top = std::max(a.y, b.y) + 1.0;
}

std::string PrintFontOf(const TDrawing& drawing, const TPrintOptions& options) {
    if (!options.font.empty())
        return options.font;
    return drawing.FontName.empty() ? "DejaVu Sans Mono" : drawing.FontName;
}

void PrintDrawingPage(TDrawing& drawing, TViewPort& view, TPrintTarget& target,
                      const TPrintOptions& options, const std::optional<TDrawingWindow>& window) {
    TDrawingWindow box;
    if (window) {
        box = *window;
    } else {
        drawing.ComputeExtents();
        drawing.GetExtents(box.first, box.second);
    }
    view.Canvas = &target.Canvas();
    SetPrintMapping(view, box, target.PageWidth(), target.PageHeight(), target.DotsPerInchX(),
                    target.DotsPerInchY(), options.toFit);
    const std::string face = PrintFontOf(drawing, options);
    view.SetTextFont(face);
    drawing.SetFontName(face);
    view.SetDrawMode(options.colours ? 3 : 2);
    const bool clip = window && !options.toFit;
    if (clip) {
        // Needs the mapping set above. A window 100 units wide at 10 pixels per unit ends at pixel
        // 1020, margins included.
        const TDevPoint end = view.WorldToDevice(
            {std::max(box.first.x, box.second.x) + 1.0, std::min(box.first.y, box.second.y) - 1.0});
        target.SetClip({0, 0, end.x, end.y});
    }
    drawing.Draw(view);
    if (clip)
        target.RestoreClip();
}
