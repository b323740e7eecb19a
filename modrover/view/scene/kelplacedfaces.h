#pragma once
// Faces placed in the view's coordinates on the processor. A software rasteriser spends about
// 5,000 instructions on a body's draw with its change of matrix, as much as on a dozen triangles;
// at a view of a whole model most bodies send fewer than that. Placed here, the bodies of one
// colour go to the driver in one draw with no matrix of their own. Each placement's vertices are
// those its triangles name, once each; the normals are turned as OpenGL turns them, by the inverse
// transpose of the model-view matrix, so the lighting is the same (the driver's single-precision
// products round differently from these, by a level of colour or an edge pixel here and there).

#include <cstdint>
#include <vector>

class KelPlacedFaces {
public:
    void Clear() { vertexCount_ = indexCount_ = 0; }

    // Appends the `count` triangle indices `indices` (three per triangle, naming vertices `low` to
    // `high` of `positions`, x, y, z each, and of `normals`, signed normalised shorts) placed by
    // `modelView` (column-major, as OpenGL holds it; affine, as every placement is). Returns where
    // the appended indices start.
    template <class Index>
    std::uint32_t Add(const float modelView[16], const float* positions,
                      const std::int16_t* normals, std::uint32_t low, std::uint32_t high,
                      const Index* indices, std::uint32_t count);

    // The placed vertices (x, y, z each), their normals (the same), and the triangles naming them
    // from 0.
    std::size_t VertexCount() const { return vertexCount_; }
    const float* Positions() const { return positions_.data(); }
    const float* Normals() const { return normals_.data(); }
    std::size_t IndexCount() const { return indexCount_; }
    const std::uint32_t* Indices() const { return indices_.data(); }

private:
    // The arrays keep their size from frame to frame; the counts tell how much of them is used.
    std::vector<float> positions_, normals_;
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> slot_; // for vertices low to high: where each was placed, if it was
    std::size_t vertexCount_ = 0;
    std::size_t indexCount_ = 0;
};

extern template std::uint32_t KelPlacedFaces::Add<std::uint16_t>(const float[16], const float*,
                                                                 const std::int16_t*, std::uint32_t,
                                                                 std::uint32_t,
                                                                 const std::uint16_t*,
                                                                 std::uint32_t);
extern template std::uint32_t KelPlacedFaces::Add<std::uint32_t>(const float[16], const float*,
                                                                 const std::int16_t*, std::uint32_t,
                                                                 std::uint32_t,
                                                                 const std::uint32_t*,
                                                                 std::uint32_t);
