/*
 * Turns one body's geometry records into topology, a bounding box or a plain check, all through
 * the single template Walk. Walk reads the vertices first, then the edges, then the faces with
 * their loops, and hands each record to an `Out` object; the three classes that serve as `Out`
 * differ only in what they keep. When topology is made, MrvGeometryCounts first scans the same
 * bytes without moving the reader, so that room is reserved before the first object is made. The
 * reader and checker objects lend their lists to these classes, so one object serves one walk at a
 * time. The free functions at the end swallow format faults, while Read, Measure and Check let
 * them through.
 */
#include "mrvgeometry.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kelglarcedge.h"
#include "kelglsolid.h"
#include "mrvbytes.h"

namespace {

// The bytes go through unsigned char so that one of 0x80 or more is not sign-extended: C8 00 gives
// 200. The caller makes sure that two bytes remain at `at`.
std::uint16_t LittleInt16(std::string_view data, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Takes 12 bytes, as Doubles3 takes 24. Walk skips these same sizes when values are not wanted, so
// a change here must be made there too.
KelVector Floats3(MrvByteReader& in) {
    const float x = in.Float();
    const float y = in.Float();
    const float z = in.Float();
    return {x, y, z};
}

KelVector Doubles3(MrvByteReader& in) {
    const double x = in.Double();
    const double y = in.Double();
    const double z = in.Double();
    return {x, y, z};
}

// The faults, out of the way of the walk, so that it stays small enough to be inlined.
[[noreturn, gnu::noinline, gnu::cold]] void BadNumber(const char* what, const char* plural, int n,
                                                      std::size_t count, std::size_t at) {
    // `n` is reported as it stands in the file, from 1 and with its sign, for instance "vertex
    // number 9 outside the body's 8 vertices".
    throw MrvFormatError(std::string(what) + " number " + std::to_string(n) +
                             " outside the body's " + std::to_string(count) + ' ' + plural,
                         at);
}

// A vertex number of the body, from 0.
inline std::size_t VertexNumber(MrvByteReader& in, std::size_t vertices) {
    // Taken before the read, so that a fault points at the number itself and not past it.
    const std::size_t at = in.Offset();
    const int n = in.Int16();
    // With 8 vertices, 8 is accepted and becomes 7, while 0 and 9 are refused. The test for less
    // than 1 has to stay: 0 would pass the second test and wrap round to a huge index.
    if (n < 1 || static_cast<std::size_t>(n) > vertices) [[unlikely]]
        BadNumber("vertex", "vertices", n, vertices, at);
    return static_cast<std::size_t>(n - 1);
}

// The one walk over the records; `Out` makes, measures or only counts what they describe. An
// `Out` that takes no values has the numbers skipped: the records' layout and their vertex and
// edge numbers are checked all the same.
template <class Out> void Walk(MrvByteReader& in, Out& out) {
    // The choice is made at compile time, so an `Out` without values need not have Arc, Planar or
    // Cone at all.
    constexpr bool values = Out::kTakesValues;
    while (in.Peek() == 'V') {
        in.Tag();
        if constexpr (values) {
            out.Vertex(Doubles3(in));
        } else {
            in.Skip(24);
            out.Vertex();
        }
    }
    // Straight and arc edges may alternate and share one numbering in record order, which the
    // loops refer to. The vertices are complete by now, so an edge can name any of them.
    while (in.Peek() == 'S' || in.Peek() == 'E') {
        if (in.Tag() == 'S') {
            const std::size_t s = VertexNumber(in, out.VertexCount());
            const std::size_t e = VertexNumber(in, out.VertexCount());
            out.Straight(s, e);
        } else if constexpr (values) {
            // In an arc the values come before the two vertex numbers, so they have to be read or
            // skipped first.
            const KelVector centre = Doubles3(in);
            const KelVector axis = Floats3(in);
            const float radius = in.Float();
            const std::size_t s = VertexNumber(in, out.VertexCount());
            const std::size_t e = VertexNumber(in, out.VertexCount());
            out.Arc(s, e, centre, axis, radius);
        } else {
            // Centre, axis and radius, 40 bytes. Without values an arc counts as an edge like any
            // other, which keeps the later edge numbers right.
            in.Skip(24 + 12 + 4);
            const std::size_t s = VertexNumber(in, out.VertexCount());
            const std::size_t e = VertexNumber(in, out.VertexCount());
            out.Straight(s, e);
        }
    }
    // Called once even when the body has no faces; from here on the edge count is final.
    out.FacesFollow();
    while (in.Peek() == 'P' || in.Peek() == 'C') {
        if (in.Tag() == 'P') {
            if constexpr (values)
                out.Planar(Floats3(in));
            else
                in.Skip(12);
        } else if constexpr (values) {
            const KelVector point = Doubles3(in);
            const KelVector axis = Floats3(in);
            const float first = in.Float();
            const float second = in.Float();
            out.Cone(point, axis, first, second);
        } else {
            in.Skip(24 + 12 + 8);
        }
        while (in.Peek() == 'L') {
            in.Tag();
            out.Loop();
            for (;;) {
                const std::size_t at = in.Offset();
                // An entry is an edge number from 1 whose sign gives the direction, and 0 ends the
                // loop. So -3 means the edge at index 2 taken backwards, and 3 the same edge
                // forwards.
                const int entry = in.Int16();
                if (entry == 0)
                    break;
                const std::size_t k = static_cast<std::size_t>(std::abs(entry));
                if (k > out.EdgeCount()) [[unlikely]]
                    BadNumber("edge", "edges", entry, out.EdgeCount(), at);
                out.Entry(k - 1, entry > 0);
            }
        }
    }
}

} // namespace

// Starts from nothing each time, since the reader uses one object for body after body; clearing
// the vectors keeps their room. Faults are not reported here: Walk meets them when it reads the
// same bytes.
void MrvGeometryCounts::Count(std::string_view data) {
    vertices = straight = arcs = planar = cones = 0;
    faceLoops.clear();
    loopEntries.clear();
    std::size_t at = 0;
    auto is = [&](char tag) { return at < data.size() && data[at] == tag; };
    // A vertex is its tag and three doubles, 25 bytes. One cut short by the end of the data is not
    // counted.
    for (; is('V') && at + 25 <= data.size(); at += 25)
        ++vertices;
    for (;;) {
        if (is('S') && at + 5 <= data.size()) {
            at += 5;
            ++straight;
        } else if (is('E') && at + 45 <= data.size()) {
            at += 45;
            ++arcs;
        } else {
            break;
        }
    }
    // A face is counted even if its values are cut short. `at` may then pass the end, which is
    // harmless because `is` and the entry loop compare it with the size before they touch a byte.
    while (is('P') || is('C')) {
        if (data[at] == 'P') {
            at += 1 + 12;
            ++planar;
        } else {
            at += 1 + 24 + 12 + 8;
            ++cones;
        }
        faceLoops.push_back(0);
        while (is('L')) {
            ++at;
            int n = 0;
            // Entries are counted up to the closing 0, which the step after the loop passes over.
            // For 1, -2, 3, 0 this gives 3 and moves on by 8 bytes in all.
            for (; at + 2 <= data.size() && LittleInt16(data, at) != 0; at += 2)
                ++n;
            at += 2;
            ++faceLoops.back();
            loopEntries.push_back(n);
        }
    }
}

std::size_t MrvGeometryCounts::ArenaBytes() const {
    constexpr std::size_t kMaxFirstBlock = std::size_t{16} << 20;
    // These sums mirror what MrvGeometryMaker makes and reserves. An object or array added there
    // needs its room added here, or the first block falls short.
    std::size_t bytes =
        vertices * KelArena::RoomFor<KelGLVertex>() + straight * KelArena::RoomFor<KelGLEdge>() +
        arcs * KelArena::RoomFor<KelGLArcEdge>() + planar * KelArena::RoomFor<KelGLFace>() +
        cones * KelArena::RoomFor<KelGLConeFace>();
    bytes += KelArena::RoomForArray<KelGLFace*>(faceLoops.size());
    for (int loops : faceLoops)
        bytes += KelArena::RoomForArray<KelGLLoop*>(static_cast<std::size_t>(loops));
    for (int n : loopEntries) {
        // With 8-byte pointers and one-byte senses, a loop of four entries takes 36 bytes before
        // any rounding by the arena.
        const auto k = static_cast<std::size_t>(n);
        // The edge pointers, then a sense byte for each.
        bytes += KelArena::RoomFor<KelGLLoop>() +
                 KelArena::RoomForBytes(k * (sizeof(KelGLEdge*) + sizeof(bool)));
    }
    return std::min(bytes, kMaxFirstBlock);
}

// Makes the vertices, edges and faces in the solid's arena.
class MrvGeometryMaker {
public:
    static constexpr bool kTakesValues = true;

