// The solids' tessellation as the view keeps it: ranges with 16- or 32-bit indices counted from
// the solid's first vertex, packed normals, one range for solids of the same shape, and arrays
// that can be handed over and made again.

#include <gtest/gtest.h>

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

// The range's triangles read back through the arrays are the solid's own, in order.
void ExpectSameTriangles(const KelSceneArrays& a, const KelSolidRange& r, const KelGLSolid& solid) {
    const std::vector<Triangle> want = Recorded(solid);
    ASSERT_EQ(r.triangleCount, 3 * want.size());
    for (std::uint32_t t = 0; t < want.size(); ++t)
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t v = a.TriangleVertex(r, 3 * t + k);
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

    ExpectSameTriangles(a, rPlate, *plate);
    ExpectSameTriangles(a, rLarge, *large);
    ExpectSameTriangles(a, rCopy, *copy);
    ExpectSameTriangles(a, rThicker, *thicker);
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
            ExpectSameTriangles(again, g.Range(solid), *solid);
}
