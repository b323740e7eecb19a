#pragma once
// Every solid of a model tessellated once, in the solid's own coordinates, into shared arrays:
// one vertex array (positions and normals) with index ranges per solid for its triangles and for
// its edges as line pairs (an edge's ends are the face vertices at the same places). The view
// uploads the arrays once and draws each body as the range of its solid with the body's matrix; the
// exporters read the same triangles.

#include <cstdint>
#include <unordered_map>
#include <vector>

class KelGLSolid;
class KelModelDoc;

struct KelSolidRange {
    std::uint32_t vertexFirst = 0; // the solid's vertices are contiguous
    std::uint32_t vertexCount = 0;
    // The faces' vertices come first; edges use them where they can and their own after them.
    std::uint32_t faceVertexCount = 0;
    std::uint32_t triangleFirst = 0; // first index in triangleIndices
    std::uint32_t triangleCount = 0; // number of indices (three per triangle)
    std::uint32_t lineFirst = 0;     // first index in lineIndices
    std::uint32_t lineCount = 0;     // number of indices (two per line)
};

class KelSceneGeometry {
public:
    // Tessellates every solid of the document.
    explicit KelSceneGeometry(const KelModelDoc& doc);

    // The range of a solid of the document; an unknown solid has an empty range.
    const KelSolidRange& Range(const KelGLSolid* solid) const;

    std::vector<float> positions; // x, y, z per vertex
    std::vector<float> normals;   // x, y, z per vertex
    std::vector<std::uint32_t> triangleIndices;
    std::vector<std::uint32_t> lineIndices;

private:
    std::unordered_map<const KelGLSolid*, KelSolidRange> ranges_;
};