    // The count has to come first: the arena's size and both reservations are taken from it.
    MrvGeometryMaker(MrvGeometryReader& lists, KelGLSolid& solid, std::string_view ahead)
        : lists_(lists), solid_(solid), counts_(lists.counts_) {
        counts_.Count(ahead);
        arena_ = &solid.Arena(counts_.ArenaBytes());
        lists_.vertices_.clear();
        lists_.edges_.clear();
        lists_.vertices_.reserve(counts_.vertices);
        lists_.edges_.reserve(counts_.straight + counts_.arcs);
    }
    // Runs also when Walk throws. The lists outlive this body and their pointers lead into the
    // solid's arena, so they must not stay; clearing keeps the capacity for the next body.
    ~MrvGeometryMaker() {
        lists_.vertices_.clear();
        lists_.edges_.clear();
    }
    MrvGeometryMaker(const MrvGeometryMaker&) = delete;
    MrvGeometryMaker& operator=(const MrvGeometryMaker&) = delete;

    std::size_t VertexCount() const { return lists_.vertices_.size(); }
    std::size_t EdgeCount() const { return lists_.edges_.size(); }
    void Vertex(const KelVector& p) { lists_.vertices_.push_back(arena_->Make<KelGLVertex>(p)); }
    void Straight(std::size_t s, std::size_t e) {
        // The indices need no test here, as Walk has checked them against VertexCount.
        lists_.edges_.push_back(arena_->Make<KelGLEdge>(lists_.vertices_[s], lists_.vertices_[e]));
    }
    void Arc(std::size_t s, std::size_t e, const KelVector& centre, const KelVector& axis,
             float radius) {
        lists_.edges_.push_back(arena_->Make<KelGLArcEdge>(
            lists_.vertices_[s], lists_.vertices_[e], centre, axis, static_cast<double>(radius)));
    }
    void FacesFollow() { solid_.ReserveFaces(static_cast<int>(counts_.faceLoops.size())); }
    void Planar(const KelVector& normal) { AddFace(arena_->Make<KelGLFace>(normal, arena_)); }
    void Cone(const KelVector& point, const KelVector& axis, float first, float second) {
        AddFace(arena_->Make<KelGLConeFace>(point, axis, first, second, arena_));
    }
    void Loop() {
        // The loop joins its face while still empty, so entries read before the data ends stay in
        // the solid.
        loop_ = arena_->Make<KelGLLoop>(arena_);
        face_->AddLoop(loop_);
        // loopNumber_ runs on from face to face because loopEntries is one flat list. If the first
        // face has two loops, the second face's first loop takes loopEntries[2].
        loop_->Reserve(Counted(counts_.loopEntries, loopNumber_++));
    }
    void Entry(std::size_t k, bool forward) { loop_->AddEdge(lists_.edges_[k], forward); }

private:
    static int Counted(const std::vector<int>& counts, std::size_t i) {
        // An index past the counts gives 0, so a loop or face that was not counted never reads
        // outside the vector.
        return i < counts.size() ? counts[i] : 0;
    }
    void AddFace(KelGLFace* face) {
        // Loops that follow go to this face until the next one is made.
        face_ = face;
        solid_.AddFace(face);
        face->ReserveLoops(Counted(counts_.faceLoops, faceNumber_++));
    }

