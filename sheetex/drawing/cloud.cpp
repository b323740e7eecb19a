// Revision clouds: one outward-bulging arc per side of a closed outline.
#include "drawing.h"

#include <cmath>
#include <numbers>

namespace {

// Direction from a to b in radians, in [0, 2 pi), exact on the axes.
double DirectionOf(const TPoint2& a, const TPoint2& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double pi = std::numbers::pi;
    if (dy == 0.0)
        return dx >= 0.0 ? 0.0 : pi;
    if (dx == 0.0)
        return dy > 0.0 ? pi / 2.0 : 3.0 * pi / 2.0;
    double t = std::atan2(dy, dx);
    if (t < 0.0)
        t += 2.0 * pi;
    // Adding a full turn to a tiny negative angle can round to exactly 2 pi, which belongs at 0.
    if (t >= 2.0 * pi)
        t -= 2.0 * pi;
    return t;
}

} // namespace

bool CloudArcBetween(const TPoint2& prev, const TPoint2& next, TCloudArc& arc) {
    // Equal points would give a zero radius and a division of 0 by 0 below.
    if (prev == next)
        return false;
    const double toDegrees = 180.0 / std::numbers::pi;
    const double d = std::hypot(next.x - prev.x, next.y - prev.y);
    const double theta = DirectionOf(prev, next);
    // The radius is two thirds of the chord, so the angle g between chord and radius always has
    // cosine 0.75, about 41.4 degrees. From (0,0) to (3,0) the radius is 2, the centre about (1.5,
    // 1.32), and the arc runs from about 221.4 to 318.6 degrees, bulging to the right of the
    // direction of travel.
    const double r = d - d / 3.0;
    const double g = std::acos(d / 2.0 / r);
    arc.Centre = {prev.x + r * std::cos(theta + g), prev.y + r * std::sin(theta + g)};
    arc.Radius = r;
    arc.StartAngle = DirectionOf(arc.Centre, prev) * toDegrees;
    arc.EndAngle = arc.StartAngle + (180.0 - 2.0 * g * toDegrees);
    if (arc.EndAngle > 360.0)
        arc.EndAngle -= 360.0;
    return true;
}

std::unique_ptr<TBlockDef> MakeCloudBlock(const std::vector<TPoint2>& points,
                                          const TEntityAttribs& attribs) {
    auto block = std::make_unique<TBlockDef>(std::string(), TPoint2{0.0, 0.0});
    const std::size_t n = points.size();
    if (n == 0)
        return block;
    const TPoint2 origin = points[0];
    // The last step wraps to point 0 and closes the outline; a single point pairs with itself and
    // gives no arc.
    for (std::size_t i = 1; i <= n; ++i) {
        TCloudArc arc;
        if (!CloudArcBetween(points[i - 1], points[i % n], arc))
            continue;
        // Arcs are stored relative to the first point, because the insert is placed there and adds
        // it back.
        block->AddEntity(new TArc({arc.Centre.x - origin.x, arc.Centre.y - origin.y}, arc.Radius,
                                  arc.StartAngle, arc.EndAngle, attribs));
    }
    return block;
}

// The base class is built before Points, so the outline is read before it is moved away.
TCloud::TCloud(std::vector<TPoint2> points, const TEntityAttribs& attribs)
    : TBlockInsert(*MakeCloudBlock(points, attribs), points.empty() ? TPoint2{} : points[0], 1.0,
                   1.0, 0.0, attribs),
      Points(std::move(points)) {
    // The temporary block is gone once the insert is built.
    Block = nullptr;
}
