#pragma once
// Which triangles can draw a pixel. At a view of a whole model most of the triangles facing the
// viewer are smaller than a pixel and hold no pixel centre, so they draw nothing; a software
// rasteriser still transforms, lights and sets up each of them, at the cost of one that draws.
// The view leaves such triangles out before they reach the driver, with those turned away from the
// viewer (face culling would draw none of them). A triangle is left out only by a clear margin,
// which takes in the driver's snapping of vertices to a fraction of a pixel and the rounding of its
// single-precision arithmetic, so no triangle left out would have drawn a pixel. (llvmpipe may
// still draw a pixel or two of a large draw otherwise when other triangles of it are left out,
// far from any of them.)

#include <cstdint>
#include <vector>

// How a placed solid maps to the window: its coordinates to OpenGL's clip coordinates, then the
// viewport, as OpenGL takes them. Front faces wind counter-clockwise in the window (y up).
struct KelWindowTransform {
    double toClip[16] = {};    // projection times model-view, column-major
    double absToClip[16] = {}; // the same product taken over the entries' magnitudes
    double x0 = 0.0, y0 = 0.0, halfWidth = 0.0, halfHeight = 0.0;
};

// `modelView` as OpenGL holds it (single precision), `projection` and `viewport` (x, y, width,
// height) as glGet gives them.
KelWindowTransform KelMakeWindowTransform(const float modelView[16], const double projection[16],
                                          const int viewport[4]);

class KelCoverageFilter {
public:
    // Copies to `out` those of the `count` indices (three per triangle) whose triangles can draw a
    // pixel, in their order, and returns how many it copied. The indices name vertices `low` to
    // `high` of `positions` (x, y, z per vertex, in the solid's coordinates, none larger in
    // magnitude than `extent`); `out` has room for `count`.
    template <class Index>
    std::uint32_t Filter(const KelWindowTransform& t, const float* positions, double extent,
                         std::uint32_t low, std::uint32_t high, const Index* indices,
                         std::uint32_t count, Index* out);

    // The same in two steps, for several lists of indices naming the same vertices: the vertices
    // placed, then the triangles of each list.
    void Prepare(const KelWindowTransform& t, const float* positions, double extent,
                 std::uint32_t low, std::uint32_t high);
    template <class Index>
    std::uint32_t Keep(const Index* indices, std::uint32_t count, Index* out) const;

private:
    std::uint32_t low_ = 0;
    std::size_t count_ = 0;       // vertices placed
    std::int64_t slack_ = 0;      // the margin in 1/256 pixels
    std::int32_t lastColumn_ = 0; // of the viewport
    std::int32_t lastRow_ = 0;
    bool allUsable_ = false;
    // The vertices in the window in 1/256 pixels from the viewport's corner, less half a pixel
    // (so that pixel centres fall on multiples of 256); usable is false where a vertex lies at or
    // behind the eye or far outside the viewport.
    std::vector<std::int32_t> x_, y_;
    std::vector<std::uint8_t> usable_;
};

extern template std::uint32_t
KelCoverageFilter::Filter<std::uint16_t>(const KelWindowTransform&, const float*, double,
                                         std::uint32_t, std::uint32_t, const std::uint16_t*,
                                         std::uint32_t, std::uint16_t*);
extern template std::uint32_t
KelCoverageFilter::Filter<std::uint32_t>(const KelWindowTransform&, const float*, double,
                                         std::uint32_t, std::uint32_t, const std::uint32_t*,
                                         std::uint32_t, std::uint32_t*);
extern template std::uint32_t
KelCoverageFilter::Keep<std::uint16_t>(const std::uint16_t*, std::uint32_t, std::uint16_t*) const;
extern template std::uint32_t
KelCoverageFilter::Keep<std::uint32_t>(const std::uint32_t*, std::uint32_t, std::uint32_t*) const;
