#include "modeljson.h"

#include <algorithm>

#include "kelattriblist.h"
#include "kelglassembly.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelglsolid.h"
#include "kelstrings.h"
#include "kelviewparams.h"
#include "modeldoc.h"

using json = nlohmann::ordered_json;

namespace {

json Text(const std::string& ansi) {
    return KelAnsiToUtf8(ansi);
}

json Vector(const KelVector& v) {
    return json::array({v.x, v.y, v.z});
}

json View(const KelViewParams& v) {
    // Each inner pair starts with a string, which makes the library build an object here; the
    // points and the frame are arrays of bare numbers, in the order written.
    return {
        {"background_colour", v.backgroundColour},
        {"graded", v.graded},
        {"graded_top_colour", v.gradedTopColour},
        {"graded_bottom_colour", v.gradedBottomColour},
        {"axis_shown", v.axisShown},
        {"axis_colour", v.axisColour},
        {"edge_colour", v.edgeColour},
        {"clash_colour", v.clashColour},
        {"ground_shown", v.groundShown},
        {"ground_colour", v.groundColour},
        {"frame", json::array({v.left, v.top, v.right, v.bottom})},
        {"target", Vector(v.target)},
        {"eye", Vector(v.eye)},
        {"up", Vector(v.up)},
        {"half_extent", v.halfExtent},
        {"distance", v.distance},
        {"near", v.nearPlane},
        {"far", v.farPlane},
    };
}

json MemberRef(const KelGLMember* m) {
    // A fitting without a member gives null, so a reader can tell it from any member number.
    return m ? json(m->Number()) : json(nullptr);
}

// The fields every body has, in a fixed order, then those of its kind.
json Body(const KelModelDoc& doc, const KelGLBody& b) {
    // These defaults stand for kinds that lack the field: a bolt group or weld is written with
    // shop false, and a member with a null member reference.
    const KelGLMember* member = nullptr;
    bool shop = false;
    int joint = 0;
    // Holds the fields of one kind until the common ones are written, so that they come last.
    json extra = json::object();
    std::string kind;
    if (b.IsMember()) {
        kind = "member";
        const auto& m = static_cast<const KelGLMember&>(b);
        json attrs = json::array();
        for (int i = 0; i < m.GetAttributeCount(); ++i) {
            std::string name, value;
            m.GetAttribute(i, name, value);
            // A pair in an array, not a key in an object, keeps the attributes in order and keeps
            // repeated names.
            attrs.push_back(json::array({Text(name), Text(value)}));
        }
        extra["attributes"] = attrs;
    } else if (b.IsCleat()) {
        const auto& c = static_cast<const KelGLCleat&>(b);
        kind = "cleat";
        joint = c.joint;
        shop = c.shop;
        member = c.member;
    } else if (b.IsPlate()) {
        const auto& p = static_cast<const KelGLPlate&>(b);
        kind = "plate";
        joint = p.joint;
        shop = p.shop;
        member = p.member;
        extra["length"] = p.length;
    } else if (b.IsBoltGroup()) {
        const auto& g = static_cast<const KelGLBoltGroup&>(b);
        kind = "bolt_group";
        joint = g.joint;
        member = g.member;
        extra["bolts"] = json::array({g.numberX, g.numberY});
        extra["pitch"] = json::array({g.pitchX, g.pitchY});
        // The solid may be absent or not a bolt, so both are checked before the cast; without a
        // bolt the `bolt` key is left out, not set to null.
        if (const KelGLSolid* s = b.Solid(); s && s->IsBolt()) {
            const auto& bolt = static_cast<const KelGLBolt&>(*s);
            extra["bolt"] = {{"diameter", bolt.diameter}, {"grip", bolt.grip},
                             {"length", bolt.length},     {"grade", Text(bolt.grade)},
                             {"type", Text(bolt.type)},   {"hold_down", Text(bolt.holdDown)}};
        }
    } else if (b.IsWeld()) {
        const auto& w = static_cast<const KelGLWeld&>(b);
        kind = "weld";
        joint = w.joint;
        member = w.member;
        extra["specification"] = Text(w.specification);
        extra["size"] = w.size;
    }

    json j;
    j["kind"] = kind;
    // A member is identified by its number and the other kinds by their joint, so just one of the
    // two keys appears.
    if (b.IsMember())
        j["number"] = static_cast<const KelGLMember&>(b).Number();
    else
        j["joint"] = joint;
    j["mark"] = Text(KelMarkText(b));
    j["stocksize"] = Text(KelStocksizeText(b));
    j["grade"] = Text(KelGradeText(b));
    j["mode"] = b.GetDisplayMode();
    float r, g, bl;
    b.GetColour(r, g, bl);
    j["colour"] = json::array({r, g, bl});
    j["shop"] = shop;
    j["member"] = MemberRef(member);
    const KelGLSolid* s = b.Solid();
    // A solid is named by its zero-based place in doc.solids: the third one gives 2. A body
    // without a solid, or with one not in the list, gets null. The search is linear and runs for
    // each body, so its cost grows with bodies times solids.
    const auto it = std::find(doc.solids.begin(), doc.solids.end(), s);
    j["solid"] = it == doc.solids.end() ? json(nullptr) : json(it - doc.solids.begin());
    if (s) {
        // The index is built once and serves both counts below. Without a solid, the faces, edges,
        // vertices and box keys are all left out.
        const KelGeometryIndex index = s->BuildIndex();
        j["faces"] = s->FaceCount();
        j["edges"] = index.Edges().size();
        j["vertices"] = index.Vertices().size();
        KelVector lo, hi;
        s->GetBox(lo, hi);
        j["box"] = json::array({Vector(lo), Vector(hi)});
    }
    // Assignment replaces an existing key, so a field put in `extra` must not share a name with a
    // common one.
    for (auto& [key, value] : extra.items())
        j[key] = value;
    return j;
}

} // namespace

