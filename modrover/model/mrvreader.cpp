// Reading of MRV model files into the document.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "kelattriblist.h"
#include "kelglarcedge.h"
#include "kelglassembly.h"
#include "kelglclash.h"
#include "kelglconeface.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelpaths.h"
#include "kelviewparams.h"
#include "modeldoc.h"
#include "modelmessages.h"
#include "mrvbytes.h"

namespace {

// The vertices and edges of the body's geometry block being read, by number. They are made in
// the solid's arena, so that those no loop takes up go with the solid all the same.
struct GeometryBlock {
    // File numbers start at 1, so number n is found at index n - 1 in both arrays. The pointers
    // belong to the arena, and Clear drops them without deleting anything.
    std::vector<KelGLVertex*> vertices;
    std::vector<KelGLEdge*> edges;
    void Clear() {
        vertices.clear();
        edges.clear();
    }
};

// Unsigned bytes keep a value above 127 from being sign-extended into the high half: 0x2C, 0x01
// gives 300. There is no bounds check, so the caller must make sure that at + 2 does not pass the
// end.
std::uint16_t LittleInt16(std::string_view data, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Look-ahead over a body's geometry records (vertices, edges, faces and their loops) at the start
// of `data`, so that the solid's arena, its face list and each face's and loop's arrays take their
// room once. Counting stops where the data ends; reading then reports any fault as before.
struct GeometryCounts {
    std::size_t vertices = 0, straight = 0, arcs = 0, planar = 0, cones = 0;
    std::vector<int> faceLoops;   // loops of each face
    std::vector<int> loopEntries; // edge entries of each loop

    // Walks the records in the same order as MrvParser::Geometry but makes nothing. The step sizes
    // are the tag plus the fields read there: 25 for a vertex (1 + three doubles), 5 for a
    // straight edge (1 + two Int16), 45 for an arc. A change to a record's layout must be made in
    // both places, or the counts no longer fit.
    void Count(std::string_view data) {
        vertices = straight = arcs = planar = cones = 0;
        faceLoops.clear();
        loopEntries.clear();
        std::size_t at = 0;
        auto is = [&](char tag) { return at < data.size() && data[at] == tag; };
        for (; is('V') && at + 25 <= data.size(); at += 25)
            ++vertices;
        // Straight and arc edges may be mixed in any order, as in the loop that reads them, so one
        // pass handles both tags.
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
        // The fixed part of a face is skipped without checking its length. That is enough here
        // because the is() test fails for a position past the end, so a cut-off face simply ends
        // the counting.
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
                // Entries are counted up to the zero that ends the loop, and the step after it
                // passes over that zero. The values 3, -2, 0 give n = 2. If the data runs out
                // first, the extra step only moves further past the end.
                for (; at + 2 <= data.size() && LittleInt16(data, at) != 0; at += 2)
                    ++n;
                at += 2;
                ++faceLoops.back();
                loopEntries.push_back(n);
            }
        }
    }

    // The bytes the arena needs for all of it, at most kMaxFirstBlock (more comes in further
    // blocks, so a damaged count costs no more than the records it stands for).
    std::size_t ArenaBytes() const {
        // The cap is 16 MiB. The total is only a size hint for the first block, so cutting it down
        // loses no geometry.
        constexpr std::size_t kMaxFirstBlock = std::size_t{16} << 20;
        std::size_t bytes =
            vertices * KelArena::RoomFor<KelGLVertex>() +
            straight * KelArena::RoomFor<KelGLEdge>() + arcs * KelArena::RoomFor<KelGLArcEdge>() +
            planar * KelArena::RoomFor<KelGLFace>() + cones * KelArena::RoomFor<KelGLConeFace>();
        bytes += KelArena::RoomForArray<KelGLFace*>(faceLoops.size());
        for (int loops : faceLoops)
            bytes += KelArena::RoomForArray<KelGLLoop*>(static_cast<std::size_t>(loops));
        for (int n : loopEntries) {
            const auto k = static_cast<std::size_t>(n);
            // The edge pointers, then a sense byte for each.
            bytes += KelArena::RoomFor<KelGLLoop>() +
                     KelArena::RoomForBytes(k * (sizeof(KelGLEdge*) + sizeof(bool)));
        }
        return std::min(bytes, kMaxFirstBlock);
    }
};

