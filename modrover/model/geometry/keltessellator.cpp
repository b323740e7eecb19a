#include "keltessellator.h"

#include <GL/glu.h>

#include <array>
#include <deque>

#include "primitivesink.h"

// A point made by the tessellator where contours cross, kept until the polygon is finished.
struct VERTEX {
    double point[3];
};

struct KelFaceTessellator::Impl {
    GLUtesselator* tess = nullptr;
    KelPrimitiveSink* sink = nullptr;
    std::deque<VERTEX> combined;
    bool open = false;
};

namespace {
KelPrimitive PrimitiveFromGL(GLenum type) {
    switch (type) {
    case GL_TRIANGLE_FAN:
        return KelPrimitive::TriangleFan;
    case GL_TRIANGLE_STRIP:
        return KelPrimitive::TriangleStrip;
    case GL_LINE_LOOP:
        return KelPrimitive::LineLoop;
    default:
        return KelPrimitive::Triangles;
    }
}

void GLAPIENTRY OnBegin(GLenum type, void* data) {
    auto* impl = static_cast<KelFaceTessellator::Impl*>(data);
    impl->sink->Begin(PrimitiveFromGL(type));
    impl->open = true;
}

void GLAPIENTRY OnVertex(void* vertex, void* data) {
    auto* impl = static_cast<KelFaceTessellator::Impl*>(data);
    const auto* p = static_cast<const double*>(vertex);
    impl->sink->Vertex(KelVector(p[0], p[1], p[2]));
}

void GLAPIENTRY OnEnd(void* data) {
    auto* impl = static_cast<KelFaceTessellator::Impl*>(data);
    impl->sink->End();
    impl->open = false;
}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4],
                          void** out, void* data) {
    auto* impl = static_cast<KelFaceTessellator::Impl*>(data);
    impl->combined.push_back(VERTEX{{coords[0], coords[1], coords[2]}});
    *out = impl->combined.back().point;
}

void GLAPIENTRY OnError(GLenum /*error*/, void* /*data*/) {
    // Tessellation errors are ignored: the face simply draws what the tessellator produced.
}
} // namespace

KelFaceTessellator::KelFaceTessellator(KelPrimitiveSink& sink) : sink_(sink), impl_(new Impl) {
    impl_->sink = &sink;
    impl_->tess = gluNewTess();
    if (impl_->tess == nullptr)
        return;
    gluTessCallback(impl_->tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(OnBegin));
    gluTessCallback(impl_->tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(OnVertex));
    gluTessCallback(impl_->tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(OnEnd));
    gluTessCallback(impl_->tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(OnCombine));
    gluTessCallback(impl_->tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(OnError));
}

KelFaceTessellator::~KelFaceTessellator() {
    if (impl_->tess != nullptr)
        gluDeleteTess(impl_->tess);
    delete impl_;
}

void KelFaceTessellator::DrawPolygon(const KelVector& normal,
                                     const std::vector<std::vector<KelVector>>& contours) {
    if (impl_->tess == nullptr || contours.empty())
        return;
    for (const auto& contour : contours)
        for (const KelVector& p : contour)
            if (!p.IsFinite())
                return;
    // The tessellator keeps pointers to the coordinates until the polygon ends.
    std::vector<std::vector<std::array<double, 3>>> points(contours.size());
    for (std::size_t c = 0; c < contours.size(); ++c) {
        points[c].reserve(contours[c].size());
        for (const KelVector& p : contours[c])
            points[c].push_back({p.x, p.y, p.z});
    }
    sink_.Normal(normal);
    gluTessBeginPolygon(impl_->tess, impl_);
    for (std::size_t c = 0; c < points.size(); ++c) {
        // Contour 0 is the outer boundary, the rest are holes; the odd winding rule (GLU's
        // default) cuts the holes out whatever their orientation.
        gluTessBeginContour(impl_->tess);
        for (auto& p : points[c])
            gluTessVertex(impl_->tess, p.data(), p.data());
        gluTessEndContour(impl_->tess);
    }
    gluTessEndPolygon(impl_->tess);
    if (impl_->open) { // a primitive left open by an aborted tessellation
        sink_.End();
        impl_->open = false;
    }
    impl_->combined.clear();
}
