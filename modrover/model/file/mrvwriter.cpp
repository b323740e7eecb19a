// The bytes of an MRV file written for a model.

#include <unordered_set>

#include "kelglassembly.h"
#include "kelglclash.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelglsolid.h"
#include "kelmodelcontents.h"
#include "kelviewparams.h"
#include "mrvbytes.h"
#include "mrvfile.h"

namespace {

// Components go out in x, y, z order, with no tag of their own, so the tag or field before them
// has to tell a reader what they are.
void WriteFloats(MrvByteWriter& out, const KelVector& v) {
    out.Float(v.x);
    out.Float(v.y);
    out.Float(v.z);
}

// 0 stands for no member, so callers can pass the pointer without testing it first.
std::int32_t MemberNumber(const KelGLMember* m) {
    return m ? m->Number() : 0;
}

// The member reference of a cleat or plate: negated when shopped to the member.
std::int32_t FittingReference(const KelGLMember* m, bool shop) {
    // The sign carries the shop choice: member 12 goes out as -12 when shop is set and as 12
    // otherwise. With no member the result is 0 either way, so the choice is not recorded.
    const std::int32_t n = MemberNumber(m);
    return shop ? -n : n;
}

// Null covers both a body without a solid and a solid of another kind, so WriteHead needs a single
// test. The IsMark check is also what makes the downcast valid.
const KelGLMark* MarkOf(const KelGLBody& b) {
    const KelGLSolid* s = b.Solid();
    return s && s->IsMark() ? static_cast<const KelGLMark*>(s) : nullptr;
}

// The body's head; false when the body cannot be written (its solid is of the wrong kind).
bool WriteHead(MrvByteWriter& out, const KelGLBody& b, int version) {
    // Each branch checks the solid before it writes its first tag. A false result therefore means
    // that no bytes went out, and the caller can go on with the next body; keep the checks ahead
    // of the tags.
    if (b.IsMember()) {
        const KelGLMark* mark = MarkOf(b);
        if (!mark)
            return false;
        const auto& m = static_cast<const KelGLMember&>(b);
        out.Tag('B');
        out.Tag('M');
        out.Int32(m.Number());
        out.String(mark->stocksize);
        out.String(mark->mark);
        // Grades exist in the layout from version 2 on. The same condition guards them for cleats
        // and plates, so the three branches must change together.
        if (version >= 2)
            out.String(mark->grade);
        // No attribute count is written. Each pair has its own 'A' tag, and the 'O' that WriteBody
        // writes next ends the run.
        const int n = m.GetAttributeCount();
        for (int i = 0; i < n; ++i) {
            std::string name, value;
            m.GetAttribute(i, name, value);
            out.Tag('A');
            out.String(name);
            out.String(value);
        }
        return true;
    }
    if (b.IsCleat()) {
        const KelGLMark* mark = MarkOf(b);
        if (!mark)
            return false;
        const auto& c = static_cast<const KelGLCleat&>(b);
        out.Tag('B');
        out.Tag('C');
        out.Int32(c.joint);
        out.Int32(FittingReference(c.member, c.shop));
        out.String(mark->stocksize);
        out.String(mark->mark);
        if (version >= 2)
            out.String(mark->grade);
        return true;
    }
    if (b.IsPlate()) {
        const KelGLMark* mark = MarkOf(b);
        if (!mark)
            return false;
        const auto& p = static_cast<const KelGLPlate&>(b);
        out.Tag('B');
        out.Tag('P');
        out.Int32(p.joint);
        out.Int32(FittingReference(p.member, p.shop));
        // Plates put the mark before the stock size, the reverse of members and cleats. The
        // strings have no tags, so the order is all that tells them apart.
        out.String(mark->mark);
        out.String(mark->stocksize);
        if (version >= 2)
            out.String(mark->grade);
        out.Float(p.length);
        return true;
    }
    if (b.IsBoltGroup()) {
        const KelGLSolid* s = b.Solid();
        // A bolt group needs a bolt as its solid, not a mark. Diameter, grip, length and the
        // strings come from that solid, while the counts and pitches come from the body.
        if (!s || !s->IsBolt())
            return false;
        const auto& bolt = static_cast<const KelGLBolt&>(*s);
        const auto& g = static_cast<const KelGLBoltGroup&>(b);
        out.Tag('B');
        out.Tag('B');
        out.Int32(g.joint);
        out.Int32(MemberNumber(g.member));
        out.Float(bolt.diameter);
        out.Float(bolt.grip);
        out.Float(bolt.length);
        out.String(bolt.grade);
        out.String(bolt.type);
        out.String(bolt.holdDown);
        out.Int16(g.numberX);
        out.Int16(g.numberY);
        out.Float(g.pitchX);
        out.Float(g.pitchY);
        return true;
    }
    if (b.IsWeld()) {
        // Nothing is read from the solid here, so its kind does not matter, but WriteBody
        // dereferences it for the geometry and so it must exist.
        if (!b.Solid())
            return false;
        const auto& w = static_cast<const KelGLWeld&>(b);
        out.Tag('B');
        out.Tag('W');
        out.Int32(w.joint);
        out.Int32(MemberNumber(w.member));
        out.String(w.specification);
        out.Float(w.size);
        return true;
    }
    return false;
}

// Writes the body, with its solid's geometry unless that went out already; false when the body
// cannot be written.
bool WriteBody(MrvByteWriter& out, const KelGLBody& b,
               std::unordered_set<const KelGLSolid*>& written, int version) {
    // Success also guarantees a solid that is not null, which the geometry step at the end of this
    // function relies on.
    if (!WriteHead(out, b, version))
        return false;
    out.Tag('O');
    WriteFloats(out, b.Origin());
    out.Tag('X');
    WriteFloats(out, b.AxisX());
    out.Tag('Y');
    WriteFloats(out, b.AxisY());
    out.Tag('D');
    out.Byte(static_cast<std::uint8_t>(b.GetDisplayMode()));
    float r, g, bl;
    b.GetColour(r, g, bl);
    out.Float(r);
    out.Float(g);
    out.Float(bl);
    // insert reports true only the first time a solid is seen. If two bodies share one, the first
    // record carries the geometry and the second ends after its colour. Solids are compared by
    // address, so equal but separate ones are each written.
    if (written.insert(b.Solid()).second)
        b.Solid()->WriteGeometry(out);
    return true;
}

// The lowest byte goes out first and the top byte is ignored. For example 0x00804020 gives 32/255,
// 64/255 and 128/255, about 0.125, 0.251 and 0.502.
void WriteColourFloats(MrvByteWriter& out, std::uint32_t c) {
    out.Float((c & 0xff) / 255.0);
    out.Float(((c >> 8) & 0xff) / 255.0);
    out.Float(((c >> 16) & 0xff) / 255.0);
}

void WriteView(MrvByteWriter& out, const KelViewParams& v, int version) {
    out.Tag('v');
    // Before version 4 colours are float triples, and the graded background and the ground are
    // left out; version 1 also lacks the clash colour. From version 4 each colour is one packed
    // 32-bit value.
    if (version < 4) {
        WriteColourFloats(out, v.backgroundColour);
        out.Flag(v.axisShown);
        WriteColourFloats(out, v.axisColour);
        WriteColourFloats(out, v.edgeColour);
        if (version >= 2)
            WriteColourFloats(out, v.clashColour);
    } else {
        out.Int32(static_cast<std::int32_t>(v.backgroundColour));
        out.Flag(v.graded);
        out.Int32(static_cast<std::int32_t>(v.gradedTopColour));
        out.Int32(static_cast<std::int32_t>(v.gradedBottomColour));
        out.Flag(v.axisShown);
        out.Int32(static_cast<std::int32_t>(v.axisColour));
        out.Int32(static_cast<std::int32_t>(v.edgeColour));
        out.Int32(static_cast<std::int32_t>(v.clashColour));
        out.Flag(v.groundShown);
        out.Int32(static_cast<std::int32_t>(v.groundColour));
    }
    // These four are stored in 16 bits in every version, so they must lie within -32768 to 32767
    // to survive the cast.
    out.Int16(static_cast<std::int16_t>(v.left));
    out.Int16(static_cast<std::int16_t>(v.right));
    out.Int16(static_cast<std::int16_t>(v.top));
    out.Int16(static_cast<std::int16_t>(v.bottom));
    WriteFloats(out, v.target);
    WriteFloats(out, v.eye);
    WriteFloats(out, v.up);
    out.Float(v.halfExtent);
    out.Float(v.distance);
    out.Float(v.nearPlane);
    out.Float(v.farPlane);
}

// The list has no count and ends at -1: members 3 and 7 give 3, 7, -1, and an empty list gives
// just -1. No listed member may be numbered -1 or be null.
void WriteMemberList(MrvByteWriter& out, const std::vector<KelGLMember*>& members) {
    for (const KelGLMember* m : members)
        out.Int32(m->Number());
    out.Int32(-1);
}

} // namespace

