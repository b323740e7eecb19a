#pragma once
// Every solid of a model tessellated once, in the solid's own coordinates, into shared arrays:
// one vertex array (positions as floats, unit normals as shorts scaled by 32767) with index
// ranges per solid for its triangles and for its edges as line pairs (an edge's ends are the face
// vertices at the same places). Indices count from the solid's first vertex, in 16 bits when the
// solid has fewer than 65536 vertices, else in 32. Solids whose tessellations are the same, as
// when a file gives bodies of one shape a solid each, share one range. The view uploads the
// arrays once and draws each body as the range of its solid with the body's matrix, giving the
// arrays back once uploaded; the exporters read the same triangles.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "kelchunkedarray.h"

class KelGLSolid;
class KelModelDoc;

struct KelSolidRange {
    std::uint32_t vertexFirst = 0; // the solid's vertices are contiguous
    std::uint32_t vertexCount = 0;
    // The faces' vertices come first; edges use them where they can and their own after them.
    std::uint32_t faceVertexCount = 0;
    std::uint32_t indexBytes = 2;    // 2 or 4: the size of the solid's indices
    std::size_t triangleOffset = 0;  // bytes into the triangle indices
    std::uint32_t triangleCount = 0; // number of indices (three per triangle)
    std::size_t lineOffset = 0;      // bytes into the line indices
    std::uint32_t lineCount = 0;     // number of indices (two per line)
};

struct KelSceneArrays {
    KelChunkedArray<float> positions;      // x, y, z per vertex
    KelChunkedArray<std::int16_t> normals; // x, y, z per vertex, times 32767
    // The indices' bytes in 16-bit units: a 32-bit index takes two, starting at an even unit.
    KelChunkedArray<std::uint16_t> triangleIndices;
    KelChunkedArray<std::uint16_t> lineIndices;

    // The vertex that the i-th triangle index of a range names, counted from the first vertex of
    // all.
    std::uint32_t TriangleVertex(const KelSolidRange& r, std::uint32_t i) const;
    void Position(std::uint32_t vertex, float p[3]) const;
    void Normal(std::uint32_t vertex, float n[3]) const;
};

class KelSceneGeometry {
public:
    // Tessellates every solid of the document.
    explicit KelSceneGeometry(const KelModelDoc& doc);
    ~KelSceneGeometry();

    // The range of a solid of the document; an unknown solid has an empty range.
    const KelSolidRange& Range(const KelGLSolid* solid) const;

    // The arrays of the ranges, tessellated again if they were taken.
    const KelSceneArrays& Arrays() const;
    // Hands the arrays over to be uploaded and freed; the ranges stay. A later call tessellates
    // the solids again (they do not change after loading).
    std::unique_ptr<KelSceneArrays> TakeArrays() const;

private:
    const KelModelDoc& doc_;
    std::unordered_map<const KelGLSolid*, KelSolidRange> ranges_;
    mutable std::unique_ptr<KelSceneArrays> arrays_;
};
