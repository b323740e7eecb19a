/*
 * A solid holds faces whose loops share edges, and those edges share vertices; it destroys,
 * measures, draws, picks and writes this graph. Topology may arrive late: SetPendingGeometry
 * stores a source and its records, and MakePendingNow later has the source build the faces.
 * Objects may live in the solid's arena or on the heap, and cleanup tells them apart by address.
 * Most walks take an edge only where a loop uses it forward, so that an edge shared by two loops
 * is handled once. The public Pick combines the face, edge and vertex searches according to pick
 * type and display mode.
 */
#include "kelglsolid.h"

#include <algorithm>
#include <unordered_set>

#include "keltessellator.h"
#include "mrvbytes.h"
#include "primitivesink.h"

namespace {
int g_listCounter = 1;
constexpr double kFar = 1e200;
} // namespace

// Each solid takes two consecutive numbers: after a reset the first gets 1 and 2, the next 3 and
// 4. Both are read before the counter moves on.
KelGLSolid::KelGLSolid() : edgeList_(g_listCounter), faceList_(g_listCounter + 1) {
    g_listCounter += 2;
}

void KelGLSolid::ResetListCounter() {
    g_listCounter = 1;
}
int KelGLSolid::ListCounter() {
    return g_listCounter;
}

KelGLSolid::~KelGLSolid() {
    // Gather every distinct edge and vertex, detach them from loops and edges, delete the faces
    // (and their loops), then each edge and vertex once. Objects in the arena are only detached
    // from the others: their memory goes with the arena at the end.
    const auto inArena = [this](const void* p) { return arena_ != nullptr && arena_->Holds(p); };
    std::vector<KelGLEdge*> edges;
    std::unordered_set<KelGLEdge*> seenEdges;
    std::vector<KelGLVertex*> vertices;
    std::unordered_set<KelGLVertex*> seenVertices;
    // Neighbouring edges share vertices, so the set lets each heap vertex into the deletion list
    // once.
    auto addVertex = [&](KelGLVertex* v) {
        if (v != nullptr && !inArena(v) && seenVertices.insert(v).second)
            vertices.push_back(v);
    };
    auto addEdge = [&](KelGLEdge* e) {
        if (e == nullptr)
            return;
        // A heap edge is only listed here and its vertices are gathered later. An arena edge is
        // never deleted, yet its vertices may be on the heap, so they are gathered at once.
        if (!inArena(e)) {
            if (seenEdges.insert(e).second)
                edges.push_back(e);
        } else if (!e->OwnsVertices()) {
            // Visited once per loop that uses it; the vertex set keeps each vertex once.
            addVertex(e->Start());
            addVertex(e->End());
        }
    };
    for (KelGLFace* face : faces_)
        for (KelGLLoop* loop : face->Loops()) {
            for (KelGLEdge* e : loop->Edges())
                addEdge(e);
            if (!loop->OwnsEdges())
                loop->ReleaseEdges();
        }
    for (KelGLEdge* e : keptEdges_)
        addEdge(e);

    for (KelGLEdge* e : edges) {
        // Vertices are read out of the edges before any edge is deleted. An edge that owns its
        // vertices is passed over, since its own destructor deletes them.
        if (!e->OwnsVertices()) {
            addVertex(e->Start());
            addVertex(e->End());
            e->ReleaseVertices();
        }
    }
    for (KelGLVertex* v : keptVertices_)
        addVertex(v);

    for (KelGLFace* face : faces_) {
        for (KelGLLoop* loop : face->Loops())
            if (!inArena(loop))
                delete loop;
        // The heap loops are already deleted, so the face must forget them or its destructor would
        // delete them again.
        face->ReleaseLoops();
        if (!inArena(face))
            delete face;
    }
    for (KelGLEdge* e : edges)
        delete e;
    for (KelGLVertex* v : vertices)
        delete v;
    // The face list and then the arena go with the members.
}

void* KelGLSolid::FaceListMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (solid_.arena_ != nullptr)
        return solid_.arena_->allocate(bytes, alignment);
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void KelGLSolid::FaceListMemory::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
    // The face list may have taken a block from the heap before the arena existed, so the address
    // decides, not the present state. Arena blocks are not returned singly; they go when the arena
    // does.
    if (solid_.arena_ != nullptr && solid_.arena_->Holds(p))
        return;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
}