// The version comes first because the layout of later records depends on it. The header fields are
// untagged and fixed in order; after them each record starts with a tag.
std::string MrvModelBytes(const KelModelContents& model, int version) {
    MrvByteWriter out;
    out.Int32(version);
    out.Int16(model.imperial ? 1 : 0);
    out.Double(model.inchFraction);

    // Each solid's geometry goes with the first body that uses it.
    std::unordered_set<const KelGLSolid*> written;
    // There is room for one entry per model solid, so the set need not rehash while the bodies are
    // written.
    written.reserve(model.solids.size());
    // The result is not needed here: a refused body has left no bytes, so the next record simply
    // follows.
    for (const KelGLBody* b : model.bodies)
        WriteBody(out, *b, written, version);
    // A model without a grid gets no 'G' record. Grid lines carry no count, only a 'g' tag each,
    // and labels, starts and ends are parallel arrays that must cover LineCount entries.
    if (model.grid) {
        out.Tag('G');
        out.Byte(model.grid->visible ? 1 : 0);
        out.Float(model.grid->colour[0]);
        out.Float(model.grid->colour[1]);
        out.Float(model.grid->colour[2]);
        for (std::size_t i = 0; i < model.grid->LineCount(); ++i) {
            out.Tag('g');
            out.String(model.grid->labels[i]);
            WriteFloats(out, model.grid->starts[i]);
            WriteFloats(out, model.grid->ends[i]);
        }
    }
    for (const KelViewParams* v : model.viewRecords)
        WriteView(out, *v, version);
    // This record is written even when the folder is empty. It is what keeps the clash list apart
    // from the last body when there is no grid and no view.
    out.Tag('d');
    out.String(model.drawingFolder);
    if (version >= 3)
        out.String(model.shaftPrefix);
    // The clash list never directly follows a body record, where its letter would be taken for
    // a cone face.
    if (!model.clashes.empty()) {
        // Unlike the grid lines, clashes are preceded by a count and have no tags of their own. An
        // empty list leaves out the whole record.
        out.Tag('C');
        out.Int32(static_cast<std::int32_t>(model.clashes.size()));
        for (const KelGLClash* c : model.clashes) {
            out.String(c->label);
            WriteFloats(out, c->position);
        }
    }
    out.Tag('P');
    out.Double(model.groundElevation);
    // Curves and assemblies refer to members by number, the same number written in each member's
    // head, so they hold no geometry themselves.
    for (const KelGLCurve* c : model.curves) {
        out.Tag('c');
        out.String(c->Name());
        WriteMemberList(out, c->Segments());
    }
    for (const KelGLAssembly* a : model.assemblies) {
        out.Tag('a');
        out.String(a->Name());
        WriteMemberList(out, a->Members());
    }
    out.Tag('F');
    return std::move(out.Bytes());
}
