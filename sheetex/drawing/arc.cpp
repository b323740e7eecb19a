// Circular arcs: geometry, block copies, drawing as segments or as a dot.
#include "drawing.h"
#include "drawpens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Direction of the vector in degrees, in [0, 360).
double Direction(double dx, double dy) {
    double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (a < 0.0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
}

double Wrap360(double a) {
    a = std::fmod(a, 360.0);
    if (a < 0.0)
        a += 360.0;
    return a;
}

// Rounds half away from zero, as RoundToInt does for a value well inside the int range.
int RoundNear(double value) {
    return static_cast<int>(value + std::copysign(0.5, value));
}

} // namespace

bool TArc::MapsWithinDevice(const TViewPort& view) const {
    // Every point of the arc, drifting as the rotation steps, lies within twice the radius of
    // the centre.
    constexpr double limit = 1e9;
    const double r = 2.0 * std::fabs(Radius);
    const double x1 = (Centre.x - r - view.Left) * view.XScale;
    const double x2 = (Centre.x + r - view.Left) * view.XScale;
    const double y1 = (Centre.y - r - view.Top) * view.YScale;
    const double y2 = (Centre.y + r - view.Top) * view.YScale;
    return std::fabs(x1) < limit && std::fabs(x2) < limit && std::fabs(y1) < limit &&
           std::fabs(y2) < limit;
}

TArc::TArc(const TPoint2& centre, double radius, double startAngle, double endAngle,
           const TEntityAttribs& attribs)
    : TDrawObj(attribs), Centre(centre), Radius(radius),
      StartAngle(startAngle < 0.0 ? startAngle + 360.0 : startAngle),
      EndAngle(endAngle < 0.0 ? endAngle + 360.0 : endAngle) {
    UpdateBox();
}

TPoint2 TArc::PointAt(double angle) const {
    const double a = Radians(angle);
    return {Centre.x + Radius * std::cos(a), Centre.y + Radius * std::sin(a)};
}

namespace {

// The cosines and sines PointAt takes for the quarter turns 0, 90, 180, 270 and 360 degrees. Every
// box takes in the quarter turns an arc passes, and circles start and end on them: kept, they cost
// no cosine or sine per arc, and give the very same points.
struct TQuarterTurns {
    double Cos[5];
    double Sin[5];
};

const TQuarterTurns& QuarterTurns() {
    static const TQuarterTurns turns = [] {
        TQuarterTurns t{};
        for (int k = 0; k < 5; ++k) {
            const double a = Radians(90.0 * k);
            t.Cos[k] = std::cos(a);
            t.Sin[k] = std::sin(a);
        }
        return t;
    }();
    return turns;
}

// The quarter turn an angle is exactly, or -1.
int QuarterTurn(double angle) {
    if (angle == 0.0)
        return std::signbit(angle) ? -1 : 0;
    if (angle == 360.0)
        return 4;
    if (angle == 90.0)
        return 1;
    if (angle == 180.0)
        return 2;
    if (angle == 270.0)
        return 3;
    return -1;
}

// PointAt of a quarter turn 0 to 4.
TPoint2 QuarterPoint(const TArc& arc, int turn) {
    const TQuarterTurns& turns = QuarterTurns();
    const auto k = static_cast<std::size_t>(turn);
    return {arc.Centre.x + arc.Radius * turns.Cos[k], arc.Centre.y + arc.Radius * turns.Sin[k]};
}

TPoint2 BoxPointAt(const TArc& arc, double angle) {
    const int turn = QuarterTurn(angle);
    return turn < 0 ? arc.PointAt(angle) : QuarterPoint(arc, turn);
}

} // namespace

void TArc::UpdateBox() {
    DrawsBeyondBox = Radius * 1.9 < Width;
    Box = EmptyBox();
    TakeIn(Box, BoxPointAt(*this, StartAngle));
    TakeIn(Box, BoxPointAt(*this, EndAngle));
    const double s = Wrap360(StartAngle);
    const double e = Wrap360(EndAngle);
    const bool full = s == e;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const double q = 90.0 * quadrant;
        const bool passed = full || (s <= e ? (s <= q && q <= e) : (q >= s || q <= e));
        if (passed)
            TakeIn(Box, QuarterPoint(*this, quadrant));
    }
}

TBox TArc::BeyondBox() const {
    // The pie of a dot (radius two radii), or the chord the dot becomes when small; a radius
    // made negative by a mirroring transform draws no farther.
    const double r = 2.0 * std::fabs(Radius);
    TBox box = Box;
    TakeIn(box, TBox{Centre.x - r, Centre.y - r, Centre.x + r, Centre.y + r});
    return box;
}

int TArc::SegmentCount() const {
    double sweep = EndAngle - StartAngle;
    if (sweep < 0.0)
        sweep += 360.0;
    if (std::fabs(EndAngle - StartAngle) < 0.001)
        sweep = 360.0;
    const double step =
        Radius > 0.1 ? 2.0 * std::acos((Radius - 0.1) / Radius) * 180.0 / std::numbers::pi : 1.0;
    const long n1 = std::lround(sweep);
    const long n2 = std::lround(std::min(sweep / step, 1e6));
    return static_cast<int>(std::max(1L, std::min(4500L, std::max(n1, n2))));
}

