/*
 * Transforms indexed triangles by a matrix and appends the results to arrays that grow across
 * calls. Each Add first makes room for the worst case, then derives the matrix for normals, then
 * walks the indices, transforming a vertex where it is first named and reusing its slot after
 * that. The slot table is reset on each call, so two calls never share vertices. Growth may move
 * the arrays, so pointers to them should be fetched after the last Add.
 */
#include "kelplacedfaces.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kNotPlaced = UINT32_MAX;

// Room in `v` for at least `n`, doubling it.
template <class T> void Reserve(std::vector<T>& v, std::size_t n) {
    // Resizes rather than reserves, because Add writes by subscript: size 300 with n = 310 becomes
    // 600.
    if (v.size() < n)
        v.resize(std::max(n, 2 * v.size()));
}

// A signed normalised short as OpenGL reads it.
double FromShort(std::int16_t s) {
    // -32768 would give slightly less than -1, hence the clamp.
    return std::max(double(s) * (1.0 / 32767.0), -1.0);
}

} // namespace

template <class Index>
std::uint32_t KelPlacedFaces::Add(const float modelView[16], const float* positions,
                                  const std::int16_t* normals, std::uint32_t low,
                                  std::uint32_t high, const Index* indices, std::uint32_t count) {
    const auto first = static_cast<std::uint32_t>(indexCount_);
    // Leaving here also keeps high - low from wrapping below zero.
    if (count == 0 || high < low)
        return first;
    const std::size_t span = std::size_t(high - low) + 1;
    if (slot_.size() < span)
        slot_.resize(span);
    // The table never shrinks, so entries past the span may be stale.
    std::fill_n(slot_.begin(), span, kNotPlaced);
    // A call adds at most one vertex per index and one per vertex in range: span 100 with count 30
    // needs room for 30.
    const std::size_t most = VertexCount() + std::min<std::size_t>(span, count);
    Reserve(positions_, 3 * most);
    Reserve(normals_, 3 * most);
    Reserve(indices_, indexCount_ + count);

    double m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = modelView[i];
    auto at = [&m](int row, int column) { return m[4 * column + row]; };
    // Normals go by the inverse transpose of the upper 3 x 3, the cofactors over the determinant;
    // where it has no inverse Mesa leaves normals as they are.
    double n[3][3];
    // Taking the other rows and columns cyclically gives each cofactor its sign without a separate
    // factor.
    for (int r = 0; r < 3; ++r) {
        const int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
        for (int c = 0; c < 3; ++c) {
            const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            n[r][c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
        }
    }
    const double determinant = at(0, 0) * n[0][0] + at(0, 1) * n[0][1] + at(0, 2) * n[0][2];
    // A uniform scale of 2 has cofactors 4 and determinant 8, so normals shrink by 0.5; they are
    // not renormalised here.
    if (determinant != 0.0 && std::isfinite(determinant)) {
        for (auto& row : n)
            for (double& v : row)
                v /= determinant;
    } else {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                n[r][c] = r == c ? 1.0 : 0.0;
    }

    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t vertex = indices[i];
        // Requires low <= vertex <= high, as the difference subscripts the table directly.
        std::uint32_t& slot = slot_[vertex - low];
        if (slot == kNotPlaced) {
            slot = static_cast<std::uint32_t>(vertexCount_++);
            const float* p = positions + 3 * std::size_t(vertex);
            const std::int16_t* q = normals + 3 * std::size_t(vertex);
            const double x = p[0], y = p[1], z = p[2];
            const double u = FromShort(q[0]), v = FromShort(q[1]), w = FromShort(q[2]);
            float* to = &positions_[3 * std::size_t(slot)];
            float* toNormal = &normals_[3 * std::size_t(slot)];
            for (int r = 0; r < 3; ++r) {
                to[r] = static_cast<float>(at(r, 0) * x + at(r, 1) * y + at(r, 2) * z + at(r, 3));
                toNormal[r] = static_cast<float>(n[r][0] * u + n[r][1] * v + n[r][2] * w);
            }
        }
        // Slots count from the first vertex since Clear, so all batches can be drawn together.
        indices_[indexCount_++] = slot;
    }
    return first;
}

template std::uint32_t KelPlacedFaces::Add<std::uint16_t>(const float[16], const float*,
                                                          const std::int16_t*, std::uint32_t,
                                                          std::uint32_t, const std::uint16_t*,
                                                          std::uint32_t);
template std::uint32_t KelPlacedFaces::Add<std::uint32_t>(const float[16], const float*,
                                                          const std::int16_t*, std::uint32_t,
                                                          std::uint32_t, const std::uint32_t*,
                                                          std::uint32_t);
