#pragma once
// Where the drawing area puts its windows: the default place of a new window (one step of the
// cascade) and the cascade and tile arrangements of the Window menu. Pure geometry in the
// area's co-ordinates; every rectangle lies wholly inside the area.

#include <QRect>
#include <QSize>

#include <vector>

// The place of the index-th window of a cascade (a new window takes the next index): every
// window has the same size, the area less one step per stagger, and each is one step (a title
// bar) further right and down than the one before; after the last stagger the cascade starts
// again at the top left.
QRect CascadeRect(QSize area, int index, int step);

// Tiles for count windows, in window order: columns of windows stacked top to bottom, the last
// column taking the windows left over. Horizontal tiling gives full-width windows stacked
// top to bottom for up to three windows; vertical tiling puts them side by side.
std::vector<QRect> TileRects(QSize area, int count, bool horizontal);
