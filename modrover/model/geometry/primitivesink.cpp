/*
 * Records drawn primitives in memory and measures them as triangles. Begin starts a record and
 * Vertex fills the latest one. The count and the area both go through ForEachTriangle, so they
 * agree on how each kind splits.
 */
#include "primitivesink.h"

#include <cmath>

const char* KelPrimitiveName(KelPrimitive kind) {
    switch (kind) {
    case KelPrimitive::Lines:
        return "lines";
    case KelPrimitive::LineLoop:
        return "line_loop";
    case KelPrimitive::LineStrip:
        return "line_strip";
    case KelPrimitive::Triangles:
        return "triangles";
    case KelPrimitive::TriangleStrip:
        return "triangle_strip";
    case KelPrimitive::TriangleFan:
        return "triangle_fan";
    case KelPrimitive::QuadStrip:
        return "quad_strip";
    }
    return "unknown";
}

void KelRecordingSink::Begin(KelPrimitive kind) {
    primitives_.push_back({kind, {}, {}});
    open_ = true;
}

void KelRecordingSink::Vertex(const KelVector& p) {
    // Without an open primitive there may be no record for back() to return, so the vertex is only
    // counted.
    if (!open_) {
        ++stray_;
        return;
    }
    primitives_.back().vertices.push_back(p);
    // Stored per vertex, which keeps normals and vertices the same length and index.
    primitives_.back().normals.push_back(normal_);
}

namespace {
template <class F> void ForEachTriangle(const KelRecordingSink::Primitive& p, F&& f) {
    const auto& v = p.vertices;
    const int n = static_cast<int>(v.size());
    switch (p.kind) {
    case KelPrimitive::Triangles:
        for (int i = 0; i + 2 < n; i += 3)
            f(v[i], v[i + 1], v[i + 2]);
        break;
    case KelPrimitive::TriangleStrip:
        for (int i = 0; i + 2 < n; ++i) {
            // Odd triangles swap their first two corners to keep the strip's winding: four
            // vertices give (0, 1, 2) and (2, 1, 3).
            if (i % 2 == 0)
                f(v[i], v[i + 1], v[i + 2]);
            else
                f(v[i + 1], v[i], v[i + 2]);
        }
        break;
    case KelPrimitive::TriangleFan:
        for (int i = 1; i + 1 < n; ++i)
            f(v[0], v[i], v[i + 1]);
        break;
    case KelPrimitive::QuadStrip:
        // Corners run 0, 1, 3, 2 around each quad; a leftover odd vertex is ignored.
        for (int i = 0; i + 3 < n; i += 2) {
            f(v[i], v[i + 1], v[i + 3]);
            f(v[i], v[i + 3], v[i + 2]);
        }
        break;
    // Line kinds yield no triangles and add nothing to either total.
    default:
        break;
    }
}
} // namespace

int KelRecordingSink::TriangleCount() const {
    int count = 0;
    for (const auto& p : primitives_)
        ForEachTriangle(p, [&](const KelVector&, const KelVector&, const KelVector&) { ++count; });
    return count;
}

double KelRecordingSink::ProjectedArea(const KelVector& n) const {
    double sum = 0.0;
    for (const auto& p : primitives_)
        ForEachTriangle(p, [&](const KelVector& a, const KelVector& b, const KelVector& c) {
            // Signed by winding: triangles facing against n subtract.
            sum += KelVector::Dot(n, KelVector::Cross(b - a, c - a));
        });
    return sum;
}
