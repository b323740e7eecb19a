/*
 * A straight edge is a pair of vertex pointers, and drawing, cloning, writing and ray picking all
 * work from those two ends. An ownership flag decides whether the destructor deletes the vertices
 * or leaves them to a solid. Clones take the owning path: CloneVerticesInto makes new vertices,
 * sets them and then marks them as owned.
 */
#include "kelgledge.h"

#include <cmath>

#include "kelgeometryindex.h"
#include "mrvbytes.h"
#include "primitivesink.h"

KelGLEdge::~KelGLEdge() {
    if (!ownsVertices_)
        return;
    // One vertex may serve as both ends, and it is then deleted through start_ alone.
    if (end_ != start_)
        delete end_;
    delete start_;
}

KelVector KelGLEdge::StartPoint() const {
    return start_ ? start_->position : KelVector();
}
KelVector KelGLEdge::EndPoint() const {
    return end_ ? end_->position : KelVector();
}

void KelGLEdge::Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                          const KelVector& Z) {
    if (start_)
        start_->Transform(origin, X, Y, Z);
    if (end_ && end_ != start_)
        end_->Transform(origin, X, Y, Z);
}

int KelGLEdge::Tessellate(bool forward, std::vector<KelVector>& points) const {
    points.push_back(forward ? StartPoint() : EndPoint());
    return 1;
}

void KelGLEdge::Draw(KelPrimitiveSink& sink) const {
    sink.Begin(KelPrimitive::Lines);
    sink.Vertex(StartPoint());
    sink.Vertex(EndPoint());
    sink.End();
}

void KelGLEdge::CloneVerticesInto(KelGLEdge& copy) const {
    auto* s = start_ ? new KelGLVertex(start_->position) : nullptr;
    KelGLVertex* e = nullptr;
    // An edge that closes on one vertex keeps that identity in its clone, so the copy's vertex is
    // moved and deleted once.
    if (end_ == start_)
        e = s;
    else if (end_)
        e = new KelGLVertex(end_->position);
    copy.SetVertices(s, e);
    copy.TakeVertices();
}

std::unique_ptr<KelGLEdge> KelGLEdge::Clone() const {
    auto copy = std::make_unique<KelGLEdge>();
    CloneVerticesInto(*copy);
    return copy;
}

namespace {
std::int16_t Number16(int n) {
    // The file stores vertex numbers in 16 bits.
    return static_cast<std::int16_t>(n);
}
} // namespace

void KelGLEdge::Write(MrvByteWriter& out, const KelGeometryIndex& index) const {
    out.Tag('S');
    out.Int16(Number16(index.VertexNumber(start_)));
    out.Int16(Number16(index.VertexNumber(end_)));
}

bool KelGLEdge::Pick(const KelVector& o, const KelVector& q, double t, KelVector& hit) const {
    const KelVector start = StartPoint();
    KelVector e = EndPoint() - start;
    const double len = e.Length();
    if (!(len > 0.0))
        return false;
    e = e / len;
    const KelVector n = KelVector::Cross(q, e);
    if (!(n.Length() > 0.0001))
        return false; // parallel to the ray
    const KelVector w = start - o;
    if (!(std::fabs(KelVector::Dot(w, n)) < t))
        return false;
    const double c = KelVector::Dot(e, q);
    // Distance from start to the point of the edge's line nearest the ray; q must have unit
    // length, and the parallel test above keeps the divisor from zero. For an edge (0,0,0) to
    // (4,0,0) and a ray from (1,0,10) along (0,0,-1), c is 0 and s is 1.
    const double s = (c * KelVector::Dot(w, q) - KelVector::Dot(e, w)) / (1.0 - c * c);
    if (!(s > -0.1 && s < len + 0.1))
        return false;
    hit = start + s * e;
    return true;
}
