// Reading of MRV model files into the document.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "kelglarcedge.h"
#include "kelglassembly.h"
#include "kelglclash.h"
#include "kelglconeface.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelmodelcontents.h"
#include "kelviewparams.h"
#include "mrvbytes.h"
#include "mrvfile.h"
#include "mrvgeometry.h"

namespace {

std::uint16_t LittleInt16(std::string_view data, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The "A" attribute records that follow, up to 4096 (room reserved beyond that would be a guess).
int CountAttributes(std::string_view data) {
    int n = 0;
    std::size_t at = 0;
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

// Shared marks of one kind by their texts: open addressing over a table of a power of two slots,
// with each text's FNV-1a hash kept beside its mark. Marks are short and most bodies find theirs,
// so the general hashed map's hashing, division and calls cost more than the look-up itself.
class MarkTable {
public:
    static std::uint64_t Hash(std::string_view text) {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }

    KelGLMark* Find(std::string_view mark, std::uint64_t hash) const {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.mark == nullptr)
                return nullptr;
            if (s.hash == hash && s.mark->mark == mark)
                return s.mark;
        }
    }

    // The mark's text is not in the table yet.
    void Insert(KelGLMark* mark, std::uint64_t hash) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        Place(mark, hash);
        ++count_;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        KelGLMark* mark = nullptr;
    };

    void Place(KelGLMark* mark, std::uint64_t hash) {
        std::size_t i = hash & mask_;
        while (slots_[i].mark != nullptr)
            i = (i + 1) & mask_;
        slots_[i] = {hash, mark};
    }
    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.mark != nullptr)
                Place(s.mark, s.hash);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

