#pragma once
// Small geometry helpers shared by the drawing core and the file readers.

#include <cmath>
#include <cstdint>

// A point in drawing units, y up.
struct TPoint2 {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const TPoint2&) const = default;
};

// A point on a device, in pixels, y down.
struct TDevPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TDevPoint&) const = default;
};

// A device rectangle. Normalised means left <= right and top <= bottom.
struct TDevRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TDevRect&) const = default;
};

struct TDevSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const TDevSize&) const = default;
};

double MinOf(double a, double b);
double MaxOf(double a, double b);
// Orders a and b so that a <= b.
void SortPair(double& low, double& high);

// Swaps left/right and top/bottom when reversed; a zero width or height becomes 1.
TDevRect NormaliseRect(const TDevRect& rect);

// Scales the point about base by (xScale, yScale), rotates it by angle degrees counter-clockwise
// and moves base to destination.
TPoint2 TransformPoint(const TPoint2& base, const TPoint2& destination, const TPoint2& point,
                       double xScale, double yScale, double angle);

// True when the two rectangles share at least one pixel (right and bottom edges excluded).
bool RectsIntersect(const TDevRect& a, const TDevRect& b);

// Rounds half away from zero to the nearest integer, as device mapping does. Far-off values are
// clamped (they lie off any device) so that the conversion stays defined; NaN gives 0.
inline int RoundToInt(double value) {
    constexpr double limit = 1073741823.0; // INT_MAX / 2
    if (value != value)
        return 0;
    const double clamped = value < -limit ? -limit : (value > limit ? limit : value);
    return static_cast<int>(clamped + std::copysign(0.5, clamped));
}
