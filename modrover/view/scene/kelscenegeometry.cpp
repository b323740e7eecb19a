#include "kelscenegeometry.h"

#include <algorithm>

#include "kelglsolid.h"
#include "modeldoc.h"
#include "primitivesink.h"

namespace {

// Turns immediate-mode primitives into indexed triangles and line pairs. Vertices of one
// primitive are shared by its triangles (strips and fans) or its lines (strips and loops). Edges
// are drawn unlit, so an edge point where one of the solid's face vertices lies takes that vertex
// instead of a new one.
class IndexingSink : public KelPrimitiveSink {
public:
    explicit IndexingSink(KelSceneGeometry& g) : g_(g) {}

    // The vertices from `first` on are the solid's face vertices: edges reuse them from now on.
    void ShareFaceVertices(std::uint32_t first) {
        faces_.clear();
        const std::uint32_t end = static_cast<std::uint32_t>(g_.positions.size() / 3);
        for (std::uint32_t v = first; v < end; ++v) {
            const float* p = &g_.positions[3 * std::size_t(v)];
            faces_.push_back({p[0], p[1], p[2], v});
        }
        std::sort(faces_.begin(), faces_.end());
        sharing_ = true;
    }
    void StopSharing() { sharing_ = false; }

    void Begin(KelPrimitive kind) override {
        kind_ = kind;
        primitive_.clear();
        open_ = true;
    }
    void Normal(const KelVector& n) override { normal_ = n; }
    void Vertex(const KelVector& p) override {
        if (!open_)
            return;
        const Point point{float(p.x), float(p.y), float(p.z), 0};
        if (sharing_) {
            const auto it = std::lower_bound(faces_.begin(), faces_.end(), point);
            if (it != faces_.end() && it->SamePlace(point)) {
                primitive_.push_back(it->index);
                return;
            }
        }
        primitive_.push_back(static_cast<std::uint32_t>(g_.positions.size() / 3));
        g_.positions.insert(g_.positions.end(), {point.x, point.y, point.z});
        g_.normals.insert(g_.normals.end(), {float(normal_.x), float(normal_.y), float(normal_.z)});
    }
    void End() override {
        open_ = false;
        const auto n = static_cast<std::uint32_t>(primitive_.size());
        const std::vector<std::uint32_t>& v = primitive_;
        auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            g_.triangleIndices.insert(g_.triangleIndices.end(), {v[a], v[b], v[c]});
        };
        auto line = [&](std::uint32_t a, std::uint32_t b) {
            g_.lineIndices.insert(g_.lineIndices.end(), {v[a], v[b]});
        };
        switch (kind_) {
        case KelPrimitive::Triangles:
            for (std::uint32_t i = 0; i + 2 < n; i += 3)
                tri(i, i + 1, i + 2);
            break;
        case KelPrimitive::TriangleStrip:
            for (std::uint32_t i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0)
                    tri(i, i + 1, i + 2);
                else
                    tri(i + 1, i, i + 2);
            }
            break;
        case KelPrimitive::TriangleFan:
            for (std::uint32_t i = 1; i + 1 < n; ++i)
                tri(0, i, i + 1);
            break;
        case KelPrimitive::QuadStrip:
            for (std::uint32_t i = 0; i + 3 < n; i += 2) {
                tri(i, i + 1, i + 3);
                tri(i, i + 3, i + 2);
            }
            break;
        case KelPrimitive::Lines:
            for (std::uint32_t i = 0; i + 1 < n; i += 2)
                line(i, i + 1);
            break;
        case KelPrimitive::LineStrip:
        case KelPrimitive::LineLoop:
            for (std::uint32_t i = 0; i + 1 < n; ++i)
                line(i, i + 1);
            if (kind_ == KelPrimitive::LineLoop && n > 2)
                line(n - 1, 0);
            break;
        }
    }

private:
    // A face vertex's position, ordered for the search; the same place compares equal as floats.
    struct Point {
        float x, y, z;
        std::uint32_t index;
        bool operator<(const Point& o) const {
            if (x != o.x)
                return x < o.x;
            if (y != o.y)
                return y < o.y;
            return z < o.z;
        }
        bool SamePlace(const Point& o) const { return x == o.x && y == o.y && z == o.z; }
    };

    KelSceneGeometry& g_;
    KelPrimitive kind_ = KelPrimitive::Triangles;
    KelVector normal_{0.0, 0.0, 1.0};
    std::vector<std::uint32_t> primitive_;
    std::vector<Point> faces_;
    bool sharing_ = false;
    bool open_ = false;
};

} // namespace

KelSceneGeometry::KelSceneGeometry(const KelModelDoc& doc) {
    IndexingSink sink(*this);
    ranges_.reserve(doc.solids.size());
    const std::size_t solids = doc.solids.size();
    std::size_t done = 0;
    for (const KelGLSolid* solid : doc.solids) {
        // Once a thousandth of a large model is made, the arrays take room for the whole of it
        // as those solids foretell, so that they are not copied while they grow.
        if (++done == solids / 1000 + 1 && solids >= 10000) {
            const double scale = 1.1 * double(solids) / double(done);
            auto foresee = [scale](auto& v) { v.reserve(std::size_t(double(v.size()) * scale)); };
            foresee(positions);
            foresee(normals);
            foresee(triangleIndices);
            foresee(lineIndices);
        }
        if (solid == nullptr || ranges_.count(solid) != 0)
            continue;
        KelSolidRange r;
        r.vertexFirst = static_cast<std::uint32_t>(positions.size() / 3);
        r.triangleFirst = static_cast<std::uint32_t>(triangleIndices.size());
        solid->DrawFaces(sink);
        r.triangleCount = static_cast<std::uint32_t>(triangleIndices.size()) - r.triangleFirst;
        r.faceVertexCount = static_cast<std::uint32_t>(positions.size() / 3) - r.vertexFirst;
        r.lineFirst = static_cast<std::uint32_t>(lineIndices.size());
        sink.ShareFaceVertices(r.vertexFirst);
        solid->DrawEdges(sink);
        sink.StopSharing();
        r.lineCount = static_cast<std::uint32_t>(lineIndices.size()) - r.lineFirst;
        r.vertexCount = static_cast<std::uint32_t>(positions.size() / 3) - r.vertexFirst;
        ranges_.emplace(solid, r);
    }
}

const KelSolidRange& KelSceneGeometry::Range(const KelGLSolid* solid) const {
    static const KelSolidRange empty;
    const auto it = ranges_.find(solid);
    return it == ranges_.end() ? empty : it->second;
}
