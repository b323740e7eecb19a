#pragma once
// A conical (or cylindrical) face between two arcs, drawn as a quad strip. Never picked.

#include "kelglface.h"

class KelGLConeFace : public KelGLFace {
public:
    static constexpr int kQuads = 35;

    KelGLConeFace() = default;
    KelGLConeFace(const KelVector& axisPoint, const KelVector& axisDirection, double first,
                  double second)
        : KelGLFace(axisDirection), axisPoint(axisPoint), first(first), second(second) {}
    KelGLConeFace(const KelVector& axisPoint, const KelVector& axisDirection, double first,
                  double second, std::pmr::memory_resource* memory)
        : KelGLFace(axisDirection, memory), axisPoint(axisPoint), first(first), second(second) {}

    void Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                   const KelVector& Z) override;
    KelEntityKind Kind() const override { return KelEntityKind::ConeFace; }
    void Draw(KelFaceTessellator& tess) const override;
    std::unique_ptr<KelGLFace> Clone() const override;
    bool Pick(const KelVector& origin, const KelVector& direction, KelVector& hit,
              std::unique_ptr<KelGLLoop>& hole) const override;
    bool IsPlanar() const override { return false; }
    // "C", axis point, axis direction, both parameters, then each loop.
    void Write(MrvByteWriter& out, const KelGeometryIndex& index) const override;

    KelVector axisPoint;
    double first = 0.0;  // stored and written back unchanged
    double second = 0.0; // negative: normals point toward the axis (the wall of a hole)
};