TDrawObj* TArc::CopyTransformed(const TPoint2& base, const TPoint2& destination, double xScale,
                                double yScale, double angle, const TEntityAttribs& attribs) const {
    auto map = [&](const TPoint2& p) {
        return TransformPoint(base, destination, p, xScale, yScale, angle);
    };
    const TPoint2 centre = map(Centre);
    double sweep = EndAngle - StartAngle;
    if (sweep < 0.0)
        sweep += 360.0;
    auto directionOf = [&](const TPoint2& p) {
        const TPoint2 q = map(p);
        return Direction(q.x - centre.x, q.y - centre.y);
    };
    const double s = directionOf(PointAt(StartAngle));
    const double m = directionOf(PointAt(StartAngle + sweep / 2.0));
    const double e = directionOf(PointAt(EndAngle));
    double start = s;
    double end = e;
    if (std::fabs(s - e) < 0.001) {
        start = std::min(s, e);
        end = std::max(s, e);
    } else {
        const bool keep = (s < m && m < e) || (e < s && (m < e || m > s));
        if (!keep)
            std::swap(start, end);
    }
    // The copy's width follows the x scale.
    return new TArc(centre, Radius * std::fabs(xScale), start, end,
                    attribs.WithWidth(std::fabs(xScale) * Width));
}

void TArc::Draw(TViewPort& view) const {
    TCanvas& canvas = *view.Canvas;
    const bool dot = Radius * 1.9 < Width;
    if (!dot) {
        if (IsOutside(view))
            return;
        double sweep = EndAngle - StartAngle;
        if (sweep < 0.0)
            sweep += 360.0;
        if (std::fabs(EndAngle - StartAngle) < 0.001)
            sweep = 360.0;
        const int n = SegmentCount();
        std::vector<TDevPoint>& device = DevicePointBuffer(static_cast<std::size_t>(n) + 1);
        // The points at start + i sweep / n, stepped by rotation rather than one sine and
        // cosine each; points that fall on the same pixel as the one before are left out.
        const double step = Radians(sweep / n);
        const double cs = std::cos(step), sn = std::sin(step);
        double u = Radius * std::cos(Radians(StartAngle));
        double v = Radius * std::sin(Radians(StartAngle));
        std::size_t count = 0;
        device[count++] = view.WorldToDevice({Centre.x + u, Centre.y + v});
        auto stepAlong = [&](auto toDevice) {
            // The last point kept stays in registers: reading it back from the buffer would
            // chain every step to the store of the one before.
            TDevPoint last = device[0];
            for (int i = 1; i < n; ++i) {
                const double nu = u * cs - v * sn;
                v = u * sn + v * cs;
                u = nu;
                const TDevPoint p = toDevice(Centre.x + u, Centre.y + v);
                device[count] = p;
                count += static_cast<std::size_t>(p.x != last.x || p.y != last.y);
                last = p;
            }
        };
        if (MapsWithinDevice(view)) {
            // No point can be far off or not a number: the rounding needs no clamp.
            const double left = view.Left, top = view.Top;
            const double xScale = view.XScale, yScale = view.YScale;
            stepAlong([=](double x, double y) {
                return TDevPoint{RoundNear((x - left) * xScale), RoundNear((y - top) * yScale)};
            });
        } else {
            stepAlong([&view](double x, double y) { return view.WorldToDevice({x, y}); });
        }
        device[count++] = view.WorldToDevice(PointAt(StartAngle + sweep));
        TCanvasStateKeeper keep(canvas);
        SetLinePen(view);
        canvas.Polyline(device.data(), count);
        return;
    }
    // A dot: the pie is twice the radius, so the culling box grows with it.
    const double r = 2.0 * Radius;
    if (Centre.x + r < view.Left || Centre.x - r > view.WorldRight ||
        Centre.y + r < view.WorldBottom || Centre.y - r > view.Top)
        return;
    TCanvasStateKeeper keep(canvas);
    TPen pen = canvas.Pen();
    if (UsesOwnColor(view))
        pen.color = Color;
    TBrush brush{pen.color, view.DrawMode != 0 ? TBrushStyle::Solid : canvas.Brush().style};
    pen.width = 0;
    if (view.DrawMode != 0)
        pen.style = TPenStyle::Solid;
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
    const TDevPoint a = view.WorldToDevice({Centre.x - r, Centre.y + r});
    const TDevPoint b = view.WorldToDevice({Centre.x + r, Centre.y - r});
    if (std::abs(b.x - a.x) < 2 || std::abs(b.y - a.y) < 2) {
        canvas.MoveTo(view.WorldToDevice(PointAt(StartAngle)));
        canvas.LineTo(view.WorldToDevice(PointAt(EndAngle)));
        return;
    }
    canvas.Pie({a.x, a.y, b.x, b.y}, StartAngle, EndAngle);
}

bool TArc::HitRect(const TViewPort& view, const TDevRect& rect) const {
    return RectsIntersect(DeviceBox(view), rect);
}

void TArc::Move(const TPoint2& delta) {
    Centre = {Centre.x + delta.x, Centre.y + delta.y};
    TDrawObj::Move(delta);
}

void TArc::Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                     double angle) {
    Centre = TransformPoint(base, destination, Centre, xScale, yScale, angle);
    Radius *= xScale;
    StartAngle += angle;
    EndAngle += angle;
    UpdateBox();
}
