#pragma once
// A planar face bounded by loops: loop 0 is the outer boundary, the others are holes. The face
// owns its loops.

#include <memory>
#include <memory_resource>
#include <vector>

#include "kelglloop.h"

class KelFaceTessellator;

class KelGLFace : public KelGLEntity {
public:
    KelGLFace() = default;
    explicit KelGLFace(const KelVector& normal) : normal(normal) {}
    // A solid's face whose loop array takes its room from `memory` (the solid's arena).
    KelGLFace(const KelVector& normal, std::pmr::memory_resource* memory)
        : normal(normal), loops_(memory) {}
    ~KelGLFace() override;

    // Takes ownership of the loop.
    void AddLoop(KelGLLoop* loop);
    int LoopCount() const { return static_cast<int>(loops_.size()); }
    KelGLLoop* Loop(int i) const { return kel::Item(loops_, i); }
    const std::pmr::vector<KelGLLoop*>& Loops() const { return loops_; }
    // Room for n loops.
    void ReserveLoops(int n);
    // Forgets the loops without deleting them (the solid that made them destroys them).
    void ReleaseLoops() { loops_.clear(); }

    void Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                   const KelVector& Z) override;
    KelEntityKind Kind() const override { return KelEntityKind::Face; }
    // Sends the face's triangles (or a cone face's quads) to the tessellator's sink.
    virtual void Draw(KelFaceTessellator& tess) const;
    // A copy of the normal only (no loops).
    virtual std::unique_ptr<KelGLFace> Clone() const;
    // Ray test: the plane hit inside the outer loop. When the hit lies in a hole, the hole comes
    // back as a free-standing loop of forward clones; the face counts as hit either way.
    virtual bool Pick(const KelVector& origin, const KelVector& direction, KelVector& hit,
                      std::unique_ptr<KelGLLoop>& hole) const;
    virtual bool IsPlanar() const { return true; }
    // "P" and the normal, then each loop.
    virtual void Write(MrvByteWriter& out, const KelGeometryIndex& index) const;

    KelVector normal; // for a cone face, the axis direction

protected:
    void WriteLoops(MrvByteWriter& out, const KelGeometryIndex& index) const;

private:
    std::pmr::vector<KelGLLoop*> loops_;
};

// The sum of the signed angles about n subtended at h by consecutive points of the polygon,
// starting with the pair (last, first); about 360 inside, about 0 outside.
double KelWindingDegrees(const std::vector<KelVector>& polygon, const KelVector& n,
                         const KelVector& h);
