/*
 * Measures, draws, picks and writes a circular arc given by a centre, an axis, a radius and the
 * two end vertices of the base edge. Sweep, Tessellate and Pick all measure angles from a start
 * direction in the arc's plane, and Draw joins up the points Tessellate makes. Arcs whose ends are
 * one vertex object take a separate path as a whole turn. Write stores vertex numbers, so the
 * index must be filled beforehand.
 */
#include "kelglarcedge.h"

#include <cmath>

#include "kelgeometryindex.h"
#include "mrvbytes.h"
#include "primitivesink.h"

double KelGLArcEdge::Sweep() const {
    if (IsFullCircle())
        return 2.0 * kel::Pi();
    const KelVector u = (StartPoint() - centre).Normalised();
    const KelVector g = EndPoint() - centre;
    const KelVector k = KelVector::Cross(axis, u).Normalised();
    double sweep = KelAcosClamped(KelVector::Dot(u, g), u.Length() * g.Length());
    // The arc cosine only covers 0 to pi. k points a quarter turn on from the start, so a negative
    // dot product puts the end in the second half: an end at 270 degrees first gives 90, then 360
    // - 90 = 270.
    if (KelVector::Dot(k, g) < 0.0)
        sweep = 2.0 * kel::Pi() - sweep;
    return sweep;
}

void KelGLArcEdge::Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                             const KelVector& Z) {
    KelGLEdge::Transform(origin, X, Y, Z);
    // The centre moves as a point, but the axis only turns, so it gets no origin. The radius is
    // left alone, so the mapping must keep lengths.
    centre = kel::MapPoint(centre, origin, X, Y, Z);
    axis = kel::MapDirection(axis, X, Y, Z);
}

int KelGLArcEdge::Tessellate(bool forward, std::vector<KelVector>& points) const {
    KelVector u, n, e;
    if (forward) {
        u = (StartPoint() - centre).Normalised();
        n = axis;
        e = EndPoint() - centre;
    } else {
        // Swapping the ends and negating the axis walks the same arc backwards, not the rest of
        // the circle.
        u = (EndPoint() - centre).Normalised();
        n = -axis;
        e = StartPoint() - centre;
    }
    const KelVector v = KelVector::Cross(n, u).Normalised();
    double sweep;
    if (IsFullCircle()) {
        sweep = 2.0 * kel::Pi();
    } else {
        sweep = KelAcosClamped(KelVector::Dot(u, e), u.Length() * e.Length());
        if (KelVector::Dot(v, e) < 0.0)
            sweep = 2.0 * kel::Pi() - sweep;
    }
    // The last point is left out for the caller to add: a 90 degree arc gives 0, 2.5 and so on up
    // to 87.5.
    for (int i = 0; i < kSegments; ++i) {
        const double a = i * sweep / kSegments;
        points.push_back(centre + radius * (std::cos(a) * u + std::sin(a) * v));
    }
    return kSegments;
}

void KelGLArcEdge::Draw(KelPrimitiveSink& sink) const {
    std::vector<KelVector> points;
    points.reserve(kSegments + 1);
    Tessellate(true, points);
    const bool closed = IsFullCircle();
    // An open arc needs its end point added; for a full circle the line loop closes the gap.
    if (!closed)
        points.push_back(EndPoint());
    sink.Begin(closed ? KelPrimitive::LineLoop : KelPrimitive::LineStrip);
    for (const KelVector& p : points)
        sink.Vertex(p);
    sink.End();
}

std::unique_ptr<KelGLEdge> KelGLArcEdge::Clone() const {
    auto copy = std::make_unique<KelGLArcEdge>();
    CloneVerticesInto(*copy);
    copy->centre = centre;
    copy->axis = axis;
    copy->radius = radius;
    return copy;
}

void KelGLArcEdge::Write(MrvByteWriter& out, const KelGeometryIndex& index) const {
    out.Tag('E');
    out.Double(centre.x);
    out.Double(centre.y);
    out.Double(centre.z);
    out.Float(axis.x);
    out.Float(axis.y);
    out.Float(axis.z);
    out.Float(radius);
    // A vertex missing from the index is written as 0. A full circle writes the same number twice.
    out.Int16(static_cast<std::int16_t>(index.VertexNumber(Start())));
    out.Int16(static_cast<std::int16_t>(index.VertexNumber(End())));
}

bool KelGLArcEdge::Pick(const KelVector& o, const KelVector& q, double t, KelVector& hit) const {
    const double a = KelVector::Dot(axis, q);
    if (!(std::fabs(a) > 0.00001))
        return false; // the ray runs in the arc's plane
    // This is where the ray meets the arc's plane; the next step removes what rounding left off
    // the plane.
    KelVector d = o + (KelVector::Dot(centre - o, axis) / a) * q;
    d -= KelVector::Dot(d - centre, axis) * axis;
    if (!(std::fabs((d - centre).Length() - radius) < t))
        return false;
    const double sweep = kel::DegreesFromRadians(Sweep());
    const KelVector u = (StartPoint() - centre).Normalised();
    double angle = KelVector::SignedAngle(axis, u, d - centre);
    // Angles are brought to 0 to 360 to compare with the sweep, so -90 becomes 270.
    if (angle < 0.0)
        angle += 360.0;
    if (!(angle >= 0.0 && angle <= sweep))
        return false;
    hit = d;
    return true;
}
