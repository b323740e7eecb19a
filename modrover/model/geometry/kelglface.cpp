/*
 * Planar faces turn their loops into point lists, and both drawing and picking work from those
 * lists. Picking intersects the ray with the face's plane, then uses winding angles to test the
 * outer loop and after it each hole. The face deletes its loops unless ReleaseLoops was called
 * first.
 */
#include "kelglface.h"

#include <cmath>

#include "keltessellator.h"
#include "mrvbytes.h"

KelGLFace::~KelGLFace() {
    for (KelGLLoop* loop : loops_)
        delete loop;
}

void KelGLFace::AddLoop(KelGLLoop* loop) {
    if (loop != nullptr)
        loops_.push_back(loop);
}

void KelGLFace::ReserveLoops(int n) {
    if (n > 0)
        loops_.reserve(static_cast<std::size_t>(n));
}

void KelGLFace::Transform(const KelVector& /*origin*/, const KelVector& X, const KelVector& Y,
                          const KelVector& Z) {
    normal = kel::MapDirection(normal, X, Y, Z);
}

void KelGLFace::Draw(KelFaceTessellator& tess) const {
    std::vector<std::vector<KelVector>> contours(loops_.size());
    for (std::size_t i = 0; i < loops_.size(); ++i)
        loops_[i]->Points(contours[i]);
    tess.DrawPolygon(normal, contours);
}

std::unique_ptr<KelGLFace> KelGLFace::Clone() const {
    return std::make_unique<KelGLFace>(normal);
}

// For a unit square seen from its centre the four steps are 90 degrees each and add up to 360.
// Reversing the polygon flips the sign, which is why callers compare the absolute value.
double KelWindingDegrees(const std::vector<KelVector>& polygon, const KelVector& n,
                         const KelVector& h) {
    double sum = 0.0;
    if (polygon.empty())
        return sum;
    KelVector prev = polygon.back() - h;
    for (const KelVector& p : polygon) {
        const KelVector cur = p - h;
        sum += KelVector::SignedAngle(n, prev, cur);
        prev = cur;
    }
    return sum;
}

bool KelGLFace::Pick(const KelVector& o, const KelVector& q, KelVector& hit,
                     std::unique_ptr<KelGLLoop>& hole) const {
    if (loops_.empty())
        return false;
    std::vector<KelVector> outer;
    loops_[0]->Points(outer);
    if (outer.empty())
        return false;
    const double d = KelVector::Dot(normal, q);
    if (!(std::fabs(d) > 1e-7))
        return false;
    // The plane is met at this multiple of q: with normal (0,0,1), o at z = 10, q = (0,0,-1) and
    // the face at z = 2, it is -8 / -1 = 8.
    const KelVector h = o + (KelVector::Dot(normal, outer[0] - o) / d) * q;
    if (!(std::fabs(KelWindingDegrees(outer, normal, h)) >= 0.7))
        return false;
    hit = h;
    std::vector<KelVector> points;
    for (std::size_t i = 1; i < loops_.size(); ++i) {
        points.clear();
        loops_[i]->Points(points);
        if (std::fabs(KelWindingDegrees(points, normal, h)) > 359.3) {
            // The clone owns its edges, so the caller may keep it after the solid is gone. Without
            // a hole the argument stays as it was passed.
            hole = loops_[i]->CloneForward();
            break;
        }
    }
    return true;
}

void KelGLFace::WriteLoops(MrvByteWriter& out, const KelGeometryIndex& index) const {
    for (const KelGLLoop* loop : loops_)
        loop->Write(out, index);
}

void KelGLFace::Write(MrvByteWriter& out, const KelGeometryIndex& index) const {
    out.Tag('P');
    out.Float(normal.x);
    out.Float(normal.y);
    out.Float(normal.z);
    WriteLoops(out, index);
}