// The "A" attribute records that follow, up to 4096 (room reserved beyond that would be a guess).
int CountAttributes(std::string_view data) {
    int n = 0;
    std::size_t at = 0;
    // Steps over one text, stored as a two-byte length and then its bytes. False means that the
    // text does not fit in the data or that its length would be negative as a signed 16-bit
    // number; the count then stops before that record, and the real reading deals with it.
    auto skipText = [&] {
        if (at + 2 > data.size())
            return false;
        const std::uint16_t length = LittleInt16(data, at);
        if (length > 32767 || at + 2 + length > data.size())
            return false;
        at += 2 + length;
        return true;
    };
    while (n < 4096 && at < data.size() && data[at] == 'A') {
        ++at;
        if (!skipText() || !skipText())
            break;
        ++n;
    }
    return n;
}

// Packs red into the lowest byte, then green, then blue. Each part is scaled by 255, cut to a
// whole number and held to 0..255, so 0.5 gives 127 and 1.2 gives 255.
std::uint32_t ColourFromFloats(float r, float g, float b) {
    auto byte = [](float c) -> std::uint32_t {
        const double v = static_cast<double>(c) * 255.0;
        // Written as a negated comparison so that NaN also gives 0; converting NaN to an integer
        // would be undefined.
        if (!(v > 0.0))
            return 0;
        if (v >= 255.0)
            return 255;
        return static_cast<std::uint32_t>(v);
    };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

// Reads one model from memory in a single forward pass. Parse takes the header, Records dispatches
// on one-letter tags, and Body hands its trailing records to SubRecords and Geometry. References
// are resolved against the members read so far, so a member must come before whatever refers to
// it. Only the fittings of assemblies wait until the end. Objects go into the document as soon as
// they are made, which is what lets a cut-off file keep its earlier content.
class MrvParser {
public:
    MrvParser(std::string_view data, KelModelDoc& doc) : in_(data), doc_(doc) {}

    void Parse() {
        // The header takes 14 bytes: an Int32 version, an Int16 flag and a double. Checking for
        // them first means that running out of data can only happen later, inside Records, where
        // it is tolerated.
        if (in_.Remaining() < 14)
            throw MrvFormatError("the file is too short to be a model file", 0);
        const std::int32_t v = in_.Int32();
        // Zero and negative versions count as version 1, so the later tests such as version_ >= 2
        // need no special case.
        version_ = v <= 1 ? 1 : v;
        if (version_ > KelModelDoc::kVersion)
            throw LaterVersion();
        doc_.version = version_;
        doc_.imperial = in_.Int16() != 0;
        doc_.inchFraction = in_.Double();
        try {
            Records();
        } catch (const MrvEndOfData&) {
            // The data ended before "F": everything read so far stays.
        }
        // This has to follow all records, because an assembly may be read after the cleats, plates
        // and welds that belong to it. It also runs when the data ended early, but not after a
        // format error.
        DeriveFittings();
    }

    // A type of its own, separate from MrvFormatError, so that ReadModelData can tell a newer file
    // from a damaged one and give a different message.
    struct LaterVersion {};

private:
    void Records() {
        while (!in_.AtEnd()) {
            // The offset is taken before the tag is read, so that an error message points at the
            // tag itself.
            const std::size_t at = in_.Offset();
            const char tag = in_.Tag();
            // Tags are case-sensitive: 'G' makes the grid and 'g' adds a line to it, 'C' holds
            // clashes and 'c' a curve. 'F' ends the reading even if bytes follow. An unknown tag
            // has to stop everything, since records carry no length by which to skip them.
            switch (tag) {
            case 'F':
                return;
            case 'B':
                Body();
                break;
            case 'G':
                Grid();
                break;
            case 'g':
                GridLine();
                break;
            case 'C':
                Clashes();
                break;
            case 'v':
                View();
                break;
            case 'd':
                doc_.drawingFolder = in_.String();
                if (version_ >= 3)
                    doc_.shaftPrefix = in_.String();
                break;
            case 'P':
                doc_.groundElevation = in_.Double();
                break;
            case 'c':
                Curve();
                break;
            case 'a':
                Assembly();
                break;
            default:
                throw MrvFormatError(UnknownText("record tag", tag), at);
            }
        }
    }

    static std::string UnknownText(const char* what, char tag) {
        std::ostringstream s;
        const auto b = static_cast<unsigned char>(tag);
        s << "unknown " << what << ' ';
        // Printable characters other than the space are shown in quotes, and others by value: 'Q'
        // appears as "Q", a tag of 7 as byte 7.
        if (b > 32 && b < 127)
            s << '"' << tag << '"';
        else
            s << "byte " << static_cast<int>(b);
        return s.str();
    }

    // Each value is read in its own statement, because the order of the reads must be the order in
    // the file. The floats widen to the vector's components; Doubles3 is for points stored in full
    // precision.
    KelVector Floats3() {
        const float x = in_.Float();
        const float y = in_.Float();
        const float z = in_.Float();
        return {x, y, z};
    }
    KelVector Doubles3() {
        const double x = in_.Double();
        const double y = in_.Double();
        const double z = in_.Double();
        return {x, y, z};
    }

    // Gives null for zero, for negative numbers and for numbers not read yet. A member numbered 0
    // is therefore kept in the document but can never be referred to. The 64-bit parameter leaves
    // room for the absolute value of the lowest Int32.
    KelGLMember* MemberAt(std::int64_t number) const {
        if (number <= 0)
            return nullptr;
        if (number < kDenseMembers)
            return static_cast<std::size_t>(number) < denseMembers_.size()
                       ? denseMembers_[static_cast<std::size_t>(number)]
                       : nullptr;
        const auto it = members_.find(number);
        return it == members_.end() ? nullptr : it->second;
    }

    // A later member with the same number takes its place.
    void SetMember(std::int32_t number, KelGLMember* m) {
        // The number must not be negative, which Body checks before calling; a negative one would
        // become a huge index below.
        if (number >= kDenseMembers) {
            members_[number] = m;
            return;
        }
        const auto at = static_cast<std::size_t>(number);
        // The array grows to at least twice its size, so rising member numbers do not resize it
        // each time. Numbers skipped over stay null, which MemberAt returns as not found.
        if (at >= denseMembers_.size())
            denseMembers_.resize(std::max(at + 1, denseMembers_.size() * 2), nullptr);
        denseMembers_[at] = m;
    }

    // The member reference of a bolt group or weld: plain member number or 0.
    KelGLMember* PlainReference(std::size_t at) {
        // Unlike cleats and plates, where a minus sign marks a shop fitting, a sign has no meaning
        // here and is an error.
        const std::int32_t ref = in_.Int32();
        if (ref < 0)
            throw MrvFormatError("negative member reference", at);
        return MemberAt(ref);
    }

    // Bodies with the same mark and kind share one solid, and the first of them decides its stock
    // size and grade. The dummy mark and "-" do not identify anything, so each body with one of
    // those gets a solid of its own.
    KelGLSolid* MarkSolid(int kind, std::string_view mark, std::string_view stocksize,
                          std::string_view grade) {
        const bool unshared = mark == kDummyMark || mark == "-";
        auto& list = marks_[kind];
        if (!unshared) {
            const auto it = list.find(mark);
            if (it != list.end())
                return it->second;
        }
        auto* solid = new KelGLMark(std::string(mark), std::string(stocksize), std::string(grade));
        doc_.solids.push_back(solid);
        // The key is a view of the new solid's own text, not of the parameter. The mark of a
        // listed solid must therefore not change while parsing, or the lookup breaks.
        if (!unshared)
            list.emplace(solid->mark, solid);
        return solid;
    }

    // The fixed fields of a body are read before it is made, so data ending among them leaves no
    // half-filled body. Once made, it goes into the document at once and stays there even if its
    // later records are cut off. Each case must also set a solid, because SubRecords passes it on
    // to Geometry without a check.
    void Body() {
        const std::size_t at = in_.Offset();
        const char type = in_.Tag();
        KelGLBody* body = nullptr;
        switch (type) {
        case 'M': {
            const std::int32_t number = in_.Int32();
            if (number < 0)
                throw MrvFormatError("negative member number", at + 1);
            const std::string_view stocksize = in_.StringView();
            const std::string_view mark = in_.StringView();
            // Version 1 files have no grade text. Reading one there would take the bytes of the
            // next record, so the version must be tested at each place where a grade may stand.
            const std::string_view grade = version_ >= 2 ? in_.StringView() : std::string_view();
            auto* m = new KelGLMember(number);
            doc_.bodies.push_back(m);
            SetMember(number, m);
            m->SetSolid(MarkSolid(0, mark, stocksize, grade));
            body = m;
            break;
        }
        case 'C': {
            const std::int32_t joint = in_.Int32();
            const std::int32_t ref = in_.Int32();
            const std::string_view stocksize = in_.StringView();
            const std::string_view mark = in_.StringView();
            const std::string_view grade = version_ >= 2 ? in_.StringView() : std::string_view();
            auto* c = new KelGLCleat;
            doc_.bodies.push_back(c);
            c->joint = joint;
            // The sign says shop or not and the rest is the member number: -12 means member 12
            // with shop set, while 12 means the same member without it. Widening before taking the
            // absolute value keeps the lowest Int32 from overflowing.
            c->member = MemberAt(std::llabs(static_cast<long long>(ref)));
            c->shop = ref < 0;
            c->SetSolid(MarkSolid(2, mark, stocksize, grade));
            body = c;
            break;
        }
        case 'P': {
            const std::int32_t joint = in_.Int32();
            const std::int32_t ref = in_.Int32();
            // A plate gives its mark before its stock size, the reverse of members and cleats.
            // Swapping these two reads would file the plate under its stock size.
            const std::string_view mark = in_.StringView();
            const std::string_view stocksize = in_.StringView();
            const std::string_view grade = version_ >= 2 ? in_.StringView() : std::string_view();
            const float length = in_.Float();
            auto* p = new KelGLPlate;
            doc_.bodies.push_back(p);
            p->joint = joint;
            p->member = MemberAt(std::llabs(static_cast<long long>(ref)));
            p->shop = ref < 0;
            p->length = length;
            p->SetSolid(MarkSolid(1, mark, stocksize, grade));
            body = p;
            break;
        }
        case 'B': {
            const std::int32_t joint = in_.Int32();
            // The offset is evaluated before the call reads the number, so a negative reference is
            // reported at its own position.
            KelGLMember* member = PlainReference(in_.Offset());
            BoltFields bolt;
            bolt.diameter = in_.Float();
            bolt.grip = in_.Float();
            bolt.length = in_.Float();
            bolt.grade = in_.StringView();
            bolt.type = in_.StringView();
            bolt.holdDown = in_.StringView();
            const std::int16_t nx = in_.Int16();
            const std::int16_t ny = in_.Int16();
            const float px = in_.Float();
            const float py = in_.Float();
            auto* g = new KelGLBoltGroup;
            doc_.bodies.push_back(g);
            g->joint = joint;
            g->member = member;
            g->numberX = nx;
            g->numberY = ny;
            g->pitchX = px;
            g->pitchY = py;
            g->SetSolid(BoltSolid(bolt));
            body = g;
            break;
        }
        case 'W': {
            const std::int32_t joint = in_.Int32();
            KelGLMember* member = PlainReference(in_.Offset());
            std::string spec = in_.String();
            const float size = in_.Float();
            auto* w = new KelGLWeld;
            doc_.bodies.push_back(w);
            w->joint = joint;
            w->member = member;
            w->specification = std::move(spec);
            w->size = size;
            // Welds have no mark to share by, so each gets a solid of its own.
            auto* solid = new KelGLSolid;
            doc_.solids.push_back(solid);
            w->SetSolid(solid);
            body = w;
            break;
        }
        default:
            throw MrvFormatError(UnknownText("body type", type), at);
        }
        SubRecords(*body);
    }

    // The texts are views of the data read; a new bolt copies them.
    struct BoltFields {
        float diameter, grip, length;
        std::string_view grade, type, holdDown;
    };

    // The first bolt of the same grade, type and hold-down whose grip and diameter are within
    // 0.01; the bolt length does not matter. A new bolt (and its display lists) only when none.
    KelGLSolid* BoltSolid(const BoltFields& bolt) {
        for (KelGLBolt* b : bolts_) {
            // The comparison is with the bolt first made, so its values stand for the whole group:
            // with a grip of 20.0 on record, 20.005 shares it and 20.02 makes a new one. A shared
            // bolt keeps the length of the first.
            if (std::fabs(static_cast<double>(b->grip) - bolt.grip) < 0.01 &&
                std::fabs(static_cast<double>(b->diameter) - bolt.diameter) < 0.01 &&
                b->grade == bolt.grade && b->type == bolt.type && b->holdDown == bolt.holdDown)
                return b;
        }
        auto* created = new KelGLBolt;
        created->diameter = bolt.diameter;
        created->grip = bolt.grip;
        created->length = bolt.length;
        created->grade = bolt.grade;
        created->type = bolt.type;
        created->holdDown = bolt.holdDown;
        doc_.solids.push_back(created);
        bolts_.push_back(created);
        return created;
    }

    // Reads the optional records behind a body in fixed order: attributes, placements, display
    // settings, geometry. Each kind may be missing or repeated, and repeats are applied in turn. A
    // record out of this order is not picked up here and goes back to Records as a top-level tag.
    void SubRecords(KelGLBody& body) {
        if (in_.Peek() == 'A' && body.IsMember())
            static_cast<KelGLMember&>(body).ReserveAttributes(CountAttributes(in_.Ahead()));
        while (in_.Peek() == 'A') {
            in_.Tag();
            const std::string_view name = in_.StringView();
            const std::string_view value = in_.StringView();
            // Attributes of other bodies are read and dropped. Their texts still have to be
            // consumed, or the next tag would be looked for in the middle of them.
            if (body.IsMember())
                static_cast<KelGLMember&>(body).AddAttribute(name, value);
        }
        while (in_.Peek() == 'O') {
            in_.Tag();
            const KelVector origin = Floats3();
            // One byte stands before each of the two axes. Its value is not used, but it must be
            // read to keep the position right.
            in_.Byte();
            const KelVector x = Floats3();
            in_.Byte();
            const KelVector y = Floats3();
            // The file holds only two axes; the third is X cross Y, so the order of the arguments
            // decides its direction.
            body.SetPlacement(origin, x, y, KelVector::Cross(x, y));
        }
        while (in_.Peek() == 'D') {
            in_.Tag();
            const int mode = in_.Byte();
            const float r = in_.Float();
            const float g = in_.Float();
            const float b = in_.Float();
            body.SetDisplayMode(mode);
            body.SetColour(r, g, b);
        }
        // Tags depend on context: here 'P' and 'C' begin planar and cone faces, while Records uses
        // the same letters for the ground elevation and the clashes.
        const int next = in_.Peek();
        if (next == 'V' || next == 'S' || next == 'E' || next == 'P' || next == 'C')
            Geometry(*body.Solid());
    }

    // The body's vertices, edges and faces, made in its solid's arena.
    void Geometry(KelGLSolid& solid) {
        // Counting looks ahead from the current position without moving the reader. It must come
        // before the arena is asked for, because its result sets the size of the first block.
        counts_.Count(in_.Ahead());
        KelArena& arena = solid.Arena(counts_.ArenaBytes());
        GeometryBlock& block = block_;
        block.Clear();
        block.vertices.reserve(counts_.vertices);
        block.edges.reserve(counts_.straight + counts_.arcs);
        while (in_.Peek() == 'V') {
            in_.Tag();
            const KelVector p = Doubles3();
            block.vertices.push_back(arena.Make<KelGLVertex>(p));
        }
        while (in_.Peek() == 'S' || in_.Peek() == 'E') {
            const char tag = in_.Tag();
            if (tag == 'S') {
                // The two reads stay in separate statements, because C++ does not fix the order in
                // which function arguments are evaluated, and start and end could change places.
                KelGLVertex* s = VertexRef(block);
                KelGLVertex* e = VertexRef(block);
                block.edges.push_back(arena.Make<KelGLEdge>(s, e));
            } else {
                const KelVector centre = Doubles3();
                const KelVector axis = Floats3();
                const float radius = in_.Float();
                KelGLVertex* s = VertexRef(block);
                KelGLVertex* e = VertexRef(block);
                block.edges.push_back(
                    arena.Make<KelGLArcEdge>(s, e, centre, axis, static_cast<double>(radius)));
            }
        }
        solid.ReserveFaces(static_cast<int>(counts_.faceLoops.size()));
        std::size_t faceNumber = 0, loopNumber = 0;
        // The counts are matched to faces and loops purely by their order. Past the end of the
        // list the answer is 0, and for a loop Reserve(0) does nothing, so the arrays then grow as
        // needed.
        auto counted = [](const std::vector<int>& counts, std::size_t i) {
            return i < counts.size() ? counts[i] : 0;
        };
        while (in_.Peek() == 'P' || in_.Peek() == 'C') {
            const char tag = in_.Tag();
            KelGLFace* face = nullptr;
            if (tag == 'P') {
                face = arena.Make<KelGLFace>(Floats3(), &arena);
            } else {
                const KelVector point = Doubles3();
                const KelVector axis = Floats3();
                const float first = in_.Float();
                const float second = in_.Float();
                face = arena.Make<KelGLConeFace>(point, axis, first, second, &arena);
            }
            // The face joins the solid before its loops are read, and each loop joins the face
            // before its edges, so geometry cut off by the end of the data is kept up to that
            // point.
            solid.AddFace(face);
            face->ReserveLoops(counted(counts_.faceLoops, faceNumber++));
            while (in_.Peek() == 'L') {
                in_.Tag();
                auto* loop = arena.Make<KelGLLoop>(&arena);
                face->AddLoop(loop);
                loop->Reserve(counted(counts_.loopEntries, loopNumber++));
                // This is the counterpart of KelGLLoop::Write: signed edge numbers up to a zero.
                // An entry of -3 adds the edge at index 2 with sense false. The range check comes
                // first because a damaged number would index outside the array.
                for (;;) {
                    const std::size_t at = in_.Offset();
                    const int entry = in_.Int16();
                    if (entry == 0)
                        break;
                    const std::size_t k = static_cast<std::size_t>(std::abs(entry));
                    if (k > block.edges.size())
                        throw MrvFormatError("edge number " + std::to_string(entry) +
                                                 " outside the body's " +
                                                 std::to_string(block.edges.size()) + " edges",
                                             at);
                    loop->AddEdge(block.edges[k - 1], entry > 0);
                }
            }
        }
        block.Clear();
    }

    // The vertex a vertex number of the block refers to.
    KelGLVertex* VertexRef(const GeometryBlock& block) {
        const std::size_t at = in_.Offset();
        const int n = in_.Int16();
        // Zero is refused as well as numbers past the last vertex, since numbering starts at 1.
        // Vertices must be complete before the edges, as only those already in the block can be
        // found.
        if (n < 1 || static_cast<std::size_t>(n) > block.vertices.size())
            throw MrvFormatError("vertex number " + std::to_string(n) + " outside the body's " +
                                     std::to_string(block.vertices.size()) + " vertices",
                                 at);
        return block.vertices[static_cast<std::size_t>(n - 1)];
    }

    void Grid() {
        const bool visible = in_.Byte() == 1;
        const float r = in_.Float();
        const float g = in_.Float();
        const float b = in_.Float();
        // The new values are read first, so data ending inside the record leaves the earlier grid
        // in place. The pointer is cleared between delete and new so that, should the allocation
        // fail, the document does not hold a deleted grid. A second grid record replaces the first
        // together with its lines.
        delete doc_.grid;
        doc_.grid = nullptr;
        doc_.grid = new KelGLGrid(r, g, b, visible);
    }

    void GridLine() {
        std::string label = in_.String();
        const KelVector start = Floats3();
        const KelVector end = Floats3();
        // A line that comes before any grid is dropped, but only after its fields have been read,
        // to stay in step with the file.
        if (doc_.grid)
            doc_.grid->AddLine(label, start, end);
    }

    void Clashes() {
        // The count only limits the loop and reserves nothing, so a far too large number ends when
        // the data does. Zero or a negative number gives no clashes.
        const std::int32_t count = in_.Int32();
        for (std::int32_t i = 0; i < count; ++i) {
            std::string label = in_.String();
            const KelVector position = Floats3();
            doc_.clashes.push_back(new KelGLClash(std::move(label), position));
        }
    }

    void Curve() {
        auto* curve = new KelGLCurve(in_.String());
        doc_.curves.push_back(curve);
        // The list of member numbers ends with -1. Numbers that match no member read so far are
        // passed over without an error, so a curve can end up with fewer segments than the file
        // lists.
        for (std::int32_t n = in_.Int32(); n != -1; n = in_.Int32())
            if (KelGLMember* m = MemberAt(n))
                curve->AddSegment(m);
    }

    void Assembly() {
        auto* assembly = new KelGLAssembly(in_.String());
        doc_.assemblies.push_back(assembly);
        // Ends at -1 and passes over unknown numbers, as in Curve. A member listed twice is added
        // twice here; DeriveFittings allows for that.
        for (std::int32_t n = in_.Int32(); n != -1; n = in_.Int32())
            if (KelGLMember* m = MemberAt(n))
                assembly->AddMember(m);
    }

    void View() {
        // Held by a unique_ptr until the record is complete, so data ending halfway frees it and
        // no half-read view reaches the document.
        auto view = std::make_unique<KelViewParams>();
        // From version 4 on, colours are packed integers; before that they are three floats each,
        // and some fields are missing. Both branches must set the same fields and consume exactly
        // their own layout, because the shared part below starts right behind it.
        if (version_ >= 4) {
            view->backgroundColour = static_cast<std::uint32_t>(in_.Int32());
            view->graded = in_.Flag();
            view->gradedTopColour = static_cast<std::uint32_t>(in_.Int32());
            view->gradedBottomColour = static_cast<std::uint32_t>(in_.Int32());
            view->axisShown = in_.Flag();
            view->axisColour = static_cast<std::uint32_t>(in_.Int32());
            view->edgeColour = static_cast<std::uint32_t>(in_.Int32());
            view->clashColour = static_cast<std::uint32_t>(in_.Int32());
            view->groundShown = in_.Flag();
            view->groundColour = static_cast<std::uint32_t>(in_.Int32());
        } else {
            view->backgroundColour = Colour();
            view->axisShown = in_.Flag();
            view->axisColour = Colour();
            view->edgeColour = Colour();
            // Version 1 has no clash colour and gets red, since the lowest byte is red. In the
            // same packing the two fixed gradient colours below are red 20, green 30, blue 180.
            view->clashColour = version_ >= 2 ? Colour() : 0x0000FF;
            view->graded = false;
            view->gradedTopColour = 0xB41E14;
            view->gradedBottomColour = 0xB41E14;
            view->groundShown = false;
            view->groundColour = 0x00C800;
        }
        view->left = in_.Int16();
        view->right = in_.Int16();
        view->top = in_.Int16();
        view->bottom = in_.Int16();
        view->target = Floats3();
        view->eye = Floats3();
        view->up = Floats3();
        view->halfExtent = in_.Float();
        view->distance = in_.Float();
        view->nearPlane = in_.Float();
        view->farPlane = in_.Float();
        doc_.viewRecords.push_back(view.release());
    }

    // The floats are read one by one and then passed on; three reads written as arguments could
    // run in any order and mix up the colours.
    std::uint32_t Colour() {
        const float r = in_.Float();
        const float g = in_.Float();
        const float b = in_.Float();
        return ColourFromFloats(r, g, b);
    }

    // Cleats and plates shopped to a member, and every weld, travel with the member's
    // assemblies.
    void DeriveFittings() {
        if (doc_.assemblies.empty())
            return;
        // The assemblies holding each member, in assembly order and each once.
        std::unordered_map<const KelGLBody*, std::vector<KelGLAssembly*>> holders;
        for (KelGLAssembly* a : doc_.assemblies)
            for (const KelGLMember* m : a->Members()) {
                auto& list = holders[m];
                // Assemblies are handled one after another, so looking at the last entry is enough
                // to catch a member listed twice in the same one. A member in the first and third
                // assemblies gets a list of those two.
                if (list.empty() || list.back() != a)
                    list.push_back(a);
            }
        // Going through the bodies in file order gives each assembly its fittings in that order.
        // Cleats and plates count only with shop set, welds whenever they have a member, and bolt
        // groups are left out. A fitting whose member is in several assemblies is added to each of
        // them.
        for (KelGLBody* b : doc_.bodies) {
            KelGLMember* member = nullptr;
            if (b->IsCleat()) {
                auto* c = static_cast<KelGLCleat*>(b);
                if (c->shop)
                    member = c->member;
            } else if (b->IsPlate()) {
                auto* p = static_cast<KelGLPlate*>(b);
                if (p->shop)
                    member = p->member;
            } else if (b->IsWeld()) {
                member = static_cast<KelGLWeld*>(b)->member;
            }
            if (!member)
                continue;
            const auto it = holders.find(member);
            if (it != holders.end())
                for (KelGLAssembly* a : it->second)
                    a->AddFitting(b);
        }
    }

    MrvByteReader in_;
    KelModelDoc& doc_;
    int version_ = 1;
    // Members by number: the usual small numbers by position, any others hashed.
    static constexpr std::int64_t kDenseMembers = std::int64_t{1} << 20;
    std::vector<KelGLMember*> denseMembers_;
    std::unordered_map<std::int64_t, KelGLMember*> members_;
    // Shared marks by kind: members, plates, cleats. The keys are the marks' own texts.
    std::unordered_map<std::string_view, KelGLMark*> marks_[3];
    std::vector<KelGLBolt*> bolts_;
    // Reused for every body, so that their arrays keep their room.
    GeometryBlock block_;
    GeometryCounts counts_;
};

} // namespace

