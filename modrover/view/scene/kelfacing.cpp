#include "kelfacing.h"

#include <algorithm>
#include <cmath>

namespace {

// How far past edge-on a run must be turned to be left out, as the sine of the angle: float
// rounding in the driver decides the facing of triangles nearer edge-on than that.
constexpr double kMargin = 1e-3;

KelVector Corner(const float* positions, std::uint32_t v) {
    const float* p = positions + 3 * std::size_t(v);
    return {p[0], p[1], p[2]};
}

// The triangle's winding normal (not unit), as the rasteriser's facing test sees it.
KelVector Winding(const float* positions, const std::uint32_t* t) {
    const KelVector a = Corner(positions, t[0]);
    return KelVector::Cross(Corner(positions, t[1]) - a, Corner(positions, t[2]) - a);
}

// Which of the six axis directions the normal is nearest: 0 to 2 for +x, +y, +z, 3 to 5 for
// -x, -y, -z; -1 for a triangle of no area, which the rasteriser never draws.
int Direction(const KelVector& n) {
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    if (ax == 0.0 && ay == 0.0 && az == 0.0)
        return -1;
    if (ax >= ay && ax >= az)
        return n.x > 0 ? 0 : 3;
    if (ay >= az)
        return n.y > 0 ? 1 : 4;
    return n.z > 0 ? 2 : 5;
}

} // namespace

void KelDescribeFacingRun(KelFacingRun& run, const float* positions,
                          const std::uint32_t* triangles) {
    const std::uint32_t* t = triangles + run.firstIndex;
    const std::uint32_t* end = t + run.indexCount;
    run.lowVertex = *std::min_element(t, end);
    run.highVertex = *std::max_element(t, end);
    KelVector sum;
    for (const std::uint32_t* p = t; p != end; p += 3) {
        const KelVector n = Winding(positions, p);
        const double length = n.Length();
        if (length > 0.0)
            sum += n / length;
    }
    const double sumLength = sum.Length();
    run.sinSpread = 2.0f;
    if (sumLength == 0.0)
        return;
    const KelVector axis = sum / sumLength;
    double leastCos = 1.0;
    for (const std::uint32_t* p = t; p != end; p += 3) {
        const KelVector n = Winding(positions, p);
        const double length = n.Length();
        if (length > 0.0)
            leastCos = std::min(leastCos, KelVector::Dot(n, axis) / length);
    }
    run.axis[0] = float(axis.x);
    run.axis[1] = float(axis.y);
    run.axis[2] = float(axis.z);
    // The axis is kept in floats: the spread allows for the rounding.
    constexpr double kCos89 = 0.0174524;
    if (leastCos > kCos89)
        run.sinSpread = float(std::min(1.0, std::sqrt(1.0 - leastCos * leastCos) + 1e-6));
}

int KelFacingDirection(const float* positions, const std::uint32_t* triangle) {
    return Direction(Winding(positions, triangle));
}

KelSolidView KelViewOfSolid(const KelPlacement& m, bool perspective, const KelVector& eye,
                            const KelVector& towardViewer) {
    // The placement's linear part (column-major) and its inverse by cofactors.
    const double a = m[0], b = m[4], c = m[8];
    const double d = m[1], e = m[5], f = m[9];
    const double g = m[2], h = m[6], k = m[10];
    const double c00 = e * k - f * h, c01 = f * g - d * k, c02 = d * h - e * g;
    const double det = a * c00 + b * c01 + c * c02;
    const double scale = std::abs(a) + std::abs(b) + std::abs(c) + std::abs(d) + std::abs(e) +
                         std::abs(f) + std::abs(g) + std::abs(h) + std::abs(k);
    KelSolidView view;
    if (!(std::abs(det) > 1e-9 * scale * scale * scale))
        return view;
    // Rows of the inverse times det.
    const KelVector r0{c00, c * h - b * k, b * f - c * e};
    const KelVector r1{c01, a * k - c * g, c * d - a * f};
    const KelVector r2{c02, b * g - a * h, a * e - b * d};
    auto inverse = [&](const KelVector& v) {
        return KelVector{KelVector::Dot(r0, v), KelVector::Dot(r1, v), KelVector::Dot(r2, v)} / det;
    };
    view.usable = true;
    view.perspective = perspective;
    view.winding = det > 0 ? 1.0 : -1.0;
    if (perspective) {
        view.eye = inverse(eye - KelVector{m[12], m[13], m[14]});
    } else {
        const KelVector t = inverse(towardViewer);
        const double length = t.Length();
        if (!(length > 0.0))
            view.usable = false;
        else
            view.towardViewer = t / length;
    }
    return view;
}

bool KelRunFacesAway(const KelFacingRun& run, const KelSolidView& view, const KelVector& centre,
                     double radius) {
    if (!view.usable || run.sinSpread > 1.0f)
        return false;
    const KelVector axis{run.axis[0], run.axis[1], run.axis[2]};
    const double sinA = run.sinSpread;
    const double cosA = std::sqrt(1.0 - sinA * sinA);
    if (!view.perspective) {
        // Every normal n within the spread of the axis has n . t < 0 when the axis is more than
        // 90 degrees plus the spread from t.
        return view.winding * KelVector::Dot(axis, view.towardViewer) < -(sinA + kMargin);
    }
    // In perspective a triangle at p faces away when n . (eye - p) < 0; with p within the
    // sphere, the direction from p to the eye is within asin(r / L) of the one from the centre.
    const KelVector u = view.eye - centre;
    const double length = u.Length();
    if (!(length > radius))
        return false;
    const double sinB = radius / length;
    const double cosB = std::sqrt(1.0 - sinB * sinB);
    if (cosA * cosB - sinA * sinB <= 0.0) // the two angles make 90 degrees or more
        return false;
    const double sinAB = sinA * cosB + cosA * sinB;
    return view.winding * KelVector::Dot(axis, u) / length < -(sinAB + kMargin);
}
