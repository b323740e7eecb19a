#pragma once
// A straight edge between two vertices. Inside a solid an edge does not own its vertices (they
// are shared with the neighbouring edges and the solid deletes them); an edge made by Clone owns
// its vertices and deletes them.

#include <memory>
#include <vector>

#include "kelglvertex.h"

class KelPrimitiveSink;
class KelGeometryIndex;

class KelGLEdge : public KelGLEntity {
public:
    KelGLEdge() = default;
    // A solid's edge: the vertices stay owned by the solid.
    KelGLEdge(KelGLVertex* start, KelGLVertex* end) : start_(start), end_(end) {}
    ~KelGLEdge() override;

    KelGLVertex* Start() const { return start_; }
    KelGLVertex* End() const { return end_; }
    void SetVertices(KelGLVertex* start, KelGLVertex* end) {
        start_ = start;
        end_ = end;
    }
    // Forgets the vertices without deleting them.
    void ReleaseVertices() {
        start_ = end_ = nullptr;
        ownsVertices_ = false;
    }
    // A free-standing edge deletes its vertices (once when start and end are the same object).
    void TakeVertices() { ownsVertices_ = true; }
    bool OwnsVertices() const { return ownsVertices_; }

    // Copies of the vertices' positions; (0, 0, 0) for a missing vertex.
    KelVector StartPoint() const;
    KelVector EndPoint() const;
    double Length() const { return (EndPoint() - StartPoint()).Length(); }

    // Moves the vertices (a vertex shared by start and end once).
    void Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                   const KelVector& Z) override;
    KelEntityKind Kind() const override { return KelEntityKind::Edge; }
    virtual bool IsArc() const { return false; }
    // Appends the edge's points in the direction asked, without its last point (the next edge
    // supplies that); returns how many were appended.
    virtual int Tessellate(bool forward, std::vector<KelVector>& points) const;
    // The edge's lines.
    virtual void Draw(KelPrimitiveSink& sink) const;
    // A free-standing copy with new vertices at the same positions.
    virtual std::unique_ptr<KelGLEdge> Clone() const;
    // "S" (or "E" for an arc) with the 1-based numbers of its vertices in the index.
    virtual void Write(MrvByteWriter& out, const KelGeometryIndex& index) const;
    // Ray test against the edge within tolerance; origin and direction in the solid's frame.
    virtual bool Pick(const KelVector& origin, const KelVector& direction, double tolerance,
                      KelVector& hit) const;

protected:
    // Copies of this edge's vertices for a clone (one vertex when start and end are the same).
    void CloneVerticesInto(KelGLEdge& copy) const;

private:
    KelGLVertex* start_ = nullptr;
    KelGLVertex* end_ = nullptr;
    bool ownsVertices_ = false;
};
