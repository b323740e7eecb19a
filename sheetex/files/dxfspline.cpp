#include "dxfspline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Degrees above this are lowered: nothing drawn needs them and each point costs degree².
constexpr int MaxDegree = 11;
// Subdivisions of one knot span: at least 2^MinDepth pieces for curved spans, at most 2^MaxDepth.
constexpr int MinDepth = 2;
constexpr int MaxDepth = 12;

bool Finite(const TPoint2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

struct THomogeneous {
    double x, y, w;
};

// A curve ready for evaluation: degree, valid knots and weighted control points.
struct TCurve {
    int degree = 1;
    std::vector<double> knots;
    std::vector<THomogeneous> points; // control points multiplied by their weights

    double Start() const { return knots[static_cast<size_t>(degree)]; }
    double End() const { return knots[points.size()]; }

    // Index of the knot span holding t: knots[span] <= t < knots[span + 1], within the domain.
    size_t Span(double t) const {
        size_t low = static_cast<size_t>(degree);
        size_t high = points.size(); // End() = knots[high]
        if (t >= knots[high]) {
            // The last non-empty span.
            size_t s = high - 1;
            while (s > low && knots[s] >= knots[high])
                --s;
            return s;
        }
        auto it = std::upper_bound(knots.begin() + static_cast<long>(low),
                                   knots.begin() + static_cast<long>(high) + 1, t);
        return static_cast<size_t>(it - knots.begin()) - 1;
    }

    // de Boor's algorithm in homogeneous coordinates.
    TPoint2 Evaluate(double t) const { return EvaluateInSpan(t, Span(t)); }

    // The same, with the knot span that holds t known.
    TPoint2 EvaluateInSpan(double t, size_t k) const {
        const size_t p = static_cast<size_t>(degree);
        std::array<THomogeneous, MaxDegree + 1> d;
        std::copy(points.begin() + static_cast<long>(k - p),
                  points.begin() + static_cast<long>(k) + 1, d.begin());
        for (size_t r = 1; r <= p; ++r) {
            for (size_t j = p; j >= r; --j) {
                size_t i = j + k - p;
                double denominator = knots[i + p - r + 1] - knots[i];
                double a = denominator > 0 ? (t - knots[i]) / denominator : 0.0;
                const THomogeneous& e = d[j - 1];
                d[j] = {(1 - a) * e.x + a * d[j].x, (1 - a) * e.y + a * d[j].y,
                        (1 - a) * e.w + a * d[j].w};
            }
        }
        const THomogeneous& h = d[p];
        return {h.x / h.w, h.y / h.w};
    }
};

std::vector<double> ClampedUniformKnots(size_t count, int degree) {
    const size_t p = static_cast<size_t>(degree);
    std::vector<double> knots;
    knots.reserve(count + p + 1);
    const size_t inner = count - p; // spans
    for (size_t i = 0; i <= p; ++i)
        knots.push_back(0.0);
    for (size_t i = 1; i < inner; ++i)
        knots.push_back(static_cast<double>(i) / static_cast<double>(inner));
    for (size_t i = 0; i <= p; ++i)
        knots.push_back(1.0);
    return knots;
}

bool KnotsFit(const std::vector<double>& knots, size_t count, int degree) {
    if (knots.size() != count + static_cast<size_t>(degree) + 1)
        return false;
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]) || (i && knots[i] < knots[i - 1]))
            return false;
    }
    return knots[count] > knots[static_cast<size_t>(degree)];
}

