/*
 * Places a solid in the world through a float matrix, and measures and picks it there. GetExtents
 * also stores the world centre and radius that MayHit reads, so it must run before Pick and again
 * after the placement or solid changes. Pick takes the ray into local coordinates, lets the solid
 * test it, and brings the result back to world.
 */
#include "kelglbody.h"

#include <algorithm>
#include <cmath>

#include "kelglsolid.h"
#include "kelvecops.h"

using namespace kelvec;

void KelGLBody::GetColour(float& r, float& g, float& b) const {
    r = colour_[0];
    g = colour_[1];
    b = colour_[2];
}

void KelGLBody::SetColour(float r, float g, float b) {
    colour_[0] = r;
    colour_[1] = g;
    colour_[2] = b;
}

void KelGLBody::SetHighlight(bool flag) {
    highlight_ = flag;
    if (flag && displayMode_ == 0)
        displayMode_ = 3;
}

void KelGLBody::SetPlacement(const KelVector& origin, const KelVector& x, const KelVector& y,
                             const KelVector& z) {
    const KelVector* cols[4] = {&x, &y, &z, &origin};
    for (int c = 0; c < 4; ++c) {
        // Each column takes four floats, so the origin lands in elements 12 to 14 and element 15
        // is 1.
        placement_[c * 4 + 0] = static_cast<float>(cols[c]->x);
        placement_[c * 4 + 1] = static_cast<float>(cols[c]->y);
        placement_[c * 4 + 2] = static_cast<float>(cols[c]->z);
        placement_[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

KelVector KelGLBody::Column(int i) const {
    return Vec(placement_[i * 4], placement_[i * 4 + 1], placement_[i * 4 + 2]);
}

KelVector KelGLBody::ToWorld(const KelVector& p) const {
    const KelVector o = Origin(), x = AxisX(), y = AxisY(), z = AxisZ();
    return Vec(o.x + p.x * x.x + p.y * y.x + p.z * z.x, o.y + p.x * x.y + p.y * y.y + p.z * z.y,
               o.z + p.x * x.z + p.y * y.z + p.z * z.z);
}

bool KelGLBody::GetExtents(KelVector& min, KelVector& max) {
    if (!solid_)
        return false;
    KelVector lo, hi;
    solid_->GetBox(lo, hi);
    radius_ = static_cast<float>(Length(Sub(hi, lo)) / 2.0);
    worldCentre_ = ToWorld(Scale(0.5, Add(lo, hi)));
    // The bits of i choose the corner: 5 gives hi.x, lo.y, hi.z. All eight are mapped because a
    // rotated box can have its world extremes at any corner.
    for (int i = 0; i < 8; ++i) {
        const KelVector corner =
            ToWorld(Vec(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
        if (i == 0) {
            min = corner;
            max = corner;
        } else {
            min = Vec(std::min(min.x, corner.x), std::min(min.y, corner.y),
                      std::min(min.z, corner.z));
            max = Vec(std::max(max.x, corner.x), std::max(max.y, corner.y),
                      std::max(max.z, corner.z));
        }
    }
    // By now the box, centre and radius are set even if the answer is false. A body in mode 0
    // still counts while highlighted.
    if (displayMode_ == 0 && !highlight_)
        return false;
    return radius_ > 0.1f;
}

bool KelGLBody::MayHit(const KelVector& origin, const KelVector& direction) const {
    const KelVector v = Sub(worldCentre_, origin);
    const double c = Dot(v, direction);
    const double r = radius_;
    // Squared distance from centre to ray line, with a slack of 1 in squared units: radius 3
    // passes up to 10. This needs a unit direction.
    return !(Dot(v, v) - c * c - 1.0 > r * r);
}

bool KelGLBody::Pick(const KelVector& origin, const KelVector& direction, int pickType,
                     double tolerance, KelVector& hit, KelGLEntity*& entity) {
    entity = nullptr;
    if (displayMode_ == 0 || !solid_)
        return false;
    if (!MayHit(origin, direction))
        return false;
    const KelVector o = Origin(), x = AxisX(), y = AxisY(), z = AxisZ();
    // Dot products with the axes undo the placement only while the axes are unit length and
    // perpendicular.
    const KelVector d = Sub(origin, o);
    const KelVector lo = Vec(Dot(d, x), Dot(d, y), Dot(d, z));
    const KelVector lq = Vec(Dot(direction, x), Dot(direction, y), Dot(direction, z));
    KelVector h;
    KelGLEntity* picked = nullptr;
    if (!solid_->Pick(lo, lq, pickType, tolerance, displayMode_, h, picked))
        return false;
    hit = ToWorld(h);
    if (picked)
        picked->Transform(o, x, y, z);
    entity = picked;
    return true;
}

void KelTakeExtents(KelGLBody& body, bool& any, KelVector& min, KelVector& max) {
    KelVector a, b;
    if (!body.GetExtents(a, b))
        return;
    if (!any) {
        min = a;
        max = a;
        any = true;
    }
    // Both points go into both ends because a body may return unordered corners: (5,0,0) and
    // (2,1,0) give a box from (2,0,0) to (5,1,0).
    for (const KelVector& p : {a, b}) {
        min.x = std::min(min.x, p.x);
        min.y = std::min(min.y, p.y);
        min.z = std::min(min.z, p.z);
        max.x = std::max(max.x, p.x);
        max.y = std::max(max.y, p.y);
        max.z = std::max(max.z, p.z);
    }
}
