// Faces placed in the view's coordinates on the processor: vertices by the model-view matrix,
// normals by its inverse transpose as OpenGL turns them, each vertex once per placement.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kelplacedfaces.h"

namespace {

// Four vertices of a unit square in z = 0, facing +z; a fifth (index 4) that no triangle names.
const std::vector<float> kPositions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 9, 9, 9};
const std::vector<std::int16_t> kNormals = {0,     0, 32767, 0,     0,     32767, 0, 0,
                                            32767, 0, 0,     32767, 32767, 0,     0};

void ExpectPoint(const float* p, float x, float y, float z, const char* what) {
    EXPECT_NEAR(p[0], x, 1e-5) << what;
    EXPECT_NEAR(p[1], y, 1e-5) << what;
    EXPECT_NEAR(p[2], z, 1e-5) << what;
}

} // namespace

TEST(PlacedFaces, VerticesPlacedOnceEachAndNormalsTurnedAsOpenGLTurnsThem) {
    // Column-major. A quarter turn about z with a shift, then a stretch of x by 2 about z.
    const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    const float stretched[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A slanted plane's normal (1, 0, 1) under the stretch: the inverse transpose gives (1/2, 0,
    // 1).
    const std::vector<std::int16_t> slanted = {23170, 0,     23170, 23170, 0, 23170, 23170, 0,
                                               23170, 23170, 0,     23170, 0, 0,     0};
    const float flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}; // no inverse

    KelPlacedFaces placed;
    const std::uint16_t square[] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(placed.Add(turned, kPositions.data(), kNormals.data(), 0, 4, square, 6), 0u);
    ASSERT_EQ(placed.VertexCount(), 4u); // the shared corners once, the fifth vertex not at all
    ExpectPoint(placed.Positions() + 3 * 1, 10, 21, 30, "(1, 0, 0) turned and shifted");
    ExpectPoint(placed.Positions() + 3 * 2, 9, 21, 30, "(1, 1, 0) turned and shifted");
    ExpectPoint(placed.Normals(), 0, 0, 1, "a normal along the turning axis");

    // A second placement of the last triangle only, with its indices counting from vertex 2 and
    // in 32 bits: new vertices after the first placement's, indices naming them.
    const std::uint32_t half[] = {2, 3, 0};
    EXPECT_EQ(placed.Add(stretched, kPositions.data(), slanted.data(), 0, 3, half, 3), 6u);
    ASSERT_EQ(placed.VertexCount(), 7u);
    ASSERT_EQ(placed.IndexCount(), 9u);
    const std::vector<std::uint32_t> indices(placed.Indices(), placed.Indices() + 9);
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    ExpectPoint(placed.Positions() + 3 * 4, 2, 1, 0, "(1, 1, 0) stretched");
    const float k = 23170.0f / 32767.0f;
    ExpectPoint(placed.Normals() + 3 * 4, 0.5f * k, 0, k, "a slanted normal");

    // A matrix with no inverse leaves the normals as they are, as Mesa does.
    placed.Clear();
    placed.Add(flat, kPositions.data(), kNormals.data(), 0, 4, square, 6);
    ExpectPoint(placed.Normals(), 0, 0, 1, "no inverse");
    ExpectPoint(placed.Positions() + 3 * 2, 1, 1, 0, "flattened");

    // Vertices counted from `low`: a solid whose triangles name vertices 2 to 4 only.
    placed.Clear();
    const std::uint16_t late[] = {4, 2, 3};
    placed.Add(turned, kPositions.data(), kNormals.data(), 2, 4, late, 3);
    ASSERT_EQ(placed.VertexCount(), 3u);
    ExpectPoint(placed.Positions(), 1, 29, 39, "(9, 9, 9) turned and shifted");
    ExpectPoint(placed.Normals(), 0, 1, 0, "(1, 0, 0) turned");
}
