// Which triangles the view leaves out as unable to draw a pixel: in an orthographic view that
// maps coordinates to window pixels one to one, and in perspective.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "kelcoverage.h"

namespace {

constexpr int kSize = 16;

// glOrtho(0, 16, 0, 16, -1, 1): x and y are window coordinates.
KelWindowTransform Pixels() {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double s = 2.0 / kSize;
    const double ortho[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    const int viewport[4] = {0, 0, kSize, kSize};
    return KelMakeWindowTransform(identity, ortho, viewport);
}

struct Case {
    const char* name;
    float points[3][2];
    bool kept;
};

std::vector<std::uint16_t> Filter(const KelWindowTransform& t, const std::vector<float>& positions,
                                  const std::vector<std::uint16_t>& indices,
                                  double extent = 100.0) {
    KelCoverageFilter filter;
    std::vector<std::uint16_t> out(indices.size());
    const auto last = std::uint32_t(positions.size() / 3 - 1);
    out.resize(filter.Filter(t, positions.data(), extent, 0, last, indices.data(),
                             std::uint32_t(indices.size()), out.data()));
    return out;
}

} // namespace

TEST(Coverage, TrianglesHoldingNoPixelCentreOrTurnedAwayAreLeftOutInOrder) {
    // Pixel centres lie at k + 1/2; the margin is 1/16 of a pixel.
    const Case cases[] = {
        {"holds a centre", {{2.2f, 2.2f}, {3.0f, 2.2f}, {2.2f, 3.0f}}, true},
        {"between centres in x", {{2.6f, 1.0f}, {3.4f, 1.0f}, {3.0f, 5.0f}}, false},
        {"between centres in y", {{1.0f, 2.6f}, {5.0f, 2.6f}, {3.0f, 3.4f}}, false},
        {"a centre within the margin", {{2.52f, 1.0f}, {3.45f, 1.0f}, {3.0f, 5.0f}}, true},
        {"turned away", {{2.2f, 2.2f}, {2.2f, 3.0f}, {3.0f, 2.2f}}, false},
        {"turned away by less than the margin",
         {{1.0f, 1.5f}, {5.0f, 1.5002f}, {9.0f, 1.5f}},
         true},
        {"wholly outside the viewport", {{20.0f, 2.0f}, {22.0f, 2.0f}, {20.0f, 4.0f}}, false},
        {"across the viewport's edge", {{-3.0f, 2.0f}, {2.0f, 2.0f}, {-3.0f, 7.0f}}, true},
        {"no area, on centres", {{1.5f, 1.5f}, {3.5f, 1.5f}, {5.5f, 1.5f}}, true},
    };
    const KelWindowTransform t = Pixels();
    std::vector<float> positions;
    std::vector<std::uint16_t> all, expected;
    for (const Case& c : cases) {
        std::vector<float> one;
        for (const auto& p : c.points)
            one.insert(one.end(), {p[0], p[1], 0.0f});
        EXPECT_EQ(Filter(t, one, {0, 1, 2}).size(), c.kept ? 3u : 0u) << c.name;
        const auto first = std::uint16_t(positions.size() / 3);
        positions.insert(positions.end(), one.begin(), one.end());
        for (std::uint16_t k = 0; k < 3; ++k) {
            all.push_back(std::uint16_t(first + k));
            if (c.kept)
                expected.push_back(std::uint16_t(first + k));
        }
    }
    EXPECT_EQ(Filter(t, positions, all), expected);

    // A corner that is not a number (the solid's extent is then infinite): the triangle is kept.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> broken = {2.6f, 1.0f, 0.0f, 3.4f, 1.0f, 0.0f, nan, 5.0f, 0.0f};
    EXPECT_EQ(Filter(t, broken, {0, 1, 2}, std::numeric_limits<double>::infinity()).size(), 3u);
}

TEST(Coverage, PerspectiveLeavesOutSmallTrianglesAndKeepsThoseReachingBehindTheEye) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // glFrustum(-1, 1, -1, 1, 1, 100)
    const double frustum[16] = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0 / 99.0, -1, 0, 0, -200.0 / 99.0, 0};
    const int viewport[4] = {0, 0, kSize, kSize};
    const KelWindowTransform t = KelMakeWindowTransform(identity, frustum, viewport);
    // Around window (8.04, 8.04), between the centres 7.5 and 8.5.
    const std::vector<float> small = {0.01f, 0.01f, -2.0f, 0.02f, 0.01f,
                                      -2.0f, 0.01f, 0.02f, -2.0f};
    EXPECT_TRUE(Filter(t, small, {0, 1, 2}).empty());
    // The same with its last corner behind the eye.
    const std::vector<float> behind = {0.01f, 0.01f, -2.0f, 0.02f, 0.01f,
                                       -2.0f, 0.01f, 0.02f, 1.0f};
    EXPECT_EQ(Filter(t, behind, {0, 1, 2}).size(), 3u);
    // Nearer, it spans pixels.
    const std::vector<float> near = {0.0f, 0.0f, -1.5f, 1.0f, 0.0f, -1.5f, 0.0f, 1.0f, -1.5f};
    EXPECT_EQ(Filter(t, near, {0, 1, 2}).size(), 3u);
}
