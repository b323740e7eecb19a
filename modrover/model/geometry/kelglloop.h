#pragma once
// A closed chain of oriented edges bounding a face. A solid's loop refers to the solid's edges and
// owns nothing; a free-standing loop (a picked hole) owns its edges and deletes them.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <vector>

#include "kelgledge.h"

class KelGLLoop : public KelGLEntity {
public:
    KelGLLoop() = default;
    explicit KelGLLoop(bool ownsEdges) : ownsEdges_(ownsEdges) {}
    // A solid's loop whose array takes its room from `memory` (the solid's arena).
    explicit KelGLLoop(std::pmr::memory_resource* memory) : memory_(memory) {}
    ~KelGLLoop() override;

    // sense true: the loop runs along the edge from its start to its end.
    void AddEdge(KelGLEdge* edge, bool sense) {
        if (edge == nullptr)
            return;
        if (count_ == capacity_)
            Grow(capacity_ < 2 ? 4 : std::size_t{capacity_} * 2);
        edges_[count_] = edge;
        Senses()[count_] = sense;
        ++count_;
    }
    // Room for n edges, so that a reader adding a known number allocates once.
    void Reserve(int n);
    int EdgeCount() const { return static_cast<int>(count_); }
    KelGLEdge* Edge(int i) const {
        kel::CheckIndex(i, count_);
        return edges_[i];
    }
    bool Sense(int i) const {
        kel::CheckIndex(i, count_);
        return Senses()[i];
    }
    std::span<KelGLEdge* const> Edges() const { return {edges_, count_}; }
    // Empties the edge array without deleting anything.
    void ReleaseEdges();
    bool OwnsEdges() const { return ownsEdges_; }

    // The loop's points in its running order, as the face is drawn and picked.
    void Points(std::vector<KelVector>& points) const;

    // A solid's loop is left alone; a free-standing loop moves its own edges.
    void Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                   const KelVector& Z) override;
    KelEntityKind Kind() const override { return KelEntityKind::Loop; }
    // "L", +k for a forward use of edge k of the index, -k for a backward one, then 0. Edges not
    // in the index are left out.
    virtual void Write(MrvByteWriter& out, const KelGeometryIndex& index) const;

    // A free-standing loop of clones of this loop's edges, all used forward.
    std::unique_ptr<KelGLLoop> CloneForward() const;

private:
    // One block holds the edge pointers and then, after room for `capacity_` of them, the senses.
    bool* Senses() const { return reinterpret_cast<bool*>(edges_ + capacity_); }
    static std::size_t BlockBytes(std::size_t capacity) {
        return capacity * (sizeof(KelGLEdge*) + sizeof(bool));
    }
    void Grow(std::size_t capacity);

    std::pmr::memory_resource* memory_ = std::pmr::new_delete_resource();
    KelGLEdge** edges_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    bool ownsEdges_ = false;
};
