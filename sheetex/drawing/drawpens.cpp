/*
 * Geometry helpers for entity drawing: a shared point buffer and a hit test of a rectangle against
 * a polygon. RectMeetsPolygon tries the cheapest test first (polygon vertices inside the
 * rectangle), then rectangle corners inside the polygon, then crossings of the edges. The other
 * functions serve the last two tests.
 */
#include "drawpens.h"

#include <algorithm>

std::vector<TDevPoint>& DevicePointBuffer(std::size_t count) {
    // The vector only grows, so its size may exceed count. A later, larger request can move the
    // storage and invalidate pointers taken from it earlier.
    static std::vector<TDevPoint> buffer;
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer;
}

namespace {

// Even-odd test of a point against the polygon.
bool PointInPolygon(double x, double y, const TDevPoint* polygon, std::size_t count) {
    bool inside = false;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const double xi = polygon[i].x, yi = polygon[i].y;
        const double xj = polygon[j].x, yj = polygon[j].y;
        // An edge counts only when its ends lie on different sides of y, so horizontal edges never
        // reach the division and a shared vertex is not counted twice.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool SegmentsMeet(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                  double dy) {
    const double d1 = Cross(cx, cy, dx, dy, ax, ay);
    const double d2 = Cross(cx, cy, dx, dy, bx, by);
    const double d3 = Cross(ax, ay, bx, by, cx, cy);
    const double d4 = Cross(ax, ay, bx, by, dx, dy);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // This is only a bounding-box check, enough because the matching cross product of zero already
    // puts the point on the line.
    auto onSegment = [](double px, double py, double qx, double qy, double rx, double ry) {
        return std::min(px, qx) <= rx && rx <= std::max(px, qx) && std::min(py, qy) <= ry &&
               ry <= std::max(py, qy);
    };
    return (d1 == 0 && onSegment(cx, cy, dx, dy, ax, ay)) ||
           (d2 == 0 && onSegment(cx, cy, dx, dy, bx, by)) ||
           (d3 == 0 && onSegment(ax, ay, bx, by, cx, cy)) ||
           (d4 == 0 && onSegment(ax, ay, bx, by, dx, dy));
}

} // namespace

bool RectMeetsPolygon(const TDevRect& rect, const TDevPoint* polygon, std::size_t count) {
    if (count < 3 || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    // The rectangle's pixels span [left, right - 1] x [top, bottom - 1]; their centres are
    // half a pixel further in.
    const double l = rect.left, t = rect.top;
    const double r = rect.right - 1, b = rect.bottom - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const TDevPoint& p = polygon[i];
        if (p.x >= l && p.x <= r && p.y >= t && p.y <= b)
            return true;
    }
    const double corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (const auto& c : corners)
        if (PointInPolygon(c[0], c[1], polygon, count))
            return true;
    // Catches a thin polygon that passes right through, with no vertex inside the rectangle and no
    // corner inside the polygon.
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        for (int k = 0; k < 4; ++k) {
            const auto& c = corners[k];
            const auto& d = corners[(k + 1) % 4];
            if (SegmentsMeet(polygon[j].x, polygon[j].y, polygon[i].x, polygon[i].y, c[0], c[1],
                             d[0], d[1]))
                return true;
        }
    }
    return false;
}
