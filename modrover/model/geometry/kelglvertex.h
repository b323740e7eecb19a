#pragma once
// A point of a solid, shared by the edges that meet there.

#include "kelglentity.h"

class MrvByteWriter;

class KelGLVertex : public KelGLEntity {
public:
    KelGLVertex() = default;
    explicit KelGLVertex(const KelVector& p) : position(p) {}
    KelGLVertex(double x, double y, double z) : position(x, y, z) {}

    void Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                   const KelVector& Z) override;
    KelEntityKind Kind() const override { return KelEntityKind::Vertex; }
    // "V" and the three coordinates as doubles.
    void Write(MrvByteWriter& out) const;

    KelVector position;
};