// Parses into a separate document and swaps it in only on success, so after any of the failures
// caught here the current model is unchanged. Returns 1 on success and 0 after a message.
int KelModelDoc::ReadModelData(std::string_view data, const std::string& name) {
    KelModelDoc fresh;
    // The swap would otherwise replace this document's path with an empty one, as the data itself
    // holds no path.
    fresh.path = path;
    try {
        MrvParser(data, fresh).Parse();
    } catch (const MrvParser::LaterVersion&) {
        ModelMessages().Message(kLaterVersionMessage);
        return 0;
    } catch (const MrvFormatError& e) {
        ModelMessages().Message("The model file \"" + name + "\" cannot be read: " + e.what() +
                                " at byte " + std::to_string(e.Offset()) + ".");
        return 0;
    } catch (const std::bad_alloc&) {
        ModelMessages().Message("The model file \"" + name +
                                "\" cannot be read: not enough memory.");
        return 0;
    }
    // After the swap, fresh holds the former contents, which go with it when the function returns.
    SwapContents(fresh);
    return 1;
}

int KelModelDoc::ReadModelFile(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path native = KelPath(file);
    // Only a regular file is accepted, because on some systems a folder can be opened as a stream
    // and fails only when read. The error code version reports trouble as false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(native, ec)) {
        ModelMessages().Message("Cannot open the file \"" + file + "\".");
        return 0;
    }
    std::ifstream in(native, std::ios::binary);
    // The bytes are read straight into a buffer that is not filled with zeros first.
    std::unique_ptr<char[]> data;
    std::size_t length = 0;
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size > 0) {
            data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size));
            in.read(data.get(), size);
            // The number of bytes really read is used, not the size asked for, so a file that
            // became shorter in between leaves no unset bytes in the view.
            length = static_cast<std::size_t>(in.gcount());
        }
    }
    // A short read sets both the fail and the end-of-file state and is let through with what was
    // read. Failing to open or to find the size sets no end-of-file state and is reported. An
    // empty file gets past this too, with a null pointer and length 0, and ReadModelData then
    // rejects it as too short.
    if (!in && !in.eof()) {
        ModelMessages().Message("Cannot open the file \"" + file + "\".");
        return 0;
    }
    return ReadModelData(std::string_view(data.get(), length), file);
}