    MrvGeometryReader& lists_;
    KelGLSolid& solid_;
    MrvGeometryCounts& counts_;
    KelArena* arena_ = nullptr;
    KelGLFace* face_ = nullptr;
    KelGLLoop* loop_ = nullptr;
    std::size_t faceNumber_ = 0, loopNumber_ = 0;
};

void MrvGeometryReader::Read(MrvByteReader& in, KelGLSolid& solid) {
    MrvGeometryMaker maker(*this, solid, in.Ahead());
    Walk(in, maker);
}

// Keeps the points and edge ends, and grows the box as GetBox does over the forward edges.
class MrvGeometryMeasure {
public:
    static constexpr bool kTakesValues = true;

    // Cleared at the start and not at the end, so leftovers of a walk that threw do not shift this
    // body's numbers.
    explicit MrvGeometryMeasure(MrvGeometryChecker& lists) : lists_(lists) {
        lists_.points_.clear();
        lists_.edges_.clear();
    }

    std::size_t VertexCount() const { return lists_.points_.size(); }
    std::size_t EdgeCount() const { return lists_.edges_.size(); }
    void Vertex(const KelVector& p) { lists_.points_.push_back(p); }
    void Straight(std::size_t s, std::size_t e) {
        // Vertex numbers come from signed 16-bit values, so they fit easily.
        lists_.edges_.emplace_back(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(e));
    }
    void Arc(std::size_t s, std::size_t e, const KelVector&, const KelVector&, float) {
        // Only the ends are kept: the bulge of an arc between them does not widen the box.
        Straight(s, e);
    }
    void FacesFollow() {}
    void Planar(const KelVector&) {}
    void Cone(const KelVector&, const KelVector&, float, float) {}
    void Loop() {}
    void Entry(std::size_t k, bool forward) {
        // Backward entries add nothing, nor does a vertex that no forward entry reaches.
        if (!forward)
            return;
        const auto& ends = lists_.edges_[k];
        box.Take(lists_.points_[ends.first]);
        box.Take(lists_.points_[ends.second]);
    }

