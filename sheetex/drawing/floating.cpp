/*
 * Orders, normalises, transforms and intersects points and rectangles by plain arithmetic, with no
 * shared state.
 */
#include "floating.h"

#include <cmath>
#include <numbers>
#include <utility>

double MinOf(double a, double b) {
    return a < b ? a : b;
}

double MaxOf(double a, double b) {
    return a > b ? a : b;
}

void SortPair(double& low, double& high) {
    if (high < low)
        std::swap(low, high);
}

TDevRect NormaliseRect(const TDevRect& rect) {
    TDevRect r = rect;
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    // Comes after the swaps, so widening keeps the order: left 5 and right 5 become 5 and 6.
    if (r.right == r.left)
        r.right = r.left + 1;
    if (r.bottom == r.top)
        r.bottom = r.top + 1;
    return r;
}

TPoint2 TransformPoint(const TPoint2& base, const TPoint2& destination, const TPoint2& point,
                       double xScale, double yScale, double angle) {
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Scaling precedes rotation, so the scales act along the unrotated axes: offset (1, 0) with
    // xScale 2 and 90 degrees lands at destination plus (0, 2).
    const double u = (point.x - base.x) * xScale;
    const double v = (point.y - base.y) * yScale;
    return {destination.x + u * c - v * s, destination.y + u * s + v * c};
}

bool RectsIntersect(const TDevRect& a, const TDevRect& b) {
    const int left = a.left > b.left ? a.left : b.left;
    const int right = a.right < b.right ? a.right : b.right;
    const int top = a.top > b.top ? a.top : b.top;
    const int bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    // Strict, so touching spans 0 to 5 and 5 to 9 give 5 < 5, no overlap.
    return left < right && top < bottom;
}
