#pragma once
// B-spline and NURBS curves of DXF SPLINE records and hatch boundary edges, flattened into
// polylines within a chordal tolerance tied to the curve's size.

#include "floating.h"

#include <cstddef>
#include <vector>

struct TSplineDef {
    int degree = 3;
    std::vector<double> knots;
    std::vector<TPoint2> control;
    // One weight per control point (a rational curve), or empty.
    std::vector<double> weights;
    // Points the curve passes through; used when there are no control points. Such a curve is
    // cubic, with the end tangents given (directions only) or estimated from five points.
    std::vector<TPoint2> fit;
    bool hasStartTangent = false, hasEndTangent = false;
    TPoint2 startTangent{0, 0}, endTangent{0, 0};
    bool closed = false;
};

// The chordal tolerance is this share of the diagonal of the box around the defining points
// (half a pixel when the curve spans 2,000 pixels).
constexpr double SplineRelativeTolerance = 2.5e-4;
// Most points one curve flattens to; a longer curve is flattened more coarsely.
constexpr std::size_t MaxSplinePoints = 200000;

// The curve as a polyline, first point at the start of the curve. Knots that do not fit the
// control points are replaced by clamped uniform knots; weights that do not fit are ignored.
// A closed curve ends on its first point. Empty when nothing can be drawn (fewer than two
// points, values that are not finite).
std::vector<TPoint2> FlattenSpline(const TSplineDef& spline);

// The same with an explicit chordal tolerance in drawing units.
std::vector<TPoint2> FlattenSpline(const TSplineDef& spline, double tolerance);

// Tolerance FlattenSpline uses for this curve.
double SplineTolerance(const TSplineDef& spline);
