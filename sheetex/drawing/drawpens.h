#pragma once
// Internal helpers of the entity drawing code.

#include "canvas.h"
#include "floating.h"

#include <cstddef>
#include <vector>

// Saves the canvas pen and brush and puts them back when leaving the scope, so that one entity's
// colours never leak into the next.
class TCanvasStateKeeper {
public:
    explicit TCanvasStateKeeper(TCanvas& canvas)
        : canvas_(canvas), pen_(canvas.Pen()), brush_(canvas.Brush()) {}
    ~TCanvasStateKeeper() {
        canvas_.SetPen(pen_);
        canvas_.SetBrush(brush_);
    }
    TCanvasStateKeeper(const TCanvasStateKeeper&) = delete;
    TCanvasStateKeeper& operator=(const TCanvasStateKeeper&) = delete;

private:
    TCanvas& canvas_;
    TPen pen_;
    TBrush brush_;
};

// A reused buffer of at least count device points (entities are drawn one at a time).
std::vector<TDevPoint>& DevicePointBuffer(std::size_t count);

// True when the rectangle (right and bottom edges excluded) shares area with the polygon
// (alternate fill), or touches one of its edges.
bool RectMeetsPolygon(const TDevRect& rect, const TDevPoint* polygon, std::size_t count);
