#pragma once
// One drawing on one printer page: the same for the active drawing, a picked window of it and
// every drawing of a batch.

#include "floating.h"
#include "printtarget.h"

#include <optional>
#include <utility>

class TDrawing;
class TViewPort;

// A box of drawing coordinates given by two opposite corners.
using TDrawingWindow = std::pair<TPoint2, TPoint2>;

// Maps the box onto a device area of width by height pixels: fitted (98 %, centred), or one
// drawing unit per millimetre with the box's top left corner one unit inside the area's.
void SetPrintMapping(TViewPort& view, const TDrawingWindow& box, int width, int height,
                     double dotsPerInchX, double dotsPerInchY, bool toFit);

// The face texts are printed in: the options' font, else the drawing's, else a monospaced face.
std::string PrintFontOf(const TDrawing& drawing, const TPrintOptions& options);

// Draws the drawing on the target's current page through the view: its extents, or the window
// when one is given. A window printed at 1 mm per unit is clipped to the window and its margin.
void PrintDrawingPage(TDrawing& drawing, TViewPort& view, TPrintTarget& target,
                      const TPrintOptions& options,
                      const std::optional<TDrawingWindow>& window = std::nullopt);
