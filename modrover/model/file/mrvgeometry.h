#pragma once
// A body's geometry records in an MRV file (vertices, straight and arc edges, then planar and cone
// faces with their loops of edge numbers). One walk over them either makes the topology in a
// solid's arena or only checks them, with the same faults at the same offsets, and measures the
// box the solid will have; a solid can then be made from the same bytes when it is first used.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "kelgeometrysource.h"
#include "kelvector.h"

class KelGLEdge;
class KelGLSolid;
class KelGLVertex;
class MrvByteReader;

// Look-ahead over the records at the start of `data`, so that the solid's arena, its face list and
// each face's and loop's arrays take their room once. Counting stops where the data ends.
struct MrvGeometryCounts {
    std::size_t vertices = 0, straight = 0, arcs = 0, planar = 0, cones = 0;
    std::vector<int> faceLoops;   // loops of each face
    std::vector<int> loopEntries; // edge entries of each loop

    void Count(std::string_view data);
    // The bytes the arena needs for all of it, at most 16 MB (more comes in further blocks, so a
    // damaged count costs no more than the records it stands for).
    std::size_t ArenaBytes() const;
};

// Makes the records at the reader's position into the solid's topology. Its lists are kept
// between bodies, so that they keep their room.
class MrvGeometryReader {
public:
    void Read(MrvByteReader& in, KelGLSolid& solid);

private:
    friend class MrvGeometryMaker;
    MrvGeometryCounts counts_;
    std::vector<KelGLVertex*> vertices_;
    std::vector<KelGLEdge*> edges_;
};

// Goes over the records at the reader's position as MrvGeometryReader would read them, refusing
// the same faults.
class MrvGeometryChecker {
public:
    // Checks their layout and every vertex and edge number without reading the values.
    void Check(MrvByteReader& in);
    // Gives the box that the solid's GetBox reports once they are made (the forward edges' end
    // points in face, loop and edge order; all zero when there are none).
    void Measure(MrvByteReader& in, KelVector& min, KelVector& max);

private:
    friend class MrvGeometryMeasure;
    std::vector<KelVector> points_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges_; // vertex numbers from 0
};

// Makes the solid's topology from records checked before. The data may end inside them (a file
// cut short): what they hold up to there is made, as the reader did at load.
void MrvBuildGeometry(std::string_view records, KelGLSolid& solid);
// The box of records checked before, as Measure gives it.
void MrvMeasureGeometry(std::string_view records, KelVector& min, KelVector& max);

// The records of one file's bodies, made into solids when first used: keeps the file's bytes.
class MrvRecordSource final : public KelGeometrySource {
public:
    explicit MrvRecordSource(std::shared_ptr<const char[]> owner) : owner_(std::move(owner)) {}
    void Build(std::string_view records, KelGLSolid& solid) const override {
        MrvBuildGeometry(records, solid);
    }
    void Measure(std::string_view records, KelVector& min, KelVector& max) const override {
        MrvMeasureGeometry(records, min, max);
    }

private:
    std::shared_ptr<const char[]> owner_;
};

// Hands the solid records checked before, to be made by `source` when first used. Without a
// source nothing keeps the records: they are made now, while they are there.
void MrvDeferGeometry(KelGLSolid& solid, std::shared_ptr<const MrvRecordSource> source,
                      std::string_view records);
// The same for records measured (and so checked) before: the solid keeps their box.
void MrvDeferGeometry(KelGLSolid& solid, std::shared_ptr<const MrvRecordSource> source,
                      std::string_view records, const KelVector& min, const KelVector& max);