std::uint32_t ColourFromFloats(float r, float g, float b) {
    auto byte = [](float c) -> std::uint32_t {
        const double v = static_cast<double>(c) * 255.0;
        if (!(v > 0.0))
            return 0;
        if (v >= 255.0)
            return 255;
        return static_cast<std::uint32_t>(v);
    };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

class MrvParser {
public:
    // `owner` keeps `data` for the welds' solids made after loading.
    MrvParser(std::string_view data, std::shared_ptr<const char[]> owner, KelModelContents& doc)
        : data_(data), in_(data), doc_(doc) {
        if (owner != nullptr)
            source_ = std::make_shared<const MrvRecordSource>(std::move(owner));
    }

    void Parse() {
        if (in_.Remaining() < 14)
            throw MrvFormatError("the file is too short to be a model file", 0);
        const std::int32_t v = in_.Int32();
        version_ = v <= 1 ? 1 : v;
        if (version_ > KelModelContents::kVersion)
            throw MrvLaterVersion();
        doc_.version = version_;
        doc_.imperial = in_.Int16() != 0;
        doc_.inchFraction = in_.Double();
        try {
            Records();
        } catch (const MrvEndOfData&) {
            // The data ended before "F": everything read so far stays.
        }
        DeriveFittings();
    }

private:
    void Records() {
        while (!in_.AtEnd()) {
            const std::size_t at = in_.Offset();
            const char tag = in_.Tag();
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
        if (b > 32 && b < 127)
            s << '"' << tag << '"';
        else
            s << "byte " << static_cast<int>(b);
        return s.str();
    }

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
        if (number >= kDenseMembers) {
            members_[number] = m;
            return;
        }
        const auto at = static_cast<std::size_t>(number);
        if (at >= denseMembers_.size())
            denseMembers_.resize(std::max(at + 1, denseMembers_.size() * 2), nullptr);
        denseMembers_[at] = m;
    }

    // The member reference of a bolt group or weld: plain member number or 0.
    KelGLMember* PlainReference(std::size_t at) {
        const std::int32_t ref = in_.Int32();
        if (ref < 0)
            throw MrvFormatError("negative member reference", at);
        return MemberAt(ref);
    }

    KelGLSolid* MarkSolid(int kind, std::string_view mark, std::string_view stocksize,
                          std::string_view grade) {
        const bool unshared = mark == kDummyMark || mark == "-";
        MarkTable& table = marks_[kind];
        const std::uint64_t hash = unshared ? 0 : MarkTable::Hash(mark);
        if (!unshared)
            if (KelGLMark* found = table.Find(mark, hash))
                return found;
        auto* solid = new KelGLMark(std::string(mark), std::string(stocksize), std::string(grade));
        doc_.solids.push_back(solid);
        if (!unshared)
            table.Insert(solid, hash);
        return solid;
    }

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
            c->member = MemberAt(std::llabs(static_cast<long long>(ref)));
            c->shop = ref < 0;
            if (c->shop)
                Fitting(c, c->member);
            c->SetSolid(MarkSolid(2, mark, stocksize, grade));
            body = c;
            break;
        }
        case 'P': {
            const std::int32_t joint = in_.Int32();
            const std::int32_t ref = in_.Int32();
            const std::string_view mark = in_.StringView();
            const std::string_view stocksize = in_.StringView();
            const std::string_view grade = version_ >= 2 ? in_.StringView() : std::string_view();
            const float length = in_.Float();
            auto* p = new KelGLPlate;
            doc_.bodies.push_back(p);
            p->joint = joint;
            p->member = MemberAt(std::llabs(static_cast<long long>(ref)));
            p->shop = ref < 0;
            if (p->shop)
                Fitting(p, p->member);
            p->length = length;
            p->SetSolid(MarkSolid(1, mark, stocksize, grade));
            body = p;
            break;
        }
        case 'B': {
            const std::int32_t joint = in_.Int32();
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
            Fitting(w, member);
            w->specification = std::move(spec);
            w->size = size;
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
        // The bolts are looked up by squares of 0.01 in grip and diameter: a match lies in the
        // record's square or one at most two squares away (rounding of the quotients), and the
        // earliest of those in the list is taken.
        const bool indexed = Indexable(bolt.grip) && Indexable(bolt.diameter);
        const std::int64_t g = indexed ? Cell(bolt.grip) : 0;
        const std::int64_t d = indexed ? Cell(bolt.diameter) : 0;
        KelGLBolt* found = nullptr;
        std::size_t first = bolts_.size();
        auto consider = [&](std::size_t i) {
            KelGLBolt* b = bolts_[i];
            if (i < first && std::fabs(static_cast<double>(b->grip) - bolt.grip) < 0.01 &&
                std::fabs(static_cast<double>(b->diameter) - bolt.diameter) < 0.01 &&
                b->grade == bolt.grade && b->type == bolt.type && b->holdDown == bolt.holdDown) {
                found = b;
                first = i;
            }
        };
        if (indexed) {
            for (std::int64_t dg = -2; dg <= 2; ++dg)
                for (std::int64_t dd = -2; dd <= 2; ++dd) {
                    const auto it = boltCells_.find(CellKey(g + dg, d + dd));
                    if (it != boltCells_.end())
                        for (std::size_t i : it->second)
                            consider(i);
                }
            // Bolts whose sizes are too large for the squares are compared one by one.
            for (std::size_t i : unindexedBolts_)
                consider(i);
        } else {
            for (std::size_t i = 0; i < bolts_.size(); ++i)
                consider(i);
        }
        if (found != nullptr)
            return found;
        auto* created = new KelGLBolt;
        created->diameter = bolt.diameter;
        created->grip = bolt.grip;
        created->length = bolt.length;
        created->grade = bolt.grade;
        created->type = bolt.type;
        created->holdDown = bolt.holdDown;
        doc_.solids.push_back(created);
        if (indexed)
            boltCells_[CellKey(g, d)].push_back(bolts_.size());
        else
            unindexedBolts_.push_back(bolts_.size());
        bolts_.push_back(created);
        return created;
    }

    static bool Indexable(float v) { return std::isfinite(v) && std::fabs(v) < 1e12f; }
    static std::int64_t Cell(float v) {
        return static_cast<std::int64_t>(std::floor(static_cast<double>(v) / 0.01));
    }
    static std::uint64_t CellKey(std::int64_t g, std::int64_t d) {
        return (static_cast<std::uint64_t>(g) * 0x9E3779B97F4A7C15ull) ^
               static_cast<std::uint64_t>(d);
    }

    void SubRecords(KelGLBody& body) {
        if (in_.Peek() == 'A' && body.IsMember())
            static_cast<KelGLMember&>(body).ReserveAttributes(CountAttributes(in_.Ahead()));
        while (in_.Peek() == 'A') {
            in_.Tag();
            const std::string_view name = in_.StringView();
            const std::string_view value = in_.StringView();
            if (body.IsMember())
                static_cast<KelGLMember&>(body).AddAttribute(name, value);
        }
        while (in_.Peek() == 'O') {
            in_.Tag();
            const KelVector origin = Floats3();
            in_.Byte();
            const KelVector x = Floats3();
            in_.Byte();
            const KelVector y = Floats3();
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
        const int next = in_.Peek();
        if (next == 'V' || next == 'S' || next == 'E' || next == 'P' || next == 'C') {
            if (body.IsWeld())
                WeldGeometry(*body.Solid());
            else
                geometry_.Read(in_, *body.Solid());
        }
    }

    // A weld's records are checked and measured now (the model's extents take every box) and
    // made into its solid when it is first used: most of a model's solids are welds' own, and
    // most are never looked at closely.
    void WeldGeometry(KelGLSolid& solid) {
        const std::size_t start = in_.Offset();
        KelVector min, max;
        try {
            checker_.Measure(in_, min, max);
        } catch (const MrvEndOfData&) {
            // The file ends inside the records: what they hold up to there is made now, as for
            // any body, and reading stops there.
            MrvBuildGeometry(data_.substr(start), solid);
            throw;
        }
        MrvDeferGeometry(solid, source_, data_.substr(start, in_.Offset() - start), min, max);
    }

    void Grid() {
        const bool visible = in_.Byte() == 1;
        const float r = in_.Float();
        const float g = in_.Float();
        const float b = in_.Float();
        delete doc_.grid;
        doc_.grid = nullptr;
        doc_.grid = new KelGLGrid(r, g, b, visible);
    }

    void GridLine() {
        std::string label = in_.String();
        const KelVector start = Floats3();
        const KelVector end = Floats3();
        if (doc_.grid)
            doc_.grid->AddLine(label, start, end);
    }

    void Clashes() {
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
        for (std::int32_t n = in_.Int32(); n != -1; n = in_.Int32())
            if (KelGLMember* m = MemberAt(n))
                curve->AddSegment(m);
    }

    void Assembly() {
        auto* assembly = new KelGLAssembly(in_.String());
        doc_.assemblies.push_back(assembly);
        for (std::int32_t n = in_.Int32(); n != -1; n = in_.Int32())
            if (KelGLMember* m = MemberAt(n))
                assembly->AddMember(m);
    }

    void View() {
        auto view = std::make_unique<KelViewParams>();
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

    std::uint32_t Colour() {
        const float r = in_.Float();
        const float g = in_.Float();
        const float b = in_.Float();
        return ColourFromFloats(r, g, b);
    }

    // A body that travels with its member's assemblies, noted as read so that joining them need
    // not visit every body again.
    void Fitting(KelGLBody* body, KelGLMember* member) {
        if (member != nullptr)
            fittings_.emplace_back(body, member);
    }

    // Cleats and plates shopped to a member, and every weld, travel with the member's
    // assemblies.
    void DeriveFittings() {
        if (doc_.assemblies.empty())
            return;
        // The assemblies holding each member, in assembly order and each once: pairs sorted by
        // member (a search of a few sorted pointers beats hashing each of the many fittings).
        std::vector<std::pair<const KelGLBody*, KelGLAssembly*>> holders;
        for (KelGLAssembly* a : doc_.assemblies)
            for (const KelGLMember* m : a->Members())
                holders.emplace_back(m, a);
        const std::less<const KelGLBody*> before;
        std::stable_sort(holders.begin(), holders.end(),
                         [&](const auto& x, const auto& y) { return before(x.first, y.first); });
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
        for (const auto& [b, member] : fittings_) {
            const KelGLBody* key = member;
            auto it = std::lower_bound(
                holders.begin(), holders.end(), key,
                [&](const auto& x, const KelGLBody* m) { return before(x.first, m); });
            for (; it != holders.end() && it->first == key; ++it)
                it->second->AddFitting(b);
        }
    }

    std::string_view data_;
    // Keeps the data for the welds' solids made after loading; null when nothing keeps it.
    std::shared_ptr<const MrvRecordSource> source_;
    MrvByteReader in_;
    KelModelContents& doc_;
    int version_ = 1;
    // Members by number: the usual small numbers by position, any others hashed.
    static constexpr std::int64_t kDenseMembers = std::int64_t{1} << 20;
    std::vector<KelGLMember*> denseMembers_;
    std::unordered_map<std::int64_t, KelGLMember*> members_;
    // Shared marks by kind: members, plates, cleats.
    MarkTable marks_[3];
    std::vector<KelGLBolt*> bolts_;
    // Positions in bolts_ by their square of grip and diameter, and those too large for one.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> boltCells_;
    std::vector<std::size_t> unindexedBolts_;
    // Shopped cleats and plates and welds with their members, in body order.
    std::vector<std::pair<KelGLBody*, const KelGLMember*>> fittings_;
    // Kept for every body, so that their lists keep their room.
    MrvGeometryReader geometry_;
    MrvGeometryChecker checker_;
};

} // namespace

void MrvReadModel(std::string_view data, std::shared_ptr<const char[]> owner,
                  KelModelContents& model) {
    MrvParser(data, std::move(owner), model).Parse();
}