// Basis functions N(span - p .. span, p) at t (the standard triangular scheme).
void BasisFunctions(const std::vector<double>& knots, size_t span, int degree, double t,
                    std::vector<double>& n) {
    const size_t p = static_cast<size_t>(degree);
    n.assign(p + 1, 0.0);
    std::vector<double> left(p + 1), right(p + 1);
    n[0] = 1.0;
    for (size_t j = 1; j <= p; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (size_t r = 0; r < j; ++r) {
            double denominator = right[r + 1] + left[j - r];
            double temp = denominator != 0 ? n[r] / denominator : 0.0;
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
}

// Solves a square system whose row r has its non-zero entries in columns r - 3 .. r + 3, by
// elimination without pivoting; false on a zero pivot.
bool SolveBanded(std::vector<std::vector<double>>& rows, std::vector<TPoint2>& rhs) {
    const size_t n = rows.size();
    constexpr size_t Band = 3;
    for (size_t k = 0; k < n; ++k) {
        double pivot = rows[k][k];
        if (std::fabs(pivot) < 1e-12)
            return false;
        for (size_t r = k + 1; r < n && r <= k + Band; ++r) {
            double factor = rows[r][k] / pivot;
            if (factor == 0)
                continue;
            for (size_t c = k; c < n && c <= k + 2 * Band; ++c)
                rows[r][c] -= factor * rows[k][c];
            rhs[r].x -= factor * rhs[k].x;
            rhs[r].y -= factor * rhs[k].y;
        }
    }
    for (size_t k = n; k-- > 0;) {
        for (size_t c = k + 1; c < n && c <= k + 2 * Band; ++c) {
            rhs[k].x -= rows[k][c] * rhs[c].x;
            rhs[k].y -= rows[k][c] * rhs[c].y;
        }
        rhs[k].x /= rows[k][k];
        rhs[k].y /= rows[k][k];
        if (!Finite(rhs[k]))
            return false;
    }
    return true;
}

double Cross(const TPoint2& a, const TPoint2& b) {
    return std::fabs(a.x * b.y - a.y * b.x);
}

TPoint2 Mix(const TPoint2& a, const TPoint2& b, double alpha) {
    return {(1 - alpha) * a.x + alpha * b.x, (1 - alpha) * a.y + alpha * b.y};
}

// End tangent directions from five points (Akima), the chords beyond the ends extended.
void EstimateEndTangents(const std::vector<TPoint2>& fit, TPoint2& start, TPoint2& end) {
    const size_t n = fit.size();
    std::vector<TPoint2> q(n + 3); // q[k] = fit[k] - fit[k - 1] for k = 1 .. n - 1
    for (size_t k = 1; k < n; ++k)
        q[k] = {fit[k].x - fit[k - 1].x, fit[k].y - fit[k - 1].y};
    auto extend = [](const TPoint2& a, const TPoint2& b) {
        return TPoint2{2 * a.x - b.x, 2 * a.y - b.y};
    };
    q[0] = extend(q[1], q[2]);
    q[n] = extend(q[n - 1], q[n - 2]);
    q[n + 1] = extend(q[n], q[n - 1]);
    const TPoint2 before = extend(q[0], q[1]);
    auto tangent = [](const TPoint2& a, const TPoint2& b, const TPoint2& c, const TPoint2& d) {
        double v1 = Cross(a, b), v2 = Cross(c, d);
        double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
        return Mix(b, c, alpha);
    };
    start = tangent(before, q[0], q[1], q[2]);
    end = tangent(q[n - 2], q[n - 1], q[n], q[n + 1]);
}

// The cubic through the fit points with end tangents as constraints: chord-length parameters,
// the inner parameters as knots, tangent lengths the total chord length (two more control
// points than fit points).
bool InterpolateWithEndTangents(const TSplineDef& spline, TCurve& curve) {
    const std::vector<TPoint2>& fit = spline.fit;
    const size_t n = fit.size(); // fit points; n + 2 control points
    std::vector<double> params(n, 0.0);
    double total = 0.0;
    for (size_t i = 1; i < n; ++i) {
        total += std::hypot(fit[i].x - fit[i - 1].x, fit[i].y - fit[i - 1].y);
        params[i] = total;
    }
    if (!(total > 0) || !std::isfinite(total))
        return false;
    for (double& u : params)
        u /= total;
    params.back() = 1.0;
    TPoint2 start, end;
    EstimateEndTangents(fit, start, end);
    if (spline.hasStartTangent)
        start = spline.startTangent;
    if (spline.hasEndTangent)
        end = spline.endTangent;
    auto scaled = [&](const TPoint2& t, double factor) {
        double length = std::hypot(t.x, t.y);
        if (!(length > 0) || !std::isfinite(length))
            return TPoint2{0, 0};
        return TPoint2{t.x / length * total * factor, t.y / length * total * factor};
    };
    const int p = 3;
    std::vector<double> knots(p + 1, 0.0);
    knots.insert(knots.end(), params.begin() + 1, params.end() - 1);
    knots.insert(knots.end(), p + 1, 1.0);
    const size_t count = n + 2;
    curve.degree = p;
    curve.knots = knots;
    curve.points.assign(count, {0, 0, 1});
    std::vector<std::vector<double>> rows;
    std::vector<TPoint2> rhs;
    std::vector<double> basis;
    for (size_t k = 0; k < n; ++k) {
        std::vector<double> row(count, 0.0);
        size_t span = curve.Span(params[k]);
        BasisFunctions(knots, span, p, params[k], basis);
        for (size_t i = 0; i <= static_cast<size_t>(p); ++i)
            row[span - p + i] = basis[i];
        rows.push_back(std::move(row));
        rhs.push_back(fit[k]);
    }
    // Derivative rows: P1 - P0 and P(last) - P(last - 1) from the tangents.
    std::vector<double> first(count, 0.0), last(count, 0.0);
    first[0] = -1;
    first[1] = 1;
    last[count - 2] = -1;
    last[count - 1] = 1;
    rows.insert(rows.begin() + 1, first);
    rhs.insert(rhs.begin() + 1, scaled(start, knots[p + 1] / p));
    rows.insert(rows.end() - 1, last);
    rhs.insert(rhs.end() - 1, scaled(end, (1.0 - knots[knots.size() - p - 2]) / p));
    if (!SolveBanded(rows, rhs))
        return false;
    for (size_t i = 0; i < count; ++i)
        curve.points[i] = {rhs[i].x, rhs[i].y, 1.0};
    return true;
}

// Builds the curve to evaluate; false when there is nothing to draw.
bool MakeCurve(const TSplineDef& spline, TCurve& curve, std::vector<TPoint2>& polyline) {
    const auto& control = spline.control;
    if (control.size() >= 2) {
        if (!std::all_of(control.begin(), control.end(), Finite))
            return false;
        int degree = std::clamp(spline.degree, 1, MaxDegree);
        if (static_cast<size_t>(degree) >= control.size())
            degree = static_cast<int>(control.size()) - 1;
        curve.degree = degree;
        curve.knots = KnotsFit(spline.knots, control.size(), degree)
                          ? spline.knots
                          : ClampedUniformKnots(control.size(), degree);
        bool weighted = spline.weights.size() == control.size() &&
                        std::all_of(spline.weights.begin(), spline.weights.end(),
                                    [](double w) { return std::isfinite(w) && w > 0; });
        curve.points.reserve(control.size());
        for (size_t i = 0; i < control.size(); ++i) {
            double w = weighted ? spline.weights[i] : 1.0;
            curve.points.push_back({control[i].x * w, control[i].y * w, w});
        }
        return true;
    }
    const auto& fit = spline.fit;
    if (fit.size() < 2 || !std::all_of(fit.begin(), fit.end(), Finite))
        return false;
    // Fit points make a cubic with end tangents, as other CAD programs interpolate them.
    if (fit.size() >= 3 && InterpolateWithEndTangents(spline, curve))
        return true;
    // Straight through the fit points.
    polyline = fit;
    return true;
}

struct TFlattener {
    const TCurve& curve;
    double tolerance;
    size_t budget;
    int minDepth;
    std::vector<TPoint2>& out;
    size_t span = 0; // the knot span being flattened

    // Adds the points after a up to b, both in the span.
    void Piece(double t0, const TPoint2& a, double t1, const TPoint2& b, int depth) {
        double tm = (t0 + t1) / 2;
        TPoint2 m = curve.EvaluateInSpan(tm, span);
        bool split = depth < minDepth;
        if (!split && depth < MaxDepth && out.size() < budget) {
            double dx = b.x - a.x, dy = b.y - a.y;
            double chord = std::hypot(dx, dy);
            double distance = chord > 0 ? std::fabs((m.x - a.x) * dy - (m.y - a.y) * dx) / chord
                                        : std::hypot(m.x - a.x, m.y - a.y);
            split = distance > tolerance;
        }
        if (split) {
            Piece(t0, a, tm, m, depth + 1);
            Piece(tm, m, t1, b, depth + 1);
        } else {
            out.push_back(b);
        }
    }
};

void Close(const TSplineDef& spline, std::vector<TPoint2>& points) {
    if (spline.closed && points.size() >= 2 && !(points.front() == points.back()))
        points.push_back(points.front());
}

} // namespace

double SplineTolerance(const TSplineDef& spline) {
    const auto& points = spline.control.size() >= 2 ? spline.control : spline.fit;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const TPoint2& p : points) {
        if (!Finite(p))
            continue;
        if (first) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            first = false;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    double size = std::hypot(maxX - minX, maxY - minY);
    double tolerance = size * SplineRelativeTolerance;
    return tolerance > 1e-12 ? tolerance : 1e-12;
}

std::vector<TPoint2> FlattenSpline(const TSplineDef& spline) {
    return FlattenSpline(spline, SplineTolerance(spline));
}

std::vector<TPoint2> FlattenSpline(const TSplineDef& spline, double tolerance) {
    TCurve curve;
    std::vector<TPoint2> out;
    if (!MakeCurve(spline, curve, out))
        return {};
    if (!out.empty()) {
        Close(spline, out);
        return out;
    }
    const size_t p = static_cast<size_t>(curve.degree);
    const size_t n = curve.points.size();
    const size_t spans = n - p;
    // Each span gets at least its minimum pieces (unless there are too many spans for that);
    // the rest of the budget goes where the curve bends.
    const size_t budget = MaxSplinePoints;
    const int minDepth = spans << MinDepth > budget ? 0 : MinDepth;
    out.reserve(std::min(budget, spans * (curve.degree > 1 ? 8 : 1)) + 1);
    TFlattener flattener{curve, tolerance, budget, minDepth, out};
    double t = curve.Start();
    TPoint2 a = curve.Evaluate(t);
    out.push_back(a);
    for (size_t s = p; s < n; ++s) {
        double t1 = curve.knots[s + 1];
        if (!(t1 > t))
            continue;
        TPoint2 b = curve.Evaluate(t1);
        if (curve.degree == 1) {
            out.push_back(b);
        } else {
            // Every t strictly between knots[s] (which t is) and t1 lies in span s.
            flattener.span = s;
            flattener.Piece(t, a, t1, b, 0);
        }
        t = t1;
        a = b;
    }
    if (!std::all_of(out.begin(), out.end(), Finite))
        return {};
    Close(spline, out);
    return out;
}
