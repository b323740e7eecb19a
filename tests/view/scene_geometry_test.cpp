// The solids' tessellation as the view keeps it: ranges with 16- or 32-bit indices counted from
// the solid's first vertex, packed normals, one range for solids of the same shape, and arrays
// that can be handed over and made again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "kelglsolid.h"
#include "kelscenegeometry.h"
#include "modeldoc.h"
#include "primitivesink.h"
#include "samplebuild.h"

namespace {

struct Triangle {
    float p[3][3];
};

// The triangles a solid sends for its faces, in order, as float positions.
std::vector<Triangle> Recorded(const KelGLSolid& solid) {
    KelRecordingSink sink;
    solid.DrawFaces(sink);
    std::vector<Triangle> out;
    for (const auto& prim : sink.Primitives()) {
        const auto& v = prim.vertices;
        const int n = static_cast<int>(v.size());
        auto add = [&](int a, int b, int c) {
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                const KelVector& q = v[static_cast<std::size_t>(k == 0 ? a : k == 1 ? b : c)];
                t.p[k][0] = float(q.x);
                t.p[k][1] = float(q.y);
                t.p[k][2] = float(q.z);
            }
            out.push_back(t);
        };
        switch (prim.kind) {
        case KelPrimitive::Triangles:
            for (int i = 0; i + 2 < n; i += 3)
                add(i, i + 1, i + 2);
            break;
        case KelPrimitive::TriangleStrip:
            for (int i = 0; i + 2 < n; ++i)
                i % 2 == 0 ? add(i, i + 1, i + 2) : add(i + 1, i, i + 2);
            break;
        case KelPrimitive::TriangleFan:
            for (int i = 1; i + 1 < n; ++i)
                add(0, i, i + 1);
            break;
        case KelPrimitive::QuadStrip:
            for (int i = 0; i + 3 < n; i += 2) {
                add(i, i + 1, i + 3);
                add(i, i + 3, i + 2);
            }
            break;
        default:
            break;
        }
    }
    return out;
}

// Where the range's triangle indices stand in the solid's own order: in turn, or through the
// blocks where the triangles were ordered by facing.
std::vector<std::uint32_t> OwnOrder(const KelSceneGeometry& g, const KelSolidRange& r) {
    std::vector<std::uint32_t> at;
    if (r.blockCount == 0) {
        for (std::uint32_t i = 0; i < r.triangleCount; ++i)
            at.push_back(i);
        return at;
    }
    for (std::uint32_t b = 0; b < r.blockCount; ++b)
        for (std::uint32_t i = 0; i < g.Blocks(r)[b].indexCount; ++i)
            at.push_back(g.Blocks(r)[b].firstIndex + i);
    return at;
}

// The range's triangles read back through the arrays are the solid's own, in its order.
void ExpectSameTriangles(const KelSceneGeometry& g, const KelSceneArrays& a, const KelSolidRange& r,
                         const KelGLSolid& solid) {
    const std::vector<Triangle> want = Recorded(solid);
    ASSERT_EQ(r.triangleCount, 3 * want.size());
    const std::vector<std::uint32_t> at = OwnOrder(g, r);
    ASSERT_EQ(at.size(), r.triangleCount);
    for (std::uint32_t t = 0; t < want.size(); ++t)
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t v = a.TriangleVertex(r, at[3 * t + k]);
            ASSERT_GE(v, r.vertexFirst);
            ASSERT_LT(v, r.vertexFirst + r.faceVertexCount);
            float p[3];
            a.Position(v, p);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(p[c], want[t].p[k][c]) << "triangle " << t << " corner " << k;
            float n[3];
            a.Normal(v, n);
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-4);
        }
}

// A prism over a regular polygon of `sides` straight sides.
KelGLSolid* Prism(KelModelDoc& doc, int sides, double depth) {
    SampleProfile polygon;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * std::numbers::pi * i / sides;
        polygon.push_back({1000.0 * std::cos(a), 1000.0 * std::sin(a)});
    }
    auto* solid = new KelGLSolid;
    ExtrudeProfile(*solid, polygon, {}, depth);
    doc.solids.push_back(solid);
    return solid;
}

} // namespace

