#pragma once
// The measuring tool's markers, drawn over a finished frame: a yellow disc for each point taken
// (a sphere of radius h / 80 seen in the view), a line between two points, and a ring where the
// next click would snap to.

#include <optional>

#include "kelcamera.h"

class KelMeasure;
class QPainter;

void KelDrawMeasureMarkers(QPainter& painter, const KelCamera& camera, const KelRect& rect,
                           const KelMeasure& measure, const std::optional<KelVector>& hover);
