#pragma once
// Where solids send the primitives they draw. The view turns them into display lists or vertex
// buffers; tests record them. The calls mirror immediate-mode drawing: a normal set outside or
// inside a primitive applies to the vertices that follow it.

#include <vector>

#include "kelvector.h"

enum class KelPrimitive {
    Lines,
    LineLoop,
    LineStrip,
    Triangles,
    TriangleStrip,
    TriangleFan,
    QuadStrip,
};

const char* KelPrimitiveName(KelPrimitive kind);

class KelPrimitiveSink {
public:
    virtual ~KelPrimitiveSink() = default;
    virtual void Begin(KelPrimitive kind) = 0;
    virtual void Normal(const KelVector& n) = 0;
    virtual void Vertex(const KelVector& p) = 0;
    virtual void End() = 0;
};

// Keeps every primitive with its vertices and the normal current at each vertex.
class KelRecordingSink : public KelPrimitiveSink {
public:
    struct Primitive {
        KelPrimitive kind;
        std::vector<KelVector> vertices;
        std::vector<KelVector> normals; // one per vertex
    };

    void Begin(KelPrimitive kind) override;
    void Normal(const KelVector& n) override { normal_ = n; }
    void Vertex(const KelVector& p) override;
    void End() override { open_ = false; }

    const std::vector<Primitive>& Primitives() const { return primitives_; }
    // Vertices given outside Begin/End (a fault of the drawer).
    int StrayVertices() const { return stray_; }
    // Triangles covered by the recorded triangles, strips, fans and quad strips (two per quad).
    int TriangleCount() const;
    // Twice the signed area of the recorded triangles projected along n, summed.
    double ProjectedArea(const KelVector& n) const;

private:
    std::vector<Primitive> primitives_;
    KelVector normal_;
    bool open_ = false;
    int stray_ = 0;
};
