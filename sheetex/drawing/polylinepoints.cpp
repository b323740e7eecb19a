/*
 * Thins a polyline in one pass, testing each inner point against the last kept point and the next
 * input point.
 */
#include "polylinepoints.h"

#include <cstdint>

std::size_t KeepTurningPoints(const TDevPoint* points, std::size_t count, TDevPoint* out) {
    if (count == 0)
        return 0;
    std::size_t n = 0;
    out[n++] = points[0];
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const std::int64_t ax = std::int64_t{points[i].x} - out[n - 1].x;
        const std::int64_t ay = std::int64_t{points[i].y} - out[n - 1].y;
        const std::int64_t bx = std::int64_t{points[i + 1].x} - points[i].x;
        const std::int64_t by = std::int64_t{points[i + 1].y} - points[i].y;
        // Collinear and onward: (0,0), (2,0), (5,0) drops the middle. Turning back to (1,0) gives
        // -2, so it stays, as do repeated points.
        if (ax * by - ay * bx == 0 && ax * bx + ay * by > 0)
            continue;
        out[n++] = points[i];
    }
    if (count > 1)
        out[n++] = points[count - 1];
    return n;
}
