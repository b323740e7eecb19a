/*
 * Keeps a loop as edges in order with a parallel list of senses, and turns them into points or
 * file records; both lists must grow and clear together, because Points and Write pair them by
 * index.
 */
#include "kelglloop.h"

#include "kelgeometryindex.h"
#include "mrvbytes.h"

KelGLLoop::~KelGLLoop() {
    if (ownsEdges_)
        for (KelGLEdge* e : edges_)
            delete e;
}

void KelGLLoop::AddEdge(KelGLEdge* edge, bool sense) {
    if (edge == nullptr)
        return;
    edges_.push_back(edge);
    senses_.push_back(sense);
}

void KelGLLoop::Reserve(int n) {
    if (n > 0) {
        edges_.reserve(static_cast<std::size_t>(n));
        senses_.reserve(static_cast<std::size_t>(n));
    }
}

void KelGLLoop::ReleaseEdges() {
    edges_.clear();
    senses_.clear();
}

void KelGLLoop::Points(std::vector<KelVector>& points) const {
    for (std::size_t i = 0; i < edges_.size(); ++i)
        edges_[i]->Tessellate(senses_[i], points);
}

void KelGLLoop::Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                          const KelVector& Z) {
    // Several loops can hold the same edge, so a loop that does not own its edges leaves them
    // alone; otherwise a shared edge would move once per loop.
    if (!ownsEdges_)
        return;
    for (KelGLEdge* e : edges_)
        e->Transform(origin, X, Y, Z);
}

void KelGLLoop::Write(MrvByteWriter& out, const KelGeometryIndex& index) const {
    out.Tag('L');
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const int k = index.EdgeNumber(edges_[i]);
        // Zero ends the list in the file, so an edge without a number is left out. Edge 3 used
        // backwards is written as -3.
        if (k == 0)
            continue;
        out.Int16(static_cast<std::int16_t>(senses_[i] ? k : -k));
    }
    out.Int16(0);
}

std::unique_ptr<KelGLLoop> KelGLLoop::CloneForward() const {
    auto copy = std::make_unique<KelGLLoop>(true);
    for (const KelGLEdge* e : edges_)
        copy->AddEdge(e->Clone().release(), true);
    return copy;
}
