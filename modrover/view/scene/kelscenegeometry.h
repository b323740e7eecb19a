#pragma once
// Every solid of a model tessellated once, in the solid's own coordinates, into shared arrays:
// one vertex array (positions as floats, unit normals as shorts scaled by 32767) with index
// ranges per solid for its triangles and for its edges as line pairs (an edge's ends are the face
// vertices at the same places). Indices count from the solid's first vertex, in 16 bits when the
// solid has fewer than 65536 vertices, else in 32. Solids whose tessellations are the same, as
// when a file gives bodies of one shape a solid each, share one range. The view uploads the
// arrays once and draws each body as the range of its solid with the body's matrix, giving the
// arrays back once uploaded; the exporters read the same triangles. A solid's triangles are
// ordered by the direction they face, so that a view can leave out in one piece those that face
// away from it; blocks of that order give the solid's own order, in which translucent bodies are
// drawn.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kelchunkedarray.h"
#include "kelfacing.h"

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
    // Where the triangles are ordered by the direction they face: the runs of each direction, the
    // indices of the first two directions repeated after the triangles (so that the runs from the
    // last round to the first can be drawn as one stretch), the stretches that give the
    // triangles' own order, and the bounding sphere of the face vertices in the solid's
    // coordinates. No runs and no blocks where the triangles are in their own order.
    std::uint32_t firstRun = 0;
    std::uint32_t runCount = 0;
    std::uint32_t wrapCount = 0;
    std::uint32_t firstBlock = 0;
    std::uint32_t blockCount = 0;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    // The largest magnitude of a face vertex's coordinates; infinite where one is not a number.
    float extent = 0.0f;
};

// A stretch of a solid's triangle indices; a solid has at most kMaxTriangleBlocks.
constexpr std::uint32_t kMaxTriangleBlocks = 24;
struct KelTriangleBlock {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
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
    // Tessellates every solid of the document; with `sortByFacing`, each solid's triangles are
    // ordered by the direction they face, for leaving out those turned away.
    explicit KelSceneGeometry(const KelModelDoc& doc, bool sortByFacing = true);
    ~KelSceneGeometry();

    // The range of a solid of the document; an unknown solid has an empty range.
    const KelSolidRange& Range(const KelGLSolid* solid) const;
    // The facing runs of a range's triangles, and the blocks that give their own order.
    const KelFacingRun* Runs(const KelSolidRange& range) const {
        return runs_.data() + range.firstRun;
    }
    const KelTriangleBlock* Blocks(const KelSolidRange& range) const {
        return blocks_.data() + range.firstBlock;
    }

    // The arrays of the ranges, tessellated again if they were taken.
    const KelSceneArrays& Arrays() const;
    // Hands the arrays over to be uploaded and freed; the ranges stay. A later call tessellates
    // the solids again (they do not change after loading).
    std::unique_ptr<KelSceneArrays> TakeArrays() const;

private:
    const KelModelDoc& doc_;
    std::unordered_map<const KelGLSolid*, KelSolidRange> ranges_;
    bool sortByFacing_ = true;
    std::vector<KelFacingRun> runs_;
    std::vector<KelTriangleBlock> blocks_;
    mutable std::unique_ptr<KelSceneArrays> arrays_;
};