void KelGLSolid::SetPendingGeometry(std::shared_ptr<const KelGeometrySource> source,
                                    std::string_view records) {
    if (source == nullptr)
        return;
    pendingSource_ = std::move(source);
    // Only a view is stored, so the characters must stay alive until the records are built or
    // replaced.
    pendingRecords_ = records;
    pendingBoxKnown_ = false;
}

void KelGLSolid::SetPendingGeometry(std::shared_ptr<const KelGeometrySource> source,
                                    std::string_view records, const KelVector& min,
                                    const KelVector& max) {
    if (source == nullptr)
        return;
    // This call marks the box as unknown, so the known box has to be set after it.
    SetPendingGeometry(std::move(source), records);
    boxMin_ = min;
    boxMax_ = max;
    pendingBoxKnown_ = true;
}

void KelGLSolid::MakePendingNow() const {
    // Forgotten first, so that the making below, which adds faces, does not come back here.
    const std::shared_ptr<const KelGeometrySource> source = std::move(pendingSource_);
    // The local pointer keeps the source alive through Build even if the solid held the last
    // reference.
    pendingSource_ = nullptr;
    const std::string_view records = pendingRecords_;
    pendingRecords_ = {};
    pendingBoxKnown_ = false;
    // The solid was made as a non-const object; only its topology is added.
    source->Build(records, const_cast<KelGLSolid&>(*this));
}

KelArena& KelGLSolid::Arena(std::size_t bytes) {
    MakePending();
    // The size counts only for the call that creates the arena; later calls get the existing one
    // whatever they ask for.
    if (arena_ == nullptr)
        arena_ = std::make_unique<KelArena>(bytes);
    return *arena_;
}

void KelGLSolid::AddFace(KelGLFace* face) {
    MakePending();
    if (face == nullptr)
        return;
    faces_.push_back(face);
    InvalidateBox();
}

void KelGLSolid::ReserveFaces(int n) {
    MakePending();
    // n is the number of faces still to come, on top of those already present.
    if (n > 0)
        faces_.reserve(faces_.size() + static_cast<std::size_t>(n));
}

void KelGLSolid::KeepVertex(KelGLVertex* v) {
    MakePending();
    if (v != nullptr)
        keptVertices_.push_back(v);
}

void KelGLSolid::KeepEdge(KelGLEdge* e) {
    MakePending();
    if (e != nullptr) {
        keptEdges_.push_back(e);
        InvalidateBox();
    }
}

// Edges come out in the order in which faces and loops first use them forward, without duplicates.
// BuildIndex numbers them in this order, so changing the walk changes the written file.
std::vector<KelGLEdge*> KelGLSolid::ForwardEdges() const {
    std::vector<KelGLEdge*> edges;
    std::unordered_set<const KelGLEdge*> seen;
    for (const KelGLFace* face : Faces())
        for (const KelGLLoop* loop : face->Loops())
            for (int i = 0; i < loop->EdgeCount(); ++i)
                if (loop->Sense(i) && seen.insert(loop->Edge(i)).second)
                    edges.push_back(loop->Edge(i));
    return edges;
}

void KelGLSolid::DrawEdges(KelPrimitiveSink& sink) const {
    // A closed solid's edge is used forward by exactly one loop, so each is drawn once.
    for (const KelGLFace* face : Faces())
        for (const KelGLLoop* loop : face->Loops())
            for (int i = 0; i < loop->EdgeCount(); ++i)
                if (loop->Sense(i))
                    loop->Edge(i)->Draw(sink);
}

void KelGLSolid::DrawFaces(KelPrimitiveSink& sink) const {
    KelFaceTessellator tess(sink);
    for (const KelGLFace* face : Faces())
        face->Draw(tess);
}

void KelGLSolid::InvalidateBox() const {
    // The box of records not made yet is theirs and stays.
    if (HasPendingGeometry() && pendingBoxKnown_)
        return;
    boxMin_.Clear();
    boxMax_.Clear();
}

