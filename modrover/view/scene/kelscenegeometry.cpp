#include "kelscenegeometry.h"

#include "kelglsolid.h"
#include "modeldoc.h"
#include "primitivesink.h"

namespace {

// Turns immediate-mode primitives into indexed triangles and line pairs. Vertices of one
// primitive are shared by its triangles (strips and fans) or its lines (strips and loops).
class IndexingSink : public KelPrimitiveSink {
public:
    explicit IndexingSink(KelSceneGeometry& g) : g_(g) {}

    void Begin(KelPrimitive kind) override {
        kind_ = kind;
        first_ = static_cast<std::uint32_t>(g_.positions.size() / 3);
        count_ = 0;
        open_ = true;
    }
    void Normal(const KelVector& n) override { normal_ = n; }
    void Vertex(const KelVector& p) override {
        if (!open_)
            return;
        g_.positions.insert(g_.positions.end(), {float(p.x), float(p.y), float(p.z)});
        g_.normals.insert(g_.normals.end(), {float(normal_.x), float(normal_.y), float(normal_.z)});
        ++count_;
    }
    void End() override {
        open_ = false;
        const std::uint32_t n = count_;
        const std::uint32_t f = first_;
        auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            g_.triangleIndices.insert(g_.triangleIndices.end(), {f + a, f + b, f + c});
        };
        auto line = [&](std::uint32_t a, std::uint32_t b) {
            g_.lineIndices.insert(g_.lineIndices.end(), {f + a, f + b});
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
    KelSceneGeometry& g_;
    KelPrimitive kind_ = KelPrimitive::Triangles;
    KelVector normal_{0.0, 0.0, 1.0};
    std::uint32_t first_ = 0;
    std::uint32_t count_ = 0;
    bool open_ = false;
};

} // namespace

KelSceneGeometry::KelSceneGeometry(const KelModelDoc& doc) {
    IndexingSink sink(*this);
    for (const KelGLSolid* solid : doc.solids) {
        if (solid == nullptr || ranges_.count(solid) != 0)
            continue;
        KelSolidRange r;
        r.vertexFirst = static_cast<std::uint32_t>(positions.size() / 3);
        r.triangleFirst = static_cast<std::uint32_t>(triangleIndices.size());
        solid->DrawFaces(sink);
        r.triangleCount = static_cast<std::uint32_t>(triangleIndices.size()) - r.triangleFirst;
        r.faceVertexCount = static_cast<std::uint32_t>(positions.size() / 3) - r.vertexFirst;
        r.lineFirst = static_cast<std::uint32_t>(lineIndices.size());
        solid->DrawEdges(sink);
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