json ModelInfo(KelModelDoc& doc, bool withBodies) {
    json j;
    j["ok"] = true;
    j["error"] = nullptr;
    j["version"] = doc.version;
    j["imperial"] = doc.imperial;
    j["inch_fraction"] = doc.inchFraction;
    j["drawing_folder"] = Text(doc.drawingFolder);
    j["shaft_prefix"] = Text(doc.shaftPrefix);
    j["ground_elevation"] = doc.groundElevation;
    j["first_fitting_index"] = doc.firstFittingIndex;
    // The model's extents (as GetModelExtents takes them) and the counts in one walk over the
    // bodies: a large model's bodies do not stay in the caches, and a second walk fetched each
    // from memory again.
    KelVector lo, hi;
    bool any = false;
    int member = 0, cleat = 0, plate = 0, boltGroup = 0, weld = 0;
    for (KelGLBody* b : doc.bodies) {
        KelTakeExtents(*b, any, lo, hi);
        member += b->IsMember();
        cleat += b->IsCleat();
        plate += b->IsPlate();
        boltGroup += b->IsBoltGroup();
        weld += b->IsWeld();
    }
    if (any)
        j["extents"] = json::array({Vector(lo), Vector(hi)});
    else
        j["extents"] = nullptr;

    j["counts"] = {
        {"member", member},
        {"cleat", cleat},
        {"plate", plate},
        {"bolt_group", boltGroup},
        {"weld", weld},
        {"curve", doc.curves.size()},
        {"assembly", doc.assemblies.size()},
        {"solid", doc.solids.size()},
        {"clash", doc.clashes.size()},
        {"grid_line", doc.grid ? doc.grid->LineCount() : 0},
        {"view", doc.viewRecords.size()},
    };
    json attributes = json::array();
    for (const KelAttribList* a : doc.attribLists) {
        json values = json::array();
        for (const std::string& v : a->Values())
            values.push_back(Text(v));
        attributes.push_back({{"name", Text(a->Name())}, {"values", values}});
    }
    j["attributes"] = attributes;
    json assemblies = json::array();
    for (const KelGLAssembly* a : doc.assemblies) {
        json members = json::array();
        for (const KelGLMember* m : a->Members())
            members.push_back(m->Number());
        assemblies.push_back(
            {{"name", Text(a->Name())}, {"members", members}, {"fittings", a->Fittings().size()}});
    }
    j["assemblies"] = assemblies;
    json views = json::array();
    for (const KelViewParams* v : doc.viewRecords)
        views.push_back(View(*v));
    j["views"] = views;
    if (withBodies) {
        json bodies = json::array();
        for (const KelGLBody* b : doc.bodies)
            bodies.push_back(Body(doc, *b));
        j["bodies"] = bodies;
    }
    return j;
}
