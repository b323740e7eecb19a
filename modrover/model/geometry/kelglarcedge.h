#pragma once
// A circular arc edge running anticlockwise about its axis from start to end. When start and end
// are the same vertex object the arc is a full circle (equal coordinates are not enough).

#include "kelgledge.h"

class KelGLArcEdge : public KelGLEdge {
public:
    static constexpr int kSegments = 36;

    KelGLArcEdge() = default;
    KelGLArcEdge(KelGLVertex* start, KelGLVertex* end, const KelVector& centre,
                 const KelVector& axis, double radius)
        : KelGLEdge(start, end), centre(centre), axis(axis), radius(radius) {}

    bool IsFullCircle() const { return Start() != nullptr && Start() == End(); }
    // The angle from start to end about the axis in radians; 2 pi for a full circle.
    double Sweep() const;

    void Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                   const KelVector& Z) override;
    KelEntityKind Kind() const override { return KelEntityKind::ArcEdge; }
    bool IsArc() const override { return true; }
    int Tessellate(bool forward, std::vector<KelVector>& points) const override;
    void Draw(KelPrimitiveSink& sink) const override;
    std::unique_ptr<KelGLEdge> Clone() const override;
    void Write(MrvByteWriter& out, const KelGeometryIndex& index) const override;
    bool Pick(const KelVector& origin, const KelVector& direction, double tolerance,
              KelVector& hit) const override;

    KelVector centre;
    KelVector axis; // unit normal of the arc's plane
    double radius = 0.0;
};