TEST(SceneGeometry, SolidsOfOneShapeShareARangeAndIndicesFitTheSolid) {
    KelModelDoc doc;
    KelGLSolid* plate = new KelGLSolid;
    ExtrudeProfile(*plate, RectangleProfile(-150, -150, 150, 150),
                   {CircleProfile(-100, -100, 11), CircleProfile(100, 100, 11)}, 15);
    doc.solids.push_back(plate);
    // More than 65536 vertices: 32-bit indices, then 16-bit ones again after it.
    KelGLSolid* large = Prism(doc, 20000, 50);
    KelGLSolid* copy = new KelGLSolid;
    ExtrudeProfile(*copy, RectangleProfile(-150, -150, 150, 150),
                   {CircleProfile(-100, -100, 11), CircleProfile(100, 100, 11)}, 15);
    doc.solids.push_back(copy);
    KelGLSolid* thicker = new KelGLSolid;
    ExtrudeProfile(*thicker, RectangleProfile(-150, -150, 150, 150),
                   {CircleProfile(-100, -100, 11), CircleProfile(100, 100, 11)}, 16);
    doc.solids.push_back(thicker);

    const KelSceneGeometry g(doc);
    const KelSceneArrays& a = g.Arrays();
    const KelSolidRange& rPlate = g.Range(plate);
    const KelSolidRange& rLarge = g.Range(large);
    const KelSolidRange& rCopy = g.Range(copy);
    const KelSolidRange& rThicker = g.Range(thicker);

    EXPECT_EQ(rPlate.indexBytes, 2u);
    EXPECT_GT(rLarge.vertexCount, 65536u);
    EXPECT_EQ(rLarge.indexBytes, 4u);
    EXPECT_EQ(rLarge.triangleOffset % 4, 0u);
    EXPECT_EQ(rCopy.vertexFirst, rPlate.vertexFirst);
    EXPECT_EQ(rCopy.triangleOffset, rPlate.triangleOffset);
    EXPECT_EQ(rCopy.lineOffset, rPlate.lineOffset);
    EXPECT_NE(rThicker.vertexFirst, rPlate.vertexFirst);
    EXPECT_EQ(rThicker.indexBytes, 2u);
    EXPECT_EQ(a.positions.size(),
              3 * std::size_t(rPlate.vertexCount + rLarge.vertexCount + rThicker.vertexCount));
    EXPECT_GT(rPlate.lineCount, 0u);

    ExpectSameTriangles(g, a, rPlate, *plate);
    ExpectSameTriangles(g, a, rLarge, *large);
    ExpectSameTriangles(g, a, rCopy, *copy);
    ExpectSameTriangles(g, a, rThicker, *thicker);
}

TEST(SceneGeometry, ArraysHandedOverAreMadeAgainTheSame) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    const KelSceneGeometry g(doc);
    const std::unique_ptr<KelSceneArrays> taken = g.TakeArrays();
    ASSERT_TRUE(taken);
    ASSERT_GT(taken->positions.size(), 0u);
    const KelSceneArrays& again = g.Arrays();
    ASSERT_EQ(again.positions.size(), taken->positions.size());
    ASSERT_EQ(again.normals.size(), taken->normals.size());
    ASSERT_EQ(again.triangleIndices.size(), taken->triangleIndices.size());
    ASSERT_EQ(again.lineIndices.size(), taken->lineIndices.size());
    for (std::size_t i = 0; i < again.positions.size(); ++i)
        ASSERT_EQ(again.positions[i], taken->positions[i]);
    for (std::size_t i = 0; i < again.triangleIndices.size(); ++i)
        ASSERT_EQ(again.triangleIndices[i], taken->triangleIndices[i]);
    for (const KelGLSolid* solid : doc.solids)
        if (solid != nullptr)
            ExpectSameTriangles(g, again, g.Range(solid), *solid);
}

