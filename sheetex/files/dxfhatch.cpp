/*
 * Turns the group pairs of a hatch record into closed outlines, then covers those outlines with
 * trapezoids or with clipped pattern lines. THatchReader::Feed moves from header to boundary paths
 * to pattern tail. While a path is read, each edge or vertex list is flattened into ring_, and
 * EndPath hands the result to rings. A path is stored when the next path, a tail code or Finish
 * ends it, so Finish has to follow the last pair. FillEvenOdd and ClipPattern need just the
 * finished rings; both append to their output and cut it back to its former size when they fail.
 */
#include "dxfhatch.h"

#include "stringutils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double DegToRad = Pi / 180.0;
// Angle step of flattened arcs: the chord stays within 1/250 of the radius (a full circle in 36
// pieces; a circle 200 pixels across is then within half a pixel).
const double ArcStep = 2 * std::acos(1 - 4e-3);
constexpr int MaxArcSegments = 4500;

bool Finite(const TPoint2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double Distance(const TPoint2& a, const TPoint2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool SamePoint(const TPoint2& a, const TPoint2& b) {
    // The tolerance grows with the coordinates: around 1,000,000 it is about 0.001, while the
    // added 1 keeps a floor of 1e-9 near the origin.
    double scale = 1 + std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    const double limit = 1e-9 * scale;
    // The distance is at least the larger difference: most points are told apart by that alone.
    if (std::fabs(a.x - b.x) > limit || std::fabs(a.y - b.y) > limit)
        return false;
    return Distance(a, b) <= limit;
}

// Compares with the last point only, so a ring may still end on its first point; EndPath removes
// that one.
void Add(THatchRing& ring, const TPoint2& p) {
    if (ring.empty() || !SamePoint(ring.back(), p))
        ring.push_back(p);
}

// An even count: a full circle's vertices then pair up at equal heights (a and 180 - a), which
// halves the slabs of its fill.
int ArcSegments(double sweepRadians) {
    // A quarter turn is 1.571 / 0.179 = 8.8 steps; halving, rounding up and doubling gives 10
    // segments.
    double n = std::ceil(std::fabs(sweepRadians) / ArcStep / 2) * 2;
    // Written as a negation so that NaN also ends here and never reaches the integer cast.
    if (!(n >= 2))
        return 2;
    return n > MaxArcSegments ? MaxArcSegments : static_cast<int>(n);
}

// Sweep in (0, 360] from start to end counter-clockwise; equal angles give the full turn.
double SweepDegrees(double start, double end) {
    // fmod keeps the sign of the difference, so 350 to 10 gives -340 and becomes 20. Differences
    // within 1e-9 above zero count as equal angles and give the full turn.
    double sweep = std::fmod(end - start, 360.0);
    if (sweep <= 1e-9)
        sweep += 360.0;
    return sweep;
}

// A point at parameter t lies at (cos t, ratio * sin t) in units of the major axis, so dividing
// the sine by the ratio undoes the flattening. With ratio 0.5, an angle of 45 degrees becomes
// parameter 63.4. The ratio must not be zero.
double EllipseParameter(double ratio, double angleRadians) {
    return std::atan2(std::sin(angleRadians) / ratio, std::cos(angleRadians));
}

} // namespace

// ---------------------------------------------------------------- boundary pieces

void AppendBulge(THatchRing& ring, const TPoint2& p, const TPoint2& q, double bulge) {
    // Added before the checks below, because a straight or degenerate segment still contributes
    // its start point.
    Add(ring, p);
    double chord = Distance(p, q);
    if (!std::isfinite(bulge) || std::fabs(bulge) < 1e-9 || !(chord > 0))
        return;
    double theta = 4 * std::atan(bulge); // signed, counter-clockwise positive
    // Signed distance from the chord's middle to the centre, measured along the left-hand normal.
    // Bulge 1 is a half circle with d practically 0; bulge 0.4142 is a quarter circle with d equal
    // to half the chord. Beyond a half circle, or with a negative bulge, the sign changes and the
    // centre moves to the other side.
    double d = (chord / 2) / std::tan(theta / 2);
    TPoint2 normal{-(q.y - p.y) / chord, (q.x - p.x) / chord};
    TPoint2 centre{(p.x + q.x) / 2 + normal.x * d, (p.y + q.y) / 2 + normal.y * d};
    double r = Distance(p, centre);
    double a0 = std::atan2(p.y - centre.y, p.x - centre.x);
    int n = ArcSegments(theta);
    // Only inner points: p is already in the ring, and q arrives as the start of the next segment.
    // The sign of theta gives the direction, as ArcSegments looks at its size alone.
    for (int i = 1; i < n; ++i) {
        double a = a0 + theta * i / n;
        Add(ring, {centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
}

void AppendArcEdge(THatchRing& ring, const TPoint2& centre, double radius, double start, double end,
                   bool ccw) {
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(end))
        return;
    double sweep = SweepDegrees(start, end) * DegToRad;
    double a0 = start * DegToRad;
    double sign = 1;
    if (!ccw) {
        // Clockwise edges keep their angles mirrored: from -start to -end clockwise.
        a0 = -a0;
        sign = -1;
    }
    int n = ArcSegments(sweep);
    // Both ends are included, since the neighbouring edge may be of another kind. A full circle
    // therefore ends where it began, and EndPath drops the repeated point.
    for (int i = 0; i <= n; ++i) {
        double a = a0 + sign * sweep * i / n;
        Add(ring, {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
}

void AppendEllipseEdge(THatchRing& ring, const TPoint2& centre, const TPoint2& major, double ratio,
                       double start, double end, bool ccw) {
    if (!(ratio > 0) || !std::isfinite(ratio) || !std::isfinite(start) || !std::isfinite(end) ||
        !Finite(major))
        return;
    double p0 = EllipseParameter(ratio, start * DegToRad);
    double p1 = EllipseParameter(ratio, end * DegToRad);
    // The parameters come from atan2 and may wrap past 180 degrees, so the sweep is normalised
    // again instead of simply subtracting them.
    double sweep = SweepDegrees(p0 / DegToRad, p1 / DegToRad) * DegToRad;
    // A full turn stays one even when the angles round to different parameters.
    if (SweepDegrees(start, end) >= 360.0)
        sweep = 2 * Pi;
    double sign = 1;
    if (!ccw) {
        p0 = -p0;
        sign = -1;
    }
    // The major axis turned a quarter counter-clockwise and scaled: major (2, 0) with ratio 0.5
    // gives minor (0, 1).
    TPoint2 minor{-major.y * ratio, major.x * ratio};
    int n = ArcSegments(sweep);
    for (int i = 0; i <= n; ++i) {
        double t = p0 + sign * sweep * i / n;
        double c = std::cos(t), s = std::sin(t);
        Add(ring, {centre.x + c * major.x + s * minor.x, centre.y + c * major.y + s * minor.y});
    }
}

void AppendEdgePoints(THatchRing& ring, const std::vector<TPoint2>& points) {
    if (points.empty())
        return;
    // Needs a ring with points in it, so the first edge of a path keeps its stored direction. With
    // the ring ending at (5, 0), an edge from (9, 0) to (5, 0) is walked backwards, and Add then
    // skips the repeated (5, 0). On a tie the stored order stays.
    bool reverse = !ring.empty() &&
                   Distance(ring.back(), points.back()) < Distance(ring.back(), points.front());
    if (reverse) {
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            Add(ring, *it);
    } else {
        for (const TPoint2& p : points)
            Add(ring, p);
    }
}

// ---------------------------------------------------------------- the HATCH record

void THatchReader::Feed(int code, std::string_view value) {
    if (junk)
        return;
    // The pattern name is text and has to be taken before the numeric parse, which would discard
    // it.
    if (code == 2 && part_ == TPart::Header) {
        pattern = Trim(value);
        return;
    }
    double v = 0;
    bool numeric = TryParseDouble(value, v);
    if (!numeric)
        return;
    // Maps 210, 220 and 230 to indices 0, 1 and 2, whichever part of the record is being read.
    if (code >= 210 && code <= 230 && code % 10 == 0) {
        extrusion[(code - 210) / 10] = v;
        return;
    }
    switch (part_) {
    case TPart::Header:
        if (code == 70)
            solid = v != 0;
        else if (code == 30)
            elevation = v;
        else if (code == 91)
            part_ = TPart::Path;
        else if (code == 92) {
            // A path flag pair starts the boundary even if the path count (91) did not come first.
            part_ = TPart::Path;
            StartPath(static_cast<int>(v));
        }
        return;
    case TPart::Path:
        // Completes the path before it. For the first path there is nothing gathered yet, and
        // EndPath then adds no ring.
        if (code == 92) {
            EndPath();
            StartPath(static_cast<int>(v));
            return;
        }
        // Neither PolylineValue nor EdgeValue reads any of these codes, so meeting one means the
        // boundary is over and its last path can be completed.
        if (code == 75 || code == 76 || code == 52 || code == 41 || code == 77 || code == 78 ||
            code == 47 || code == 98 || code == 53 || code >= 450) {
            EndPath();
            part_ = TPart::Tail;
            break; // the tail reads this pair too
        }
        PathValue(code, v);
        return;
    case TPart::Tail:
    case TPart::Seeds:
        break;
    }
    // Pattern definition lines and seed points.
    switch (code) {
    case 98:
        // From here on the pattern codes below are ignored, so seed data cannot alter the line
        // families.
        part_ = TPart::Seeds;
        break;
    case 53:
        if (part_ == TPart::Tail) {
            // Each angle opens a new line family; the base, offset and dash values that follow go
            // to the last one.
            lines.emplace_back();
            lines.back().angle = v;
        }
        break;
    case 43:
    case 44:
    case 45:
    case 46:
        if (part_ == TPart::Tail && !lines.empty()) {
            // The nested conditional selects the field itself, and v is assigned to whichever one
            // the code names.
            THatchPatternLine& line = lines.back();
            (code == 43   ? line.base.x
             : code == 44 ? line.base.y
             : code == 45 ? line.offset.x
                          : line.offset.y) = v;
        }
        break;
    case 49:
        // Dash lengths count towards the same limit as boundary points, so too many of them also
        // discard the rings.
        if (part_ == TPart::Tail && !lines.empty() && Keep())
            lines.back().dashes.push_back(v);
        break;
    default:
        break;
    }
}

// Needed for a record that stops inside its boundary, where no later code has completed the last
// path.
void THatchReader::Finish() {
    if (part_ == TPart::Path && !junk)
        EndPath();
    part_ = TPart::Tail;
}

void THatchReader::StartPath(int flags) {
    // Bit 2 chooses between the two path forms: flags 7 (1 + 2 + 4) mean a vertex list, flags 1
    // separate edges.
    polylinePath_ = (flags & 2) != 0;
    pathClosed_ = true;
    ring_.clear();
    vertices_.clear();
    bulges_.clear();
    edge_ = TEdge::None;
}

void THatchReader::PathValue(int code, double v) {
    if (polylinePath_)
        PolylineValue(code, v);
    else
        EdgeValue(code, v);
}

bool THatchReader::Keep(std::size_t count) {
    // The total is never reset between paths, so the limit covers the whole record. A polyline
    // vertex counts once when read and again as an outline point.
    points_ += count;
    // Going over the limit empties the containers, so callers must check the result before
    // touching what they were filling.
    if (points_ > MaxHatchPoints && !junk) {
        junk = true;
        rings.clear();
        ring_ = {};
        vertices_ = {};
        bulges_ = {};
        spline_ = {};
    }
    return !junk;
}

void THatchReader::PolylineValue(int code, double v) {
    switch (code) {
    case 73:
        pathClosed_ = v != 0;
        break;
    // The x value creates the vertex together with a straight (zero) bulge; codes 20 and 42 then
    // fill in the last entry. This keeps both vectors the same length, which EndPath relies on
    // when indexing them.
    case 10:
        if (!Keep())
            return;
        vertices_.push_back({v, 0});
        bulges_.push_back(0);
        break;
    case 20:
        if (!vertices_.empty())
            vertices_.back().y = v;
        break;
    case 42:
        if (!bulges_.empty())
            bulges_.back() = v;
        break;
    default:
        break;
    }
}

void THatchReader::EdgeValue(int code, double v) {
    if (code == 72) {
        // The previous edge has to be flattened before its type is replaced, because its values
        // are interpreted by that type.
        EndEdge();
        int type = static_cast<int>(v);
        edge_ = type == 1   ? TEdge::Line
                : type == 2 ? TEdge::Arc
                : type == 3 ? TEdge::Ellipse
                : type == 4 ? TEdge::Spline
                            : TEdge::None;
        return;
    }
    // Splines need their own branch because they share codes with other edges: 40 is a knot here
    // but a radius or ratio below, and 73 is the rational flag instead of the direction.
    if (edge_ == TEdge::Spline) {
        switch (code) {
        case 94:
            spline_.degree = static_cast<int>(v);
            break;
        case 73:
            rational_ = v != 0;
            break;
        case 74:
            spline_.closed = v != 0;
            break;
        case 40:
            if (Keep())
                spline_.knots.push_back(v);
            break;
        case 10:
            if (Keep())
                spline_.control.push_back({v, 0});
            break;
        case 20:
            if (!spline_.control.empty())
                spline_.control.back().y = v;
            break;
        // Weights wait outside the spline until EndEdge, which passes them on only if the rational
        // flag was set.
        case 42:
            if (Keep())
                weights_.push_back(v);
            break;
        case 11:
            if (Keep())
                spline_.fit.push_back({v, 0});
            break;
        case 21:
            if (!spline_.fit.empty())
                spline_.fit.back().y = v;
            break;
        // The x part marks the tangent as given; without it the spline code estimates a direction
        // of its own.
        case 12:
            spline_.hasStartTangent = true;
            spline_.startTangent.x = v;
            break;
        case 22:
            spline_.startTangent.y = v;
            break;
        case 13:
            spline_.hasEndTangent = true;
            spline_.endTangent.x = v;
            break;
        case 23:
            spline_.endTangent.y = v;
            break;
        default:
            break;
        }
        return;
    }
    // One set of fields serves three edge types: points 10 and 11 are a line's ends or an
    // ellipse's centre and major axis, and value 40 is an arc's radius or an ellipse's ratio.
    switch (code) {
    case 10:
        p10_.x = v;
        break;
    case 20:
        p10_.y = v;
        break;
    case 11:
        p11_.x = v;
        break;
    case 21:
        p11_.y = v;
        break;
    case 40:
        value40_ = v;
        break;
    case 50:
        value50_ = v;
        break;
    case 51:
        value51_ = v;
        break;
    case 73:
        ccw_ = v != 0;
        break;
    default:
        break;
    }
}

void THatchReader::EndEdge() {
    if (junk)
        return;
    // The edge is flattened into its own list, since AppendEdgePoints must see both ends before it
    // can choose a direction.
    std::vector<TPoint2> points;
    switch (edge_) {
    case TEdge::None:
        break;
    case TEdge::Line:
        points = {p10_, p11_};
        break;
    case TEdge::Arc:
        AppendArcEdge(points, p10_, value40_, value50_, value51_, ccw_);
        break;
    case TEdge::Ellipse:
        AppendEllipseEdge(points, p10_, p11_, value40_, value50_, value51_, ccw_);
        break;
    case TEdge::Spline:
        if (rational_)
            spline_.weights = std::move(weights_);
        points = FlattenSpline(spline_);
        break;
    }
    // Keep may have just emptied ring_, in which case nothing more is added to it.
    if (Keep(points.size()))
        AppendEdgePoints(ring_, points);
    // Back to defaults, so that a value left out of the next edge is not inherited from this one.
    // An arc without angles then runs from 0 to 360.
    edge_ = TEdge::None;
    p10_ = p11_ = {0, 0};
    value40_ = value50_ = 0;
    value51_ = 360;
    ccw_ = true;
    spline_ = {};
    rational_ = false;
    weights_.clear();
}

void THatchReader::EndPath() {
    if (junk)
        return;
    if (polylinePath_) {
        const size_t n = vertices_.size();
        for (size_t i = 0; i < n; ++i) {
            bool last = i + 1 == n;
            // In an open path the last vertex has no segment after it, so its bulge is ignored. In
            // a closed one that bulge leads back to vertex 0.
            if (last && !pathClosed_)
                Add(ring_, vertices_[i]);
            else
                AppendBulge(ring_, vertices_[i], vertices_[last ? 0 : i + 1], bulges_[i]);
        }
        if (!Keep(ring_.size()))
            return;
    } else {
        EndEdge();
    }
    // EndEdge can itself go over the point limit, so the flag is tested again.
    if (junk)
        return;
    // Rings are closed implicitly: the fill and the clipping both join the last point to the
    // first.
    if (ring_.size() >= 2 && SamePoint(ring_.front(), ring_.back()))
        ring_.pop_back();
    // One point that is not finite discards the whole boundary, including the rings of earlier
    // paths.
    if (!std::all_of(ring_.begin(), ring_.end(), Finite)) {
        junk = true;
        rings.clear();
    } else if (ring_.size() >= 3) {
        rings.push_back(std::move(ring_));
    }
    ring_ = {};
    vertices_.clear();
    bulges_.clear();
}

// ---------------------------------------------------------------- solid fill

namespace {

struct TSweepEdge {
    double y0, y1; // y0 < y1
    double x0;     // x at y0
    double slope;  // dx / dy
    double XAt(double y) const { return x0 + (y - y0) * slope; }
};

// A trapezoid still growing upwards, stored under the index of its left edge. right is -1 when
// there is none, and slab is the last slab that confirmed the pair.
struct TOpenTrapezoid {
    int right = -1;
    double yStart = 0;
    size_t slab = 0;
};

} // namespace

// Sweeps upwards over slabs between vertex heights. In each slab the edges are ordered left to
// right and paired, and a pair that persists stays open until flush writes it as one quad. Every
// result but Filled leaves out as it was on entry.
THatchFillResult FillEvenOdd(const std::vector<THatchRing>& rings, std::vector<THatchQuad>& out,
                             std::size_t workLimit) {
    std::vector<TSweepEdge> edges;
    std::vector<double> ys;
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (const THatchRing& ring : rings) {
        const size_t n = ring.size();
        if (n < 3)
            continue;
        for (size_t i = 0; i < n; ++i) {
            const TPoint2& a = ring[i];
            const TPoint2& b = ring[(i + 1) % n];
            if (!Finite(a) || !Finite(b))
                return THatchFillResult::Empty;
            minX = std::min(minX, a.x);
            maxX = std::max(maxX, a.x);
            minY = std::min(minY, a.y);
            maxY = std::max(maxY, a.y);
            const TPoint2& lo = a.y < b.y ? a : b;
            const TPoint2& hi = a.y < b.y ? b : a;
            // A horizontal edge divides by zero here; the filter below removes it by its height
            // before the slope is used.
            edges.push_back({lo.y, hi.y, lo.x, (hi.x - lo.x) / (hi.y - lo.y)});
        }
    }
    // Heights closer than this are one: arcs flattened symmetrically put their vertex pairs at
    // heights a rounding apart, which would otherwise double the slabs.
    const double height = maxY - minY;
    const double snap = height * 1e-9;
    std::erase_if(edges, [&](const TSweepEdge& e) { return !(e.y1 - e.y0 > snap); });
    for (const TSweepEdge& e : edges) {
        ys.push_back(e.y0);
        ys.push_back(e.y1);
    }
    const size_t firstOut = out.size();
    if (edges.size() < 2)
        return THatchFillResult::Empty;
    std::sort(edges.begin(), edges.end(),
              [](const TSweepEdge& a, const TSweepEdge& b) { return a.y0 < b.y0; });
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end(), [&](double a, double b) { return b - a <= snap; }),
             ys.end());
    const double minStep = snap;
    std::vector<int> active;
    std::vector<double> xa, xb;
    std::vector<TOpenTrapezoid> open(edges.size());
    std::vector<int> openLefts, stillOpen;
    size_t next = 0;
    size_t slab = 1; // open trapezoids continue from slab - 1
    size_t work = 0;
    double area = 0;

    // Corners are computed from the original edges at both heights, so merging many slabs adds up
    // no rounding. Widths 4 and 2 over a height of 3 give an area of 9; pieces without positive
    // area are dropped.
    auto flush = [&](int left, const TOpenTrapezoid& t, double yEnd) {
        const TSweepEdge& l = edges[static_cast<size_t>(left)];
        const TSweepEdge& r = edges[static_cast<size_t>(t.right)];
        double bl = l.XAt(t.yStart), br = r.XAt(t.yStart);
        double tl = l.XAt(yEnd), tr = r.XAt(yEnd);
        double a = ((br - bl) + (tr - tl)) / 2 * (yEnd - t.yStart);
        if (!(a > 0))
            return;
        area += a;
        out.push_back({{bl, t.yStart}, {br, t.yStart}, {tl, yEnd}, {tr, yEnd}});
    };

    for (size_t event = 0; event + 1 < ys.size(); ++event) {
        double ya = ys[event];
        const double yEvent = ys[event + 1];
        // Edges are sorted by lower end and next only moves forward, so each edge enters once.
        while (next < edges.size() && edges[next].y0 <= ya + snap)
            active.push_back(static_cast<int>(next++));
        std::erase_if(active, [&](int e) { return edges[static_cast<size_t>(e)].y1 <= ya + snap; });
        while (ya < yEvent) {
            double yb = yEvent;
            // The extra 1 makes slabs without edges count as work too.
            work += active.size() + 1;
            if (work > workLimit) {
                out.resize(firstOut);
                return THatchFillResult::TooComplex;
            }
            // Order at the bottom of the slab (ties by the order at its top), then the first
            // crossing of neighbours ends the slab early.
            std::sort(active.begin(), active.end(), [&](int a, int b) {
                const TSweepEdge& ea = edges[static_cast<size_t>(a)];
                const TSweepEdge& eb = edges[static_cast<size_t>(b)];
                double pa = ea.XAt(ya), pb = eb.XAt(ya);
                if (pa != pb)
                    return pa < pb;
                return ea.slope < eb.slope;
            });
            for (size_t i = 0; i + 1 < active.size(); ++i) {
                const TSweepEdge& e = edges[static_cast<size_t>(active[i])];
                const TSweepEdge& f = edges[static_cast<size_t>(active[i + 1])];
                // Only neighbours that lean towards each other can meet above ya.
                if (e.slope <= f.slope)
                    continue;
                // The gap divided by the closing rate: edges 4 apart with slopes 1 and -1 meet 2
                // above ya. A crossing within minStep of ya is ignored, so ya rises with every
                // pass and the loop ends.
                double yc = ya + (f.XAt(ya) - e.XAt(ya)) / (e.slope - f.slope);
                if (yc > ya + minStep && yc < yb)
                    yb = yc;
            }
            if (yb < yEvent) {
                // Edges that meet at an end of the slab compare equal there or differ by rounding
                // alone; half way up they are apart and their order is clear.
                double ym = (ya + yb) / 2;
                std::sort(active.begin(), active.end(), [&](int a, int b) {
                    return edges[static_cast<size_t>(a)].XAt(ym) <
                           edges[static_cast<size_t>(b)].XAt(ym);
                });
            }
            // Inside by the even-odd rule: between the first and second edge, the third and
            // fourth, and so on.
            stillOpen.clear();
            for (size_t i = 0; i + 1 < active.size(); i += 2) {
                int l = active[i], r = active[i + 1];
                TOpenTrapezoid& t = open[static_cast<size_t>(l)];
                // The same two edges were paired in the slab just below: only the slab number
                // moves on, and yStart keeps the original bottom.
                if (t.right >= 0 && t.slab == slab - 1 && t.right == r) {
                    t.slab = slab;
                } else {
                    // The left edge has a new partner, so the old trapezoid is written up to ya
                    // before its entry is overwritten.
                    if (t.right >= 0 && t.slab == slab - 1)
                        flush(l, t, ya);
                    t = {r, ya, slab};
                }
                stillOpen.push_back(l);
            }
            // Pairs continued or replaced above already carry the current slab number; those still
            // at the previous one ended at ya.
            for (int l : openLefts) {
                TOpenTrapezoid& t = open[static_cast<size_t>(l)];
                if (t.right >= 0 && t.slab == slab - 1) {
                    flush(l, t, ya);
                    t.right = -1;
                }
            }
            openLefts.swap(stillOpen);
            ++slab;
            ya = yb;
        }
    }
    // Whatever was open in the topmost slab has no slab after it to close it.
    for (int l : openLefts) {
        TOpenTrapezoid& t = open[static_cast<size_t>(l)];
        if (t.right >= 0 && t.slab == slab - 1)
            flush(l, t, ys.back());
    }
    // The area is judged against the bounding box, so slivers left by rounding count as empty at
    // any drawing scale.
    double box = (maxX - minX) * height;
    if (!(area > box * 1e-12)) {
        out.resize(firstOut);
        return THatchFillResult::Empty;
    }
    return THatchFillResult::Filled;
}

// ---------------------------------------------------------------- pattern lines

namespace {

// Sorting by line and then by u puts the crossings of one line side by side, ready to be paired.
struct TCrossing {
    long long line;
    double u;
    bool operator<(const TCrossing& o) const { return line != o.line ? line < o.line : u < o.u; }
};

// Dashes of one line family along one inside stretch [u1, u2] of line k.
bool Dashes(const THatchPatternLine& line, double period, double lineStart, double u1, double u2,
            const TPoint2& d, const TPoint2& n, double v, std::vector<THatchSegment>& out,
            std::size_t maxSegments) {
    // Converts from the line's own frame, u along it and v across it, back to drawing coordinates.
    auto at = [&](double u) { return TPoint2{u * d.x + v * n.x, u * d.y + v * n.y}; };
    // Reached without dashes, but also when all of them are dots: the lengths then sum to zero and
    // the stretch is drawn solid.
    if (!(period > 0)) {
        out.push_back({at(u1), at(u2)});
        return out.size() <= maxSegments;
    }
    // Estimated up front, so a tiny period is refused before the loop starts: a stretch of 100
    // with period 0.5 and 2 dashes makes 400 pieces.
    double pieces = (u2 - u1) / period * static_cast<double>(line.dashes.size());
    if (pieces + static_cast<double>(out.size()) > static_cast<double>(maxSegments))
        return false;
    // With dashes 3, -1 (period 4), lineStart 0 and a stretch from -1 to 5, the phase is -1 + 4 =
    // 3 and the repeat starts at -4. The stretch then gets 0 to 3 and 4 to 5, the latter cut at
    // its end.
    double phase = std::fmod(u1 - lineStart, period);
    if (phase < 0)
        phase += period;
    double u = u1 - phase; // start of the pattern repeat holding u1
    size_t i = 0;
    while (u < u2) {
        double length = line.dashes[i];
        double end = u + std::fabs(length);
        // Gaps only advance u. A dot becomes a segment whose two ends coincide.
        if (length >= 0) {
            double a = std::max(u, u1), b = std::min(end, u2);
            if (length == 0 ? (u >= u1 && u <= u2) : b > a)
                out.push_back({at(length == 0 ? u : a), at(length == 0 ? u : b)});
        }
        u = end;
        if (++i == line.dashes.size())
            i = 0;
        if (out.size() > maxSegments)
            return false;
    }
    return true;
}

} // namespace

bool ClipPattern(const std::vector<THatchRing>& rings, const std::vector<THatchPatternLine>& lines,
                 std::vector<THatchSegment>& out, std::size_t maxSegments) {
    const size_t firstOut = out.size();
    double size = 0;
    for (const THatchRing& ring : rings) {
        for (const TPoint2& p : ring) {
            if (!Finite(p))
                return true; // nothing to clip to
            size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
        }
    }
    std::vector<TCrossing> crossings;
    for (const THatchPatternLine& line : lines) {
        double a = line.angle * DegToRad;
        TPoint2 d{std::cos(a), std::sin(a)};
        TPoint2 n{-d.y, d.x};
        // Splits the step between lines into a part across them and a part along them: at angle 0,
        // offset (1, 2) gives spacing 2 and shift 1.
        double spacing = line.offset.x * n.x + line.offset.y * n.y;
        double shift = line.offset.x * d.x + line.offset.y * d.y;
        if (!std::isfinite(spacing) || !std::isfinite(shift) || !Finite(line.base) ||
            !std::isfinite(a))
            continue;
        // Reversing both parts describes the same lines numbered the other way, and the ceil
        // arithmetic below needs a positive spacing.
        if (spacing < 0) {
            spacing = -spacing;
            shift = -shift;
        }
        // Lines too dense for the size of the coordinates fail the whole call, whereas a family
        // with values that are not finite is merely skipped.
        if (!(spacing > size * 1e-9) || spacing == 0) {
            out.resize(firstOut);
            return false;
        }
        double v0 = line.base.x * n.x + line.base.y * n.y;
        double u0 = line.base.x * d.x + line.base.y * d.y;
        // Count first, so that a tiny spacing costs no memory.
        double count = 0;
        for (const THatchRing& ring : rings) {
            for (size_t i = 0; i < ring.size(); ++i) {
                const TPoint2& p = ring[i];
                const TPoint2& q = ring[(i + 1) % ring.size()];
                double vp = p.x * n.x + p.y * n.y, vq = q.x * n.x + q.y * n.y;
                double lo = std::min(vp, vq), hi = std::max(vp, vq);
                count +=
                    std::max(0.0, std::ceil((hi - v0) / spacing) - std::ceil((lo - v0) / spacing));
            }
        }
        // Two crossings bound one inside stretch, hence the half.
        if (count / 2 + static_cast<double>(out.size() - firstOut) >
            static_cast<double>(maxSegments)) {
            out.resize(firstOut);
            return false;
        }
        crossings.clear();
        crossings.reserve(static_cast<size_t>(count));
        for (const THatchRing& ring : rings) {
            for (size_t i = 0; i < ring.size(); ++i) {
                const TPoint2& p = ring[i];
                const TPoint2& q = ring[(i + 1) % ring.size()];
                double vp = p.x * n.x + p.y * n.y, vq = q.x * n.x + q.y * n.y;
                // An edge parallel to the lines crosses none of them, and t below would divide by
                // zero.
                if (vp == vq)
                    continue;
                double up = p.x * d.x + p.y * d.y, uq = q.x * d.x + q.y * d.y;
                // Lines with lo <= v < hi cross this edge.
                double lo = std::min(vp, vq), hi = std::max(vp, vq);
                // For an edge spanning 0.5 to 3.2 with spacing 1 and v0 = 0, k runs over 1, 2 and
                // 3. Because the upper end is excluded, a line through a vertex counts once where
                // the outline passes through and twice or not at all at a tip, which keeps the
                // pairs even.
                auto first = static_cast<long long>(std::ceil((lo - v0) / spacing));
                auto last = static_cast<long long>(std::ceil((hi - v0) / spacing));
                for (long long k = first; k < last; ++k) {
                    double v = v0 + static_cast<double>(k) * spacing;
                    double t = (v - vp) / (vq - vp);
                    crossings.push_back({k, up + t * (uq - up)});
                }
            }
        }
        std::sort(crossings.begin(), crossings.end());
        double period = 0;
        for (double dash : line.dashes)
            period += std::fabs(dash);
        if (!std::isfinite(period))
            period = 0;
        for (size_t i = 0; i + 1 < crossings.size();) {
            if (crossings[i].line != crossings[i + 1].line) {
                ++i; // an odd crossing left over (rounding at a vertex)
                continue;
            }
            long long k = crossings[i].line;
            double v = v0 + static_cast<double>(k) * spacing;
            // Each line starts its dashes shift further along than the one before, which staggers
            // patterns such as bricks.
            double start = u0 + static_cast<double>(k) * shift;
            // Stretches of no length are skipped. The limit is raised by firstOut because Dashes
            // compares it with the full size of out, including segments from earlier calls.
            if (crossings[i + 1].u > crossings[i].u &&
                !Dashes(line, period, start, crossings[i].u, crossings[i + 1].u, d, n, v, out,
                        firstOut + maxSegments)) {
                out.resize(firstOut);
                return false;
            }
            i += 2;
        }
    }
    return true;
}
