#include "kelcoverage.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// The least margin, in pixels: software rasterisers snap vertices to 1/256 of a pixel (llvmpipe)
// or coarser grids down to 1/16.
constexpr double kMargin = 1.0 / 16.0;
// Bounds the rounding of single-precision products and sums of four terms, each exact to half a
// unit in the last place (2^-24), with room to spare.
constexpr double kRounding = 16.0 / 16777216.0;

} // namespace

KelWindowTransform KelMakeWindowTransform(const float modelView[16], const double projection[16],
                                          const int viewport[4]) {
    KelWindowTransform t;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0, abs = 0.0;
            for (int k = 0; k < 4; ++k) {
                const double p = projection[4 * k + row];
                const double m = double(modelView[4 * column + k]);
                sum += p * m;
                abs += std::fabs(p) * std::fabs(m);
            }
            t.toClip[4 * column + row] = sum;
            t.absToClip[4 * column + row] = abs;
        }
    t.halfWidth = 0.5 * viewport[2];
    t.halfHeight = 0.5 * viewport[3];
    t.x0 = viewport[0];
    t.y0 = viewport[1];
    return t;
}

void KelCoverageFilter::Prepare(const KelWindowTransform& t, const float* positions, double extent,
                                std::uint32_t low, std::uint32_t high) {
    low_ = low;
    count_ = high < low ? 0 : std::size_t(high - low) + 1;
    const std::size_t n = count_;
    if (x_.size() < n) {
        x_.resize(n);
        y_.resize(n);
        usable_.resize(n);
    }
    // Held in locals: the stores below could otherwise, for all the compiler knows, change them.
    double m[16], a[16];
    std::copy(t.toClip, t.toClip + 16, m);
    std::copy(t.absToClip, t.absToClip + 16, a);
    const double halfWidth = t.halfWidth, halfHeight = t.halfHeight;
    std::int32_t* __restrict xs = x_.data();
    std::int32_t* __restrict ys = y_.data();
    std::uint8_t* __restrict usable = usable_.data();
    // A vertex as fixed point (truncated: within 1/256 pixel), where it lies within kFar pixels
    // of the viewport; farther, or not a number, it is not usable.
    constexpr double kFar = 16384.0;
    const double farX = 2.0 * halfWidth + kFar, farY = 2.0 * halfHeight + kFar;
    auto store = [&](std::size_t v, double x, double y) {
        const bool near = x > -kFar && x < farX && y > -kFar && y < farY;
        usable[v] = near;
        xs[v] = near ? static_cast<std::int32_t>((x - 0.5) * 256.0) : 0;
        ys[v] = near ? static_cast<std::int32_t>((y - 0.5) * 256.0) : 0;
    };
    // The margin in pixels: the least one, and what the driver's arithmetic may move a vertex by.
    double margin = kMargin;
    bool allUsable = false;
    const bool orthographic = m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0 && m[15] == 1.0;
    if (orthographic) {
        // The driver's clip coordinates are each a sum of four products in single precision.
        const double ex = kRounding * ((a[0] + a[4] + a[8]) * extent + a[12]);
        const double ey = kRounding * ((a[1] + a[5] + a[9]) * extent + a[13]);
        margin = std::max({margin, halfWidth * ex, halfHeight * ey});
        // Window coordinates counted from the viewport's corner.
        const double ox = (m[12] + 1.0) * halfWidth, oy = (m[13] + 1.0) * halfHeight;
        const double xx = m[0] * halfWidth, xy = m[4] * halfWidth, xz = m[8] * halfWidth;
        const double yx = m[1] * halfHeight, yy = m[5] * halfHeight, yz = m[9] * halfHeight;
        const float* p = positions + 3 * std::size_t(low);
        // Where every vertex of the solid lies near the viewport, none needs the test.
        const double spanX = (std::fabs(xx) + std::fabs(xy) + std::fabs(xz)) * extent;
        const double spanY = (std::fabs(yx) + std::fabs(yy) + std::fabs(yz)) * extent;
        allUsable =
            ox - spanX > -kFar && ox + spanX < farX && oy - spanY > -kFar && oy + spanY < farY;
        if (allUsable) {
            const double fx = ox - 0.5, fy = oy - 0.5;
            for (std::size_t v = 0; v < n; ++v, p += 3) {
                const double px = p[0], py = p[1], pz = p[2];
                xs[v] = static_cast<std::int32_t>((fx + xx * px + xy * py + xz * pz) * 256.0);
                ys[v] = static_cast<std::int32_t>((fy + yx * px + yy * py + yz * pz) * 256.0);
            }
        } else {
            for (std::size_t v = 0; v < n; ++v, p += 3) {
                const double px = p[0], py = p[1], pz = p[2];
                store(v, ox + xx * px + xy * py + xz * pz, oy + yx * px + yy * py + yz * pz);
            }
        }
    } else {
        for (std::size_t v = 0; v < n; ++v) {
            const float* p = positions + 3 * (std::size_t(low) + v);
            const double px = p[0], py = p[1], pz = p[2];
            const double cx = m[0] * px + m[4] * py + m[8] * pz + m[12];
            const double cy = m[1] * px + m[5] * py + m[9] * pz + m[13];
            const double cw = m[3] * px + m[7] * py + m[11] * pz + m[15];
            const double ax = std::fabs(px), ay = std::fabs(py), az = std::fabs(pz);
            const double ex = kRounding * (a[0] * ax + a[4] * ay + a[8] * az + a[12]);
            const double ey = kRounding * (a[1] * ax + a[5] * ay + a[9] * az + a[13]);
            const double ew = kRounding * (a[3] * ax + a[7] * ay + a[11] * az + a[15]);
            // A vertex near or behind the eye is clipped by the driver: its triangles are kept.
            if (!(cw > 4.0 * ew)) {
                usable[v] = 0;
                continue;
            }
            store(v, (cx / cw + 1.0) * halfWidth, (cy / cw + 1.0) * halfHeight);
            // The error of a quotient: its parts' errors, the divisor's taken at most a quarter
            // of it.
            const double w = cw - ew;
            margin = std::max(margin, halfWidth * (ex + std::fabs(cx) * ew / w) / w);
            margin = std::max(margin, halfHeight * (ey + std::fabs(cy) * ew / w) / w);
        }
    }
    if (!(margin < 64.0))
        margin = 64.0; // past any triangle's worth leaving out; bounds the sums below

    // In 1/256 pixels: the margin, with the truncation above. Pixel centres lie on multiples of
    // 256, so a triangle holds one in x where the least vertex x less the margin, rounded up to
    // a multiple, is not past the greatest plus the margin, rounded down, and both are in the
    // viewport.
    slack_ = static_cast<std::int64_t>(std::ceil(margin * 256.0)) + 1;
    lastColumn_ = static_cast<std::int32_t>(2.0 * halfWidth) - 1;
    lastRow_ = static_cast<std::int32_t>(2.0 * halfHeight) - 1;
    allUsable_ = allUsable;
}

