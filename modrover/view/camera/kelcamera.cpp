/*
 * Holds a camera as a target, an eye set back from it by a distance, the view's right and up axes,
 * and a half extent that sets the scale. Mouse movements and pixels are turned into world offsets
 * through these values, and world points back into pixels. Zooming changes the half extent and not
 * the distance. Methods that move the target or turn the axes must also put the eye back in step,
 * since picking rays start from it.
 */
#include "kelcamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kelmatrix.h"
#include "kelviewparams.h"

// A window with no width or height keeps the last aspect, which other methods divide by.
void KelCamera::SetAspect(int width, int height) {
    if (width > 0 && height > 0)
        aspect = static_cast<double>(width) / height;
}

// The half extent belongs to the shorter side of the window. With a half extent of 10, an 800 by
// 400 window shows 40 by 20 units and a 400 by 800 one 20 by 40.
KelProjectionBounds KelCamera::Bounds() const {
    if (aspect < 1.0)
        return {-halfExtent, halfExtent, -halfExtent / aspect, halfExtent / aspect};
    return {-aspect * halfExtent, aspect * halfExtent, -halfExtent, halfExtent};
}

// Gives the offset from the view axis to a pixel, at depth d from the eye. In an 800 by 400 window
// with half extent 10, a pixel 200 right of centre and 100 above it gives 10 along right and 5
// along up. The half extent is measured on the near plane, so in perspective the offset grows by d
// / nearPlane; in parallel projection d has no effect.
KelVector KelCamera::PixelSideways(double d, int x, int y, const KelRect& rect) const {
    const int cx = rect.CentreX();
    const int cy = rect.CentreY();
    const double height = rect.Height() != 0 ? rect.Height() : 1;
    const double width = rect.Width() != 0 ? rect.Width() : 1;
    double v = (y - cy) * -2.0 * halfExtent / height;
    double u = (x - cx) * 2.0 * halfExtent / width;
    if (aspect < 1.0)
        v /= aspect;
    else
        u *= aspect;
    if (perspective) {
        v *= d / nearPlane;
        u *= d / nearPlane;
    }
    return v * up + u * right;
}

// The result is relative to the eye, so callers wanting a point add the eye. The depth runs along
// the view axis, not along the slanting line to the pixel.
KelVector KelCamera::PixelToWorld(double d, int x, int y, const KelRect& rect) const {
    return d * Forward() + PixelSideways(d, x, y, rect);
}

namespace {
// Nearest integer, halves away from zero.
int Nearest(double v) {
    return static_cast<int>(std::lround(v));
}
} // namespace

KelPixel KelCamera::WorldToPixel(const KelVector& p, const KelRect& rect) const {
    const KelVector w = p - target;
    const double e = KelVector::Dot(w, right);
    const double f = KelVector::Dot(w, up);
    const double g = KelVector::Dot(w, Back());
    double ex = e * 0.5 * rect.Width();
    double fy = f * 0.5 * rect.Height();
    if (aspect < 1.0) {
        fy = aspect * fy;
        ex = ex / halfExtent;
    } else {
        ex = ex / (aspect * halfExtent);
    }
    fy = fy / halfExtent;
    if (perspective) {
        // The offset g runs from the target towards the eye, so distance - g is the point's depth.
        // This undoes the perspective factor of PixelSideways: at twice the near distance a point
        // lies half as far from the centre.
        const double s = nearPlane / (distance - g);
        ex *= s;
        fy *= s;
    }
    return {Nearest(ex) + rect.CentreX(), rect.CentreY() - Nearest(fy)};
}

void KelCamera::Pan(int dx, int dy, const KelRect& rect) {
    double a = dy * -2.0 * halfExtent / rect.Height();
    double b = 2.0 * dx * halfExtent / rect.Width();
    if (aspect < 1.0)
        a /= aspect;
    else
        b *= aspect;
    // The camera moves against the drag so that the scene follows the pointer. Moving eye and
    // target alike keeps direction and distance.
    const KelVector t = -b * right - a * up;
    eye += t;
    target += t;
}

void KelCamera::Zoom(int dy, int height) {
    // Dragging up by a quarter of the height gives 0.25 and shrinks the half extent to 0.75 of its
    // size; dragging down enlarges it. The cap of 0.95 keeps the factor above zero however long
    // the drag is.
    const double k = std::min(-static_cast<double>(dy) / height, 0.95);
    halfExtent = (1.0 - k) * halfExtent;
    if (halfExtent < 0.01)
        halfExtent = 0.01;
}

void KelCamera::ZoomAtPixel(int delta, const KelRect& rect, int x, int y) {
    const double k = std::min(-static_cast<double>(delta) / rect.Height(), 0.95);
    // Must be taken before the half extent changes. In parallel projection, moving by k times this
    // offset keeps the point under the cursor in place. In perspective, depth 0 makes the offset
    // zero, so the zoom is about the view's centre.
    const KelVector s = PixelSideways(0.0, x, y, rect);
    halfExtent = (1.0 - k) * halfExtent;
    eye += k * s;
    target += k * s;
}