void KelGLSolid::GetBox(KelVector& min, KelVector& max) const {
    // Records not made yet are measured once, the same as the topology they make.
    if (HasPendingGeometry()) {
        if (!pendingBoxKnown_) {
            pendingSource_->Measure(pendingRecords_, boxMin_, boxMax_);
            pendingBoxKnown_ = true;
        }
        min = boxMin_;
        max = boxMax_;
        return;
    }
    // The stored box doubles as its own validity flag: a diagonal of 0.01 or less counts as not
    // measured, so a tiny or empty solid is measured again on every call.
    if ((boxMax_ - boxMin_).Length() > 0.01) {
        min = boxMin_;
        max = boxMax_;
        return;
    }
    // Only the end points of forward edges are taken, so kept edges and vertices that no loop uses
    // do not widen the box.
    KelPointBox box;
    for (const KelGLFace* face : faces_)
        for (const KelGLLoop* loop : face->Loops())
            for (int i = 0; i < loop->EdgeCount(); ++i)
                if (loop->Sense(i)) {
                    box.Take(loop->Edge(i)->StartPoint());
                    box.Take(loop->Edge(i)->EndPoint());
                }
    boxMin_ = box.min;
    boxMax_ = box.max;
    min = box.min;
    max = box.max;
}

// Every face is tested and the hit nearest to o wins; on equal distances the earlier face stays.
// With no hit, the output arguments are left untouched.
bool KelGLSolid::PickFaces(const KelVector& o, const KelVector& q, double& distance, KelVector& hit,
                           const KelGLFace*& face, std::unique_ptr<KelGLLoop>& hole) const {
    bool found = false;
    double best = kFar;
    for (const KelGLFace* f : Faces()) {
        KelVector h;
        std::unique_ptr<KelGLLoop> loop;
        if (!f->Pick(o, q, h, loop))
            continue;
        const double d = (h - o).Length();
        if (!found || d < best) {
            found = true;
            best = d;
            hit = h;
            face = f;
            // The hole belongs to the winning face, so a nearer face without one clears the hole
            // of a farther face. A bolt reports no hole.
            hole = IsBolt() ? nullptr : std::move(loop);
        }
    }
    if (found)
        distance = best;
    return found;
}

bool KelGLSolid::PickEdges(const KelVector& o, const KelVector& q, double t, KelEdgeFilter filter,
                           double& distance, KelVector& hit, const KelGLEdge*& edge) const {
    bool found = false;
    double best = kFar;
    for (const KelGLFace* f : Faces())
        for (const KelGLLoop* loop : f->Loops())
            for (int i = 0; i < loop->EdgeCount(); ++i) {
                // A shared edge would otherwise be tested again from the neighbouring face.
                if (!loop->Sense(i))
                    continue;
                const KelGLEdge* e = loop->Edge(i);
                if ((filter == KelEdgeFilter::Straight && e->IsArc()) ||
                    (filter == KelEdgeFilter::Arcs && !e->IsArc()))
                    continue;
                KelVector h;
                if (!e->Pick(o, q, t, h))
                    continue;
                const double d = (h - o).Length();
                if (!found || d < best) {
                    found = true;
                    best = d;
                    hit = h;
                    edge = e;
                }
            }
    if (found)
        distance = best;
    return found;
}

bool KelGLSolid::PickVertices(const KelVector& o, const KelVector& q, double t, double& distance,
                              const KelGLVertex*& vertex) const {
    bool found = false;
    double best = kFar;
    // Several edges meet at a vertex, and the set spares it repeated tests.
    std::unordered_set<const KelGLVertex*> seen;
    auto test = [&](const KelGLVertex* v) {
        if (v == nullptr || !seen.insert(v).second)
            return;
        const KelVector w = v->position - o;
        const double along = KelVector::Dot(w, q);
        // Pythagoras gives the squared distance from the ray, provided q has unit length. For w =
        // (3,4,0) and q = (1,0,0) it is 25 - 9 = 16, so the vertex is 4 away and needs t of at
        // least 4.
        if (!(KelVector::Dot(w, w) - along * along <= t * t))
            return;
        const double d = w.Length();
        if (!found || d < best) {
            found = true;
            best = d;
            vertex = v;
        }
    };
    for (const KelGLFace* f : Faces())
        for (const KelGLLoop* loop : f->Loops())
            for (int i = 0; i < loop->EdgeCount(); ++i)
                if (loop->Sense(i)) {
                    test(loop->Edge(i)->Start());
                    test(loop->Edge(i)->End());
                }
    if (found)
        distance = best;
    return found;
}