namespace {

// A placement of a solid: rotated about an oblique axis, and moved; mirrored when asked.
KelPlacement Placement(double angle, bool mirrored) {
    const KelVector k = KelVector(1, 2, 3).Normalised();
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Rows of the rotation.
    double r[3][3] = {{t * k.x * k.x + c, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
                      {t * k.x * k.y + s * k.z, t * k.y * k.y + c, t * k.y * k.z - s * k.x},
                      {t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, t * k.z * k.z + c}};
    if (mirrored)
        for (auto& row : r)
            row[0] = -row[0];
    KelPlacement m{};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            m[std::size_t(col * 4 + row)] = r[row][col];
    m[12] = 500;
    m[13] = -200;
    m[14] = 100;
    m[15] = 1;
    return m;
}

KelVector Apply(const KelPlacement& m, const float p[3]) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

} // namespace

// Each solid's triangles are ordered by the direction they face, with the first two directions
// repeated after them; a run is left out of a view only when every one of its triangles, placed
// in the world, turns its winding away from the viewer. Checked over rotated and mirrored
// placements, orthographic views from many directions and eyes near and far.
TEST(SceneGeometry, RunsLeftOutOfAViewFaceAwayFromIt) {
    KelModelDoc doc;
    auto* beam = new KelGLSolid;
    ExtrudeProfile(*beam, ISectionProfile(300, 160, 10, 16), {}, 2000);
    doc.solids.push_back(beam);
    auto* plate = new KelGLSolid;
    ExtrudeProfile(*plate, RectangleProfile(-150, -150, 150, 150), {CircleProfile(0, 0, 11)}, 15);
    doc.solids.push_back(plate);
    KelGLSolid* round = Prism(doc, 24, 300);
    const KelSceneGeometry g(doc);
    const KelSceneArrays& a = g.Arrays();

    std::vector<KelVector> directions;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x != 0 || y != 0 || z != 0)
                    directions.push_back(KelVector(x, y, z + 0.3 * x).Normalised());
    int leftOut = 0;
    for (const KelGLSolid* solid : {static_cast<KelGLSolid*>(beam), plate, round}) {
        const KelSolidRange& r = g.Range(solid);
        ASSERT_GT(r.runCount, 1u);
        ASSERT_LE(r.runCount, 6u);
        ASSERT_GT(r.blockCount, 1u);
        for (std::uint32_t i = 0; i < r.wrapCount; ++i)
            ASSERT_EQ(a.TriangleVertex(r, r.triangleCount + i), a.TriangleVertex(r, i));
        const KelFacingRun* runs = g.Runs(r);
        const KelVector centre{r.centre[0], r.centre[1], r.centre[2]};
        for (const bool mirrored : {false, true}) {
            const KelPlacement m = Placement(0.7, mirrored);
            for (const KelVector& d : directions)
                for (const double far : {0.0, 1.5, 20.0}) { // 0: orthographic
                    const KelVector eye = Apply(m, r.centre) + 2000.0 * std::max(far, 1.0) * d;
                    const KelSolidView view = KelViewOfSolid(m, far > 0, eye, d);
                    for (std::uint32_t k = 0; k < r.runCount; ++k) {
                        if (!KelRunFacesAway(runs[k], view, centre, r.radius))
                            continue;
                        ++leftOut;
                        const KelFacingRun& run = runs[k];
                        for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount;
                             i += 3) {
                            KelVector p[3];
                            for (std::uint32_t c = 0; c < 3; ++c) {
                                float q[3];
                                a.Position(a.TriangleVertex(r, i + c), q);
                                p[c] = Apply(m, q);
                            }
                            const KelVector n = KelVector::Cross(p[1] - p[0], p[2] - p[0]);
                            const KelVector toward = far > 0 ? eye - p[0] : d;
                            ASSERT_LE(KelVector::Dot(n, toward), 0.0)
                                << "run " << k << " triangle " << i / 3;
                        }
                    }
                }
        }
    }
    EXPECT_GT(leftOut, 300); // about half the runs of the orthographic and far views
}
