/*
 * Works out window rectangles within an area, either overlapping in steps or side by side in
 * columns.
 */
#include "mdiarrange.h"

#include <algorithm>
#include <cmath>

QRect CascadeRect(QSize area, int index, int step) {
    step = std::max(1, step);
    const int staggers = area.height() / (3 * step);
    // An area of 800 x 600 with step 20 has 10 staggers: index 12 wraps to offset 20, and windows
    // are 600 x 400.
    const int offset = step * (std::max(0, index) % (staggers + 1));
    const QSize size(std::max(1, area.width() - staggers * step),
                     std::max(1, area.height() - staggers * step));
    return QRect(QPoint(offset, offset), size);
}

std::vector<QRect> TileRects(QSize area, int count, bool horizontal) {
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    int rows = std::max(1, int(std::sqrt(double(count))));
    int columns = count / rows;
    if (horizontal)
        std::swap(rows, columns);
    const int width = area.width() / columns;
    int placed = 0;
    for (int column = 0, x = 0; column < columns; ++column, x += width) {
        // The last column takes what is left: 5 windows make columns of 2 and 3.
        if (column == columns - 1)
            rows = count - placed;
        const int height = area.height() / rows;
        for (int row = 0, y = 0; row < rows && placed < count; ++row, ++placed, y += height)
            rects.emplace_back(x, y, width, height);
    }
    return rects;
}