void KelCamera::Rotate(bool fly, int dx, int dy, const KelRect& rect, bool leftShift,
                       bool rightShift) {
    // When flying, the left Shift key keeps only the sideways part of the drag and the right one
    // only the vertical part. If nothing is left the method returns, because the axis would have
    // no length.
    if (fly) {
        if (leftShift) {
            dy = 0;
            if (dx == 0)
                return;
        } else if (rightShift) {
            dx = 0;
            if (dy == 0)
                return;
        }
    }
    const double s = std::max(rect.Width(), rect.Height());
    // A drag as long as the window's longer side is one full turn, so 200 pixels in a window 800
    // wide turn by 90 degrees.
    const double angle = 2.0 * kel::Pi() * std::sqrt(double(dx) * dx + double(dy) * dy) / s;
    if (!fly) {
        const KelVector axis = (-(dx * up + dy * right)).Normalised();
        const KelMatrix3 m = KelMatrix3::Rotation(angle, axis);
        right = m.Multiply(right);
        up = m.Multiply(up);
        // Orbiting keeps the target and swings the eye round it, which needs the axes already
        // turned.
        eye = target + distance * Back();
        return;
    }
    const KelVector axis = (dx * up + dy * right).Normalised();
    const KelMatrix3 m = KelMatrix3::Rotation(-angle, axis);
    KelVector r1 = m.Multiply(right);
    KelVector u1 = m.Multiply(up);
    const KelVector b1 = KelVector::Cross(r1, u1);
    // Takes out the roll that the turn brings in, so that the horizon stays level. The vector
    // level is the part of world Z at right angles to the view, and up is rolled onto it. Looking
    // straight up or down leaves no such part, and the roll is skipped.
    const KelVector w = KelVector::Cross(b1, KelVector(0.0, 0.0, 1.0));
    if (w.Length() > 1e-6) {
        const KelVector level = KelVector::Cross(w, b1);
        const double degrees = KelVector::SignedAngle(b1, u1, level);
        const KelMatrix3 roll = KelMatrix3::Rotation(degrees * 3.141592654 / 180.0, b1);
        r1 = roll.Multiply(r1);
        u1 = roll.Multiply(u1);
    }
    right = r1;
    up = u1;
    // Flying turns the head: the eye stays and the target swings round it.
    target = eye - distance * Back();
}

void KelCamera::MoveClipPlanes(int dy, const KelRect& rect) {
    // Both planes are set at the same depth from the target. With distance 200, near plane 90 and
    // a drag up of half the height, 110 becomes 55 and the planes lie at 145 and 255. A near plane
    // that would fall behind the eye is put at 1.
    const double e = (static_cast<double>(dy) / rect.Height() + 1.0) * (distance - nearPlane);
    nearPlane = distance - e;
    farPlane = distance + e;
    if (distance - e < 0.0)
        nearPlane = 1.0;
}

void KelCamera::FlyStep(double speed) {
    const KelVector f = Forward().Normalised();
    eye += speed * f;
    target += speed * f;
}

void KelCamera::SetTarget(const KelVector& p) {
    target = p;
    eye = target + distance * Back();
}

void KelCamera::SetDistance(double d) {
    distance = d;
    eye = target + d * Back();
}

void KelCamera::SetUp(const KelVector& u) {
    up = u;
    // Uses eye and target, so both must be set beforehand.
    right = KelVector::Cross(u, eye - target).Normalised();
}

void KelCamera::SetDirection(const KelVector& r, const KelVector& u) {
    right = r.Normalised();
    up = u.Normalised();
    eye = target + distance * KelVector::Cross(r, u).Normalised();
}

void KelCamera::Fit(const KelVector& min, const KelVector& max, const KelRect& rect) {
    SetTarget(0.5 * (min + max));
    const double g = (max - min).Length();
    // The box reaches at most half its diagonal g from the target, so it lies between 1.5g and
    // 2.5g from the eye, well inside the planes at 0.9g and 3.1g.
    SetDistance(2.0 * g);
    nearPlane = 0.9 * g;
    farPlane = 3.1 * g;

    int xmin = 10000, ymin = 10000, xmax = -10000, ymax = -10000;
    for (int i = 0; i < 8; ++i) {
        const KelVector corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y,
                               (i & 4) ? max.z : min.z);
        const KelPixel p = WorldToPixel(corner, rect);
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    // The pixels are turned back with the same half extent that produced them, so the earlier zoom
    // cancels out except for rounding.
    const KelVector diff =
        PixelToWorld(nearPlane, xmin, ymin, rect) - PixelToWorld(nearPlane, xmax, ymax, rect);
    const double d = std::fabs(KelVector::Dot(diff, right));
    const double e = std::fabs(KelVector::Dot(diff, up));
    const double w = rect.Width();
    const double h = rect.Height();
    // True when the box is wider in proportion than the window, so that its width decides the
    // scale. For 60 by 20 units in an 800 by 400 window, 16000 < 24000 holds and the half extent
    // becomes 60 / 2 / 2 = 15, showing exactly 60 units across.
    const bool wider = w * e < h * d;
    double half;
    if (w >= h)
        half = wider ? d / 2.0 / aspect : e / 2.0;
    else
        half = wider ? d / 2.0 : e * aspect / 2.0;

    const int cx = rect.CentreX();
    const int cy = rect.CentreY();
    const int bx = (xmin + xmax) / 2;
    const int by = (ymin + ymax) / 2;
    // Adding nearPlane * Back() cancels the forward part and leaves a purely sideways move. It
    // still needs the old half extent, which is why the new one is stored last.
    const KelVector shift =
        PixelToWorld(nearPlane, cx + 2 * (bx - cx), cy + 2 * (by - cy), rect) + nearPlane * Back();
    SetTarget(target + shift);
    halfExtent = std::fabs(half);
}

