#pragma once
// A boundary-represented solid in its body's own frame: faces bounded by loops of oriented edges
// between vertices. The solid owns its faces (which own their loops) and every distinct edge and
// vertex reached from them, deleting each exactly once however many loops share it. A reader may
// make the topology in the solid's arena instead of one object at a time; the arena's memory is
// released with the solid.
//
// A solid may also hold its geometry records as read and make its topology from them when it is
// first used: every query below makes it first, except the box, known from the records.

#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "kelarena.h"
#include "kelgeometryindex.h"
#include "kelgeometrysource.h"
#include "kelglconeface.h"

class KelPrimitiveSink;

// What a pick looks for (the view's snap types).
enum KelPickType {
    kPickBody = 0,
    kPickVertex = 1,
    kPickLine = 2,
    kPickArc = 3,
    kPickFace = 4,
};

// Display modes of a body.
enum KelDisplayMode {
    kDisplayHidden = 0,
    kDisplayEdges = 1,
    kDisplayFaces = 2,
    kDisplayEdgesAndFaces = 3,
};

// Which edges an edge search considers.
enum class KelEdgeFilter { Straight, Arcs, All };

class KelGLSolid {
public:
    // Takes the next two display-list numbers: edge list, then face list.
    KelGLSolid();
    virtual ~KelGLSolid();
    KelGLSolid(const KelGLSolid&) = delete;
    KelGLSolid& operator=(const KelGLSolid&) = delete;

    // The next solid created takes lists 1 and 2 (done before a document loads).
    static void ResetListCounter();
    static int ListCounter();
    int EdgeList() const { return edgeList_; }
    int FaceList() const { return faceList_; }

    // Takes ownership of the face and forgets the cached box.
    void AddFace(KelGLFace* face);
    // Room for n more faces, so that a reader adding a known number allocates once.
    void ReserveFaces(int n);
    int FaceCount() const { return static_cast<int>(Faces().size()); }
    KelGLFace* Face(int i) const { return kel::Item(Faces(), i); }
    const std::pmr::vector<KelGLFace*>& Faces() const {
        MakePending();
        return faces_;
    }
    // Hands the solid vertices and edges that its loops may not reach, so that they are deleted
    // with it all the same (each object once, whether kept, reached, or both).
    void KeepVertex(KelGLVertex* v);
    void KeepEdge(KelGLEdge* e);
    // The arena for the solid's topology, made with a first block of `bytes` when there is none
    // yet. Objects made in it are handed to the solid as any others (faces through AddFace).
    KelArena& Arena(std::size_t bytes);
    // The arena, or null when the solid has none.
    const KelArena* ArenaIfAny() const {
        MakePending();
        return arena_.get();
    }

    // Geometry records (vertices, edges, faces) checked by the reader, for the topology to be made
    // from them by `source` on first use; the source keeps the memory of `records` until then.
    // The solid has no topology yet. Its box is measured from the records without making
    // anything. A null source hands nothing.
    void SetPendingGeometry(std::shared_ptr<const KelGeometrySource> source,
                            std::string_view records);
    // The same with the box the records were measured to have when they were checked.
    void SetPendingGeometry(std::shared_ptr<const KelGeometrySource> source,
                            std::string_view records, const KelVector& min, const KelVector& max);
    // Whether the topology is still to be made from the records.
    bool HasPendingGeometry() const { return pendingSource_ != nullptr; }

    virtual bool IsMark() const { return false; }
    virtual bool IsBolt() const { return false; }
    // Each edge once: the edges that loops use forward.
    virtual void DrawEdges(KelPrimitiveSink& sink) const;
    // Every face in order through one tessellator.
    virtual void DrawFaces(KelPrimitiveSink& sink) const;

    // The box of the forward edges' end points, cached while it spans more than 0.01.
    void GetBox(KelVector& min, KelVector& max) const;
    void InvalidateBox() const;

    // The edges that loops use forward, in face, loop and edge order, each once.
    std::vector<KelGLEdge*> ForwardEdges() const;

    // Nearest face hit; distance from origin, hit point, face and (unless a bolt) hole loop.
    bool PickFaces(const KelVector& origin, const KelVector& direction, double& distance,
                   KelVector& hit, const KelGLFace*& face, std::unique_ptr<KelGLLoop>& hole) const;
    // Nearest forward edge within tolerance passing the filter.
    bool PickEdges(const KelVector& origin, const KelVector& direction, double tolerance,
                   KelEdgeFilter filter, double& distance, KelVector& hit,
                   const KelGLEdge*& edge) const;
    // Nearest vertex of a forward edge within tolerance of the ray line.
    bool PickVertices(const KelVector& origin, const KelVector& direction, double tolerance,
                      double& distance, const KelGLVertex*& vertex) const;
    // The pick of a body with this solid, in the solid's frame. The entity, when one is given, is
    // a new free-standing vertex, edge, face or hole loop owned by the caller.
    bool Pick(const KelVector& origin, const KelVector& direction, int pickType, double tolerance,
              int displayMode, KelVector& hit, std::unique_ptr<KelGLEntity>& entity) const;
    // The same with a raw pointer that the caller deletes (null when no entity is given).
    bool Pick(const KelVector& origin, const KelVector& direction, int pickType, double tolerance,
              int displayMode, KelVector& hit, KelGLEntity*& entity) const;

    // The solid's geometry records: vertices, edges, then each face with its loops.
    void WriteGeometry(MrvByteWriter& out) const;
    KelGeometryIndex BuildIndex() const;

private:
    // Makes the topology from the pending records, if any. A query of a const solid may do it:
    // the solid is the same, only made. The programs are single-threaded.
    void MakePending() const {
        if (pendingSource_ != nullptr)
            MakePendingNow();
    }
    void MakePendingNow() const;

    // Room for the face list: from the arena once the solid has one, else from the free store.
    class FaceListMemory : public std::pmr::memory_resource {
    public:
        explicit FaceListMemory(const KelGLSolid& solid) : solid_(solid) {}

    private:
        void* do_allocate(std::size_t bytes, std::size_t alignment) override;
        void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
        bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
            return this == &other;
        }
        const KelGLSolid& solid_;
    };

    int edgeList_;
    int faceList_;
    mutable KelVector boxMin_;
    mutable KelVector boxMax_;
    // Declared before the face list, so that the list gives its room back while the arena is
    // still there.
    std::unique_ptr<KelArena> arena_;
    FaceListMemory faceMemory_{*this};
    std::pmr::vector<KelGLFace*> faces_{&faceMemory_};
    std::vector<KelGLVertex*> keptVertices_;
    std::vector<KelGLEdge*> keptEdges_;
    // The records not made into topology yet, and what makes and keeps them (null once made).
    mutable std::shared_ptr<const KelGeometrySource> pendingSource_;
    mutable std::string_view pendingRecords_;
    // Whether the box holds the pending records' box.
    mutable bool pendingBoxKnown_ = false;
};