    KelPointBox box;

private:
    MrvGeometryChecker& lists_;
};

void MrvGeometryChecker::Measure(MrvByteReader& in, KelVector& min, KelVector& max) {
    MrvGeometryMeasure measure(*this);
    Walk(in, measure);
    // Written only after the whole walk, so a fault leaves the caller's values as they were.
    min = measure.box.min;
    max = measure.box.max;
}

namespace {

// Counts the vertices and edges, for the numbers that refer to them.
class MrvGeometryCheck {
public:
    static constexpr bool kTakesValues = false;

    std::size_t VertexCount() const { return vertices_; }
    std::size_t EdgeCount() const { return edges_; }
    void Vertex() { ++vertices_; }
    void Straight(std::size_t, std::size_t) { ++edges_; }
    void FacesFollow() {}
    void Loop() {}
    void Entry(std::size_t, bool) {}

private:
    std::size_t vertices_ = 0, edges_ = 0;
};

} // namespace

void MrvGeometryChecker::Check(MrvByteReader& in) {
    MrvGeometryCheck check;
    Walk(in, check);
}

void MrvMeasureGeometry(std::string_view records, KelVector& min, KelVector& max) {
    // Kept for every solid measured so; the programs are single-threaded.
    static MrvGeometryChecker checker;
    MrvByteReader in(records);
    // Set beforehand because Measure writes nothing when it throws; the caller then gets a zero
    // box.
    min = max = KelVector();
    try {
        checker.Measure(in, min, max);
    } catch (const MrvEndOfData&) {
        // Not met: records cut short by the end of the file are made at load.
    } catch (const MrvFormatError&) {
        // Not met: the records were checked at load.
    }
}

void MrvBuildGeometry(std::string_view records, KelGLSolid& solid) {
    // Kept for every solid made so, as the reader keeps its own. The programs are
    // single-threaded, and a solid's making does not make another.
    static MrvGeometryReader reader;
    MrvByteReader in(records);
    try {
        reader.Read(in, solid);
    } catch (const MrvEndOfData&) {
        // The file ended inside the records: the part before stays, as it did at load.
    } catch (const MrvFormatError&) {
        // Not met: the records were checked at load. What was made before stays.
    }
}

void MrvDeferGeometry(KelGLSolid& solid, std::shared_ptr<const MrvRecordSource> source,
                      std::string_view records) {
    if (source == nullptr) {
        MrvBuildGeometry(records, solid);
        return;
    }
    // `records` is only a view of the bytes that the source keeps, so the two are handed over
    // together.
    solid.SetPendingGeometry(std::move(source), records);
}

void MrvDeferGeometry(KelGLSolid& solid, std::shared_ptr<const MrvRecordSource> source,
                      std::string_view records, const KelVector& min, const KelVector& max) {
    // The measured box is not needed on this path, since the topology exists at once.
    if (source == nullptr) {
        MrvBuildGeometry(records, solid);
        return;
    }
    solid.SetPendingGeometry(std::move(source), records, min, max);
}
