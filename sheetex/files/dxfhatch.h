#pragma once
// Hatches of DXF files: the boundary paths of a HATCH record made into closed outlines, solid
// areas cut into four-point fills by the even-odd rule, and pattern lines clipped to the
// outlines. Plain geometry in and out; the reader turns the results into entities.

#include "dxfspline.h"
#include "floating.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using THatchRing = std::vector<TPoint2>;

// One line family of a hatch pattern, as stored in the HATCH record (already scaled and
// rotated): direction in degrees, a point of line 0, the step from one line to the next, and
// dash lengths (positive drawn, negative gap, zero a dot; none: a continuous line).
struct THatchPatternLine {
    double angle = 0;
    TPoint2 base{0, 0};
    TPoint2 offset{0, 0};
    std::vector<double> dashes;
};

// A quadrilateral in the corner order of a fill: bottom left, bottom right, top left, top right.
struct THatchQuad {
    TPoint2 p1, p2, p3, p4;
};

struct THatchSegment {
    TPoint2 a, b;
};

// Most outline points a hatch may have; a larger boundary is not built.
constexpr std::size_t MaxHatchPoints = 4000000;
// Most pattern lines (dashes) one hatch draws; a pattern that needs more is drawn as its
// boundary.
constexpr std::size_t MaxPatternSegments = 1000000;

// Outline points of boundary pieces, appended to a ring (the first point is left out when it
// repeats the ring's last point).
// A polyline bulge segment from p to q (bulge = tan of a quarter of the included angle,
// positive counter-clockwise); q itself is not added.
void AppendBulge(THatchRing& ring, const TPoint2& p, const TPoint2& q, double bulge);
// A circular arc edge: angles in degrees as stored; counter-clockwise from start to end, or,
// for a clockwise edge, from -start to -end clockwise.
void AppendArcEdge(THatchRing& ring, const TPoint2& centre, double radius, double start, double end,
                   bool ccw);
// An elliptic arc edge: major axis end relative to the centre, minor/major ratio, angles as for
// an arc edge (true angles on the ellipse, not parameters).
void AppendEllipseEdge(THatchRing& ring, const TPoint2& centre, const TPoint2& major, double ratio,
                       double start, double end, bool ccw);
// An edge's points, turned round when its end rather than its start meets the ring's last point.
void AppendEdgePoints(THatchRing& ring, const std::vector<TPoint2>& points);

// What a HATCH record holds, gathered pair by pair. Boundary paths are made into rings as they
// are read, so a long boundary keeps only its outline points.
class THatchReader {
public:
    // One group pair of the record (after its code 0).
    void Feed(int code, std::string_view value);
    // Ends the record: finishes the last edge and path.
    void Finish();

    std::string pattern; // 2
    bool solid = false;  // 70
    std::vector<THatchRing> rings;
    std::vector<THatchPatternLine> lines;
    // Extrusion direction (210, 220, 230) and elevation (z of 10/30) of the boundary plane.
    double extrusion[3] = {0, 0, 1};
    double elevation = 0;
    // A value that is not finite, or too many points: the boundary cannot be built.
    bool junk = false;

private:
    enum class TPart { Header, Path, Tail, Seeds };
    enum class TEdge { None, Line, Arc, Ellipse, Spline };
    void StartPath(int flags);
    void EndEdge();
    void EndPath();
    // Counts stored values; false (and the boundary junk) past the limit.
    bool Keep(std::size_t count = 1);
    void PathValue(int code, double v);
    void EdgeValue(int code, double v);
    void PolylineValue(int code, double v);

    TPart part_ = TPart::Header;
    bool polylinePath_ = false;
    bool pathClosed_ = true;
    THatchRing ring_;
    std::size_t points_ = 0;
    // Polyline path: vertices and their bulges.
    std::vector<TPoint2> vertices_;
    std::vector<double> bulges_;
    // Edge path: the edge being read.
    TEdge edge_ = TEdge::None;
    TPoint2 p10_{0, 0}, p11_{0, 0};
    double value40_ = 0, value50_ = 0, value51_ = 360;
    bool ccw_ = true;
    TSplineDef spline_;
    bool rational_ = false;
    std::vector<double> weights_;
};

enum class THatchFillResult {
    Filled,
    Empty,      // no area (fewer than three points, zero area)
    TooComplex, // more sweep work than allowed
};

// Cuts the area the rings enclose by the even-odd rule into trapezoids (the parts between
// consecutive vertex heights and crossings of the outline, merged upwards while their sides
// stay the same). workLimit bounds the edges visited over all horizontal slabs.
THatchFillResult FillEvenOdd(const std::vector<THatchRing>& rings, std::vector<THatchQuad>& out,
                             std::size_t workLimit = 20000000);

// The pattern's lines clipped to the rings by the even-odd rule, with their dashes. False (and
// nothing in out) when that would give more than maxSegments lines, or a line family has no
// spacing.
bool ClipPattern(const std::vector<THatchRing>& rings, const std::vector<THatchPatternLine>& lines,
                 std::vector<THatchSegment>& out, std::size_t maxSegments = MaxPatternSegments);
