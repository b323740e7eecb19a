/*
 * A loop keeps its edges and their directions in one growing block and replays them in order to
 * give points, file records or a free-standing copy. The ownsEdges_ flag governs both deletion and
 * movement, because a solid's edges are shared between loops.
 */
#include "kelglloop.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "kelgeometryindex.h"
#include "mrvbytes.h"

KelGLLoop::~KelGLLoop() {
    if (ownsEdges_)
        for (KelGLEdge* e : Edges())
            delete e;
    if (edges_ != nullptr)
        memory_->deallocate(edges_, BlockBytes(capacity_), alignof(KelGLEdge*));
}

void KelGLLoop::Grow(std::size_t capacity) {
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    auto* block =
        static_cast<KelGLEdge**>(memory_->allocate(BlockBytes(capacity), alignof(KelGLEdge*)));
    if (edges_ != nullptr) {
        // The senses start right after the pointer room, so their offset depends on the capacity
        // and they need a copy of their own. With 8-byte pointers, growing from 4 to 8 moves them
        // from byte 32 to byte 64. Senses() must still see the old block and capacity here.
        std::memcpy(block, edges_, count_ * sizeof(KelGLEdge*));
        std::memcpy(block + capacity, Senses(), count_ * sizeof(bool));
        memory_->deallocate(edges_, BlockBytes(capacity_), alignof(KelGLEdge*));
    }
    edges_ = block;
    capacity_ = static_cast<std::uint32_t>(capacity);
}

void KelGLLoop::Reserve(int n) {
    if (n > 0 && static_cast<std::size_t>(n) > capacity_)
        Grow(static_cast<std::size_t>(n));
}

void KelGLLoop::ReleaseEdges() {
    // The block and its capacity stay, so the destructor still frees the array but finds no edges.
    count_ = 0;
}

void KelGLLoop::Points(std::vector<KelVector>& points) const {
    const bool* senses = Senses();
    for (std::uint32_t i = 0; i < count_; ++i)
        edges_[i]->Tessellate(senses[i], points);
}

void KelGLLoop::Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                          const KelVector& Z) {
    if (!ownsEdges_)
        return;
    for (KelGLEdge* e : Edges())
        e->Transform(origin, X, Y, Z);
}

void KelGLLoop::Write(MrvByteWriter& out, const KelGeometryIndex& index) const {
    out.Tag('L');
    const bool* senses = Senses();
    for (std::uint32_t i = 0; i < count_; ++i) {
        const int k = index.EdgeNumber(edges_[i]);
        // A zero would read as the end of the loop. Edge 3 forward and edge 5 backward give 3, -5,
        // 0.
        if (k == 0)
            continue;
        out.Int16(static_cast<std::int16_t>(senses[i] ? k : -k));
    }
    out.Int16(0);
}

std::unique_ptr<KelGLLoop> KelGLLoop::CloneForward() const {
    auto copy = std::make_unique<KelGLLoop>(true);
    // With the room made beforehand, AddEdge cannot fail on growth while it holds a released
    // clone.
    copy->Reserve(EdgeCount());
    for (const KelGLEdge* e : Edges())
        copy->AddEdge(e->Clone().release(), true);
    return copy;
}