bool KelGLSolid::Pick(const KelVector& o, const KelVector& q, int pickType, double t,
                      int displayMode, KelVector& hit, std::unique_ptr<KelGLEntity>& entity) const {
    // Cleared first, so a miss or a hit without an object to report leaves the entity null.
    entity.reset();
    const bool showsFaces = displayMode == kDisplayFaces || displayMode == kDisplayEdgesAndFaces;
    switch (pickType) {
    case kPickBody: {
        // With edges alone on display, the body is hit through an edge and no entity is returned.
        if (displayMode == kDisplayEdges) {
            double d;
            const KelGLEdge* e = nullptr;
            return PickEdges(o, q, t, KelEdgeFilter::All, d, hit, e);
        }
        if (!showsFaces)
            return false;
        double d;
        const KelGLFace* f = nullptr;
        std::unique_ptr<KelGLLoop> hole;
        if (!PickFaces(o, q, d, hit, f, hole))
            return false;
        // Null unless the hit lies in a hole of the nearest face; the body counts as hit either
        // way.
        entity = std::move(hole);
        return true;
    }
    case kPickVertex:
    case kPickLine:
    case kPickArc: {
        // A surface hit stands unless a vertex or edge lies no farther than it plus tolerance.
        double f = kFar;
        bool found = false;
        if (showsFaces) {
            const KelGLFace* face = nullptr;
            std::unique_ptr<KelGLLoop> hole;
            found = PickFaces(o, q, f, hit, face, hole);
            if (!found)
                f = kFar;
        }
        double d = kFar;
        if (pickType == kPickVertex) {
            const KelGLVertex* v = nullptr;
            // The tolerance lets a vertex on the surface win over the surface itself: with the
            // face at 10 and t = 0.5, a vertex at 10.4 is taken and one at 10.5 is not. Without a
            // surface hit f is kFar, so distance does not hold the vertex back.
            if (PickVertices(o, q, t, d, v) && f + t > d) {
                hit = v->position;
                entity = std::make_unique<KelGLVertex>(v->position);
                found = true;
            }
        } else {
            const KelGLEdge* e = nullptr;
            KelVector h;
            const auto filter =
                pickType == kPickLine ? KelEdgeFilter::Straight : KelEdgeFilter::Arcs;
            if (PickEdges(o, q, t, filter, d, h, e) && f + t > d) {
                hit = h;
                // The clone has its own vertices, so the result does not depend on the solid's
                // lifetime.
                entity = e->Clone();
                found = true;
            }
        }
        // True with a null entity means that only the surface was hit, and hit is then the point
        // on it.
        return found;
    }
    case kPickFace: {
        if (!showsFaces)
            return false;
        double d;
        const KelGLFace* f = nullptr;
        std::unique_ptr<KelGLLoop> hole;
        if (!PickFaces(o, q, d, hit, f, hole))
            return false;
        entity = f->Clone();
        return true;
    }
    default:
        return false;
    }
}

bool KelGLSolid::Pick(const KelVector& o, const KelVector& q, int pickType, double t,
                      int displayMode, KelVector& hit, KelGLEntity*& entity) const {
    std::unique_ptr<KelGLEntity> owned;
    const bool found = Pick(o, q, pickType, t, displayMode, hit, owned);
    // Ownership passes to the caller, who must delete the entity; it is null after a miss and may
    // be null after a hit.
    entity = owned.release();
    return found;
}

KelGeometryIndex KelGLSolid::BuildIndex() const {
    KelGeometryIndex index;
    // An edge used only backward gets no number here, and KelGLLoop::Write then leaves it out of
    // its loop.
    for (KelGLEdge* e : ForwardEdges())
        index.AddEdge(e);
    return index;
}

void KelGLSolid::WriteGeometry(MrvByteWriter& out) const {
    // One index serves the whole write, because edges refer to vertices and loops to edges by its
    // numbers. Vertices and edges must therefore be written in index order, and each kind comes
    // before the records that refer to it.
    const KelGeometryIndex index = BuildIndex();
    for (const KelGLVertex* v : index.Vertices())
        v->Write(out);
    for (const KelGLEdge* e : index.Edges())
        e->Write(out, index);
    for (const KelGLFace* f : Faces())
        f->Write(out, index);
}