template <class Index>
std::uint32_t KelCoverageFilter::Keep(const Index* indices, std::uint32_t count, Index* out) const {
    const std::size_t n = count_;
    const std::uint32_t low = low_;
    const std::int32_t* __restrict xs = x_.data();
    const std::int32_t* __restrict ys = y_.data();
    const std::uint8_t* __restrict usable = usable_.data();
    const std::int64_t slackUnit = slack_;
    const auto mu = static_cast<std::int32_t>(slackUnit);
    const std::int32_t lastColumn = lastColumn_, lastRow = lastRow_;
    std::uint32_t kept = 0;
    auto test = [&](auto everyUsable) {
        for (std::uint32_t i = 0; i + 2 < count; i += 3) {
            const std::size_t i0 = std::size_t(indices[i] - low);
            const std::size_t i1 = std::size_t(indices[i + 1] - low);
            const std::size_t i2 = std::size_t(indices[i + 2] - low);
            bool keep = true;
            if (std::max({i0, i1, i2}) < n &&
                (everyUsable || (usable[i0] & usable[i1] & usable[i2]) != 0)) {
                const std::int32_t x0 = xs[i0], x1 = xs[i1], x2 = xs[i2];
                const std::int32_t y0 = ys[i0], y1 = ys[i1], y2 = ys[i2];
                // Right shifts of negative values round down (C++20).
                const std::int32_t fromX = std::max((std::min({x0, x1, x2}) - mu + 255) >> 8, 0);
                const std::int32_t toX = std::min((std::max({x0, x1, x2}) + mu) >> 8, lastColumn);
                const std::int32_t fromY = std::max((std::min({y0, y1, y2}) - mu + 255) >> 8, 0);
                const std::int32_t toY = std::min((std::max({y0, y1, y2}) + mu) >> 8, lastRow);
                keep = fromX <= toX && fromY <= toY;
                if (keep) {
                    // Turned away: clockwise in the window by more than moving each vertex by
                    // the margin could change.
                    const std::int64_t ux = x1 - x0, uy = y1 - y0, vx = x2 - x0, vy = y2 - y0;
                    const std::int64_t twiceArea = ux * vy - vx * uy;
                    const std::int64_t slack =
                        2 * slackUnit *
                            (std::abs(ux) + std::abs(uy) + std::abs(vx) + std::abs(vy)) +
                        8 * slackUnit * slackUnit;
                    keep = twiceArea >= -slack;
                }
            }
            if (keep) {
                out[kept] = indices[i];
                out[kept + 1] = indices[i + 1];
                out[kept + 2] = indices[i + 2];
                kept += 3;
            }
        }
    };
    if (allUsable_)
        test(std::true_type{});
    else
        test(std::false_type{});
    return kept;
}

template <class Index>
std::uint32_t KelCoverageFilter::Filter(const KelWindowTransform& t, const float* positions,
                                        double extent, std::uint32_t low, std::uint32_t high,
                                        const Index* indices, std::uint32_t count, Index* out) {
    Prepare(t, positions, extent, low, high);
    return Keep(indices, count, out);
}

template std::uint32_t KelCoverageFilter::Keep<std::uint16_t>(const std::uint16_t*, std::uint32_t,
                                                              std::uint16_t*) const;
template std::uint32_t KelCoverageFilter::Keep<std::uint32_t>(const std::uint32_t*, std::uint32_t,
                                                              std::uint32_t*) const;
template std::uint32_t KelCoverageFilter::Filter<std::uint16_t>(const KelWindowTransform&,
                                                                const float*, double, std::uint32_t,
                                                                std::uint32_t, const std::uint16_t*,
                                                                std::uint32_t, std::uint16_t*);
template std::uint32_t KelCoverageFilter::Filter<std::uint32_t>(const KelWindowTransform&,
                                                                const float*, double, std::uint32_t,
                                                                std::uint32_t, const std::uint32_t*,
                                                                std::uint32_t, std::uint32_t*);