void KelCamera::PixelRay(int x, int y, const KelRect& rect, KelVector& start,
                         KelVector& direction) const {
    start = eye + PixelToWorld(nearPlane, x, y, rect);
    direction = (eye + PixelToWorld(farPlane, x, y, rect) - start).Normalised();
}

void KelCamera::WindowZoom(int x0, int y0, int x1, int y1, const KelRect& rect,
                           const std::optional<KelVector>& hit) {
    const int cx = (x0 + x1) / 2;
    const int cy = (y0 + y1) / 2;
    // Worked out before the half extent shrinks. Without a hit, the point under the band's centre
    // at the target's depth is used.
    const KelVector newTarget = hit ? *hit : eye + PixelToWorld(distance, cx, cy, rect);
    // The larger share wins so that the whole band stays in view: 200 by 50 pixels in an 800 by
    // 400 window give 0.25, not 0.125.
    const double factor = std::max(std::abs(x0 - x1) / static_cast<double>(rect.Width()),
                                   std::abs(y0 - y1) / static_cast<double>(rect.Height()));
    halfExtent *= factor;
    SetTarget(newTarget);
}

void KelCamera::CentreOnPixel(int x, int y, const KelRect& rect,
                              const std::optional<KelVector>& hit) {
    SetTarget(hit ? *hit : eye + PixelToWorld(distance, x, y, rect));
}

void KelCamera::StartFly(const KelVector& min, const KelVector& max) {
    const double g = (max - min).Length();
    perspective = true;
    SetDistance(5000.0);
    nearPlane = 100.0;
    farPlane = 2.0 * g;
    // Half extent 50 on a near plane at 100 gives a view angle of about 53 degrees across the
    // shorter side.
    halfExtent = 50.0;
}

double KelCamera::ViewRadius(double depth, const KelRect& rect) const {
    return PixelSideways(depth, rect.left, rect.top, rect).Length();
}

void KelCamera::Restore(const KelViewParams& record) {
    // The order matters: SetTarget places the eye by the old axes, so the recorded eye must
    // overwrite it before SetUp derives right from eye and target. The right axis is not in the
    // record.
    SetTarget(record.target);
    eye = record.eye;
    SetUp(record.up);
    halfExtent = record.halfExtent;
    SetDistance(record.distance);
    nearPlane = record.nearPlane;
    farPlane = record.farPlane;
}

void KelCamera::Store(KelViewParams& record) const {
    record.target = target;
    record.eye = eye;
    record.up = up;
    record.halfExtent = halfExtent;
    record.distance = distance;
    record.nearPlane = nearPlane;
    record.farPlane = farPlane;
}

namespace {
// Each row gives the right and up axes, at right angles but not of unit length; SetDirection
// normalises them. Their cross product points to the eye: for iso1 it is (2, -2, 2).
const KelViewDirection kDirections[kViewDirectionCount] = {
    {5011, "XY", {1, 0, 0}, {0, 1, 0}},      {5012, "XZ", {1, 0, 0}, {0, 0, 1}},
    {5013, "YX", {-1, 0, 0}, {0, 1, 0}},     {5014, "YZ", {0, 1, 0}, {0, 0, 1}},
    {5015, "ZX", {-1, 0, 0}, {0, 0, 1}},     {5016, "ZY", {0, -1, 0}, {0, 0, 1}},
    {5405, "iso1", {1, 1, 0}, {-1, 1, 2}},   {5406, "iso2", {-1, 1, 0}, {-1, -1, 2}},
    {5407, "iso3", {-1, -1, 0}, {1, -1, 2}}, {5408, "iso4", {1, -1, 0}, {1, 1, 2}},
};
} // namespace

const KelViewDirection* KelViewDirections() {
    return kDirections;
}

const KelViewDirection* KelFindViewDirection(int id) {
    for (const KelViewDirection& d : kDirections)
        if (d.id == id)
            return &d;
    return nullptr;
}

// The name must match exactly, including case; an unknown one gives null.
const KelViewDirection* KelFindViewDirection(const char* name) {
    for (const KelViewDirection& d : kDirections)
        if (std::strcmp(d.name, name) == 0)
            return &d;
    return nullptr;
}
