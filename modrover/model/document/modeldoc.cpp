/*
 * Opens a model file into the document and answers questions about what it holds by scanning the
 * bodies, curves and assemblies in order. Opening empties the document, reads the file and then
 * indexes the members' attributes, so the index is built only from contents that were read whole.
 * The index takes members to stand at the front of the body list and stops at the first body that
 * is not one. Selection does not use the index: it asks each body's owning member for its
 * attributes afresh.
 */
#include "modeldoc.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "kelattriblist.h"
#include "kelglassembly.h"
#include "kelglclash.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelglsolid.h"
#include "kelpaths.h"
#include "kelviewparams.h"

bool KelModelDoc::Open(const std::string& file) {
    // Emptied before the read, because a refused read changes nothing and would otherwise leave
    // the previous model in place.
    DeleteContents();
    path = file;
    // Must come before the read, so that solids made during loading take their numbers from the
    // restarted counter.
    KelGLSolid::ResetListCounter();
    if (!ReadModelFile(file))
        return false;
    BuildAttributeIndex();
    return true;
}

// Can be run again at any time: the document owns the lists, so the old ones are deleted before
// new ones are made.
void KelModelDoc::BuildAttributeIndex() {
    for (KelAttribList* a : attribLists)
        delete a;
    attribLists.clear();
    std::size_t i = 0;
    // Kept across members, so that their texts are copied into room already there.
    std::string name, value;
    // The list of the attribute at each position on the member before: members mostly carry
    // the same attributes in the same order, so that the search of every list is rarely needed.
    std::vector<KelAttribList*> recent;
    for (; i < bodies.size() && bodies[i]->IsMember(); ++i) {
        const auto* m = static_cast<const KelGLMember*>(bodies[i]);
        const int n = m->GetAttributeCount();
        if (static_cast<std::size_t>(n) > recent.size())
            recent.resize(static_cast<std::size_t>(n), nullptr);
        for (int k = 0; k < n; ++k) {
            m->GetAttribute(k, name, value);
            // A reference into the slot, so that assigning it below also updates the guess for the
            // next member.
            KelAttribList*& list = recent[static_cast<std::size_t>(k)];
            // If one member carries A, B and the next B, A, slot 0 still points to A's list; the
            // names differ and B's list is searched for instead. The pointers stay good as
            // attribLists grows, since each list is its own heap object.
            if (list == nullptr || list->Name() != name) {
                auto it = std::find_if(attribLists.begin(), attribLists.end(),
                                       [&](const KelAttribList* a) { return a->Name() == name; });
                if (it == attribLists.end()) {
                    list = new KelAttribList(name);
                    attribLists.push_back(list);
                } else {
                    list = *it;
                }
            }
            list->AddValue(value);
        }
    }
    // Equals the number of bodies when all are members, and 0 when there are none or the first is
    // not a member.
    firstFittingIndex = static_cast<int>(i);
}

// With drawing folder "D", kind "K" and name "N" the text to resolve is "D\K\N.kdw".
std::string KelModelDoc::DrawingPath(const std::string& kind, const std::string& name) const {
    const std::string folder = KelPathText(KelPath(path).parent_path());
    return KelResolvePath(drawingFolder + "\\" + kind + "\\" + name + ".kdw", folder);
}

bool KelModelDoc::GetModelExtents(KelVector& min, KelVector& max) const {
    bool any = false;
    for (KelGLBody* b : bodies)
        KelTakeExtents(*b, any, min, max);
    return any;
}

// Can be const although the bodies change, because the document holds only pointers to them.
void KelModelDoc::ClearHighlights() const {
    for (KelGLBody* b : bodies)
        b->SetHighlight(false);
}

KelGLCurve* KelModelDoc::CurveOfMember(const KelGLBody* body) const {
    for (KelGLCurve* c : curves)
        if (c->Contains(body))
            return c;
    return nullptr;
}

KelGLAssembly* KelModelDoc::AssemblyOfBody(const KelGLBody* body) const {
    if (body && body->IsCurve()) {
        const auto& segments = static_cast<const KelGLCurve*>(body)->Segments();
        if (segments.empty())
            return nullptr;
        // Assemblies are asked about single segments, so the first one answers for the whole
        // curve; a curve without segments has no answer.
        body = segments.front();
    }
    if (!body || body->IsBoltGroup())
        return nullptr;
    for (KelGLAssembly* a : assemblies) {
        // Whatever is not a member is looked up among the fittings, welds included.
        if (body->IsMember() ? a->ContainsMember(body) : a->ContainsFitting(body))
            return a;
    }
    return nullptr;
}

namespace {

// The member whose attributes speak for a body: a member for itself, a fitting, bolt group or weld
// through its member pointer. Null for other kinds, and callers must expect it.
const KelGLMember* AttributeOwner(const KelGLBody* b) {
    if (b->IsMember())
        return static_cast<const KelGLMember*>(b);
    if (b->IsCleat())
        return static_cast<const KelGLCleat*>(b)->member;
    if (b->IsPlate())
        return static_cast<const KelGLPlate*>(b)->member;
    if (b->IsBoltGroup())
        return static_cast<const KelGLBoltGroup*>(b)->member;
    if (b->IsWeld())
        return static_cast<const KelGLWeld*>(b)->member;
    return nullptr;
}

// A cleat or plate with the dummy mark leaves categories 1 and 2 and appears in 5 instead, while 6
// takes it either way. An unknown category takes nothing.
bool Considered(int category, const KelGLBody* b) {
    const bool fitting = b->IsCleat() || b->IsPlate();
    const bool dummy = fitting && KelMarkText(*b) == kDummyMark;
    switch (category) {
    case 0:
        return b->IsMember();
    case 1:
        return b->IsCleat() && !dummy;
    case 2:
        return b->IsPlate() && !dummy;
    case 3:
        return b->IsBoltGroup();
    case 4:
        return b->IsWeld();
    case 5:
        return dummy;
    case 6:
        return b->IsMember() || fitting || b->IsBoltGroup() || b->IsWeld();
    default:
        return false;
    }
}

} // namespace

// Matches are appended in document order; what out already holds is kept.
void KelModelDoc::SelectByAttribute(int category, const std::string& name,
                                    const std::vector<std::string>& values,
                                    std::vector<KelGLBody*>& out) const {
    for (KelGLBody* b : bodies) {
        if (!Considered(category, b))
            continue;
        const KelGLMember* owner = AttributeOwner(b);
        if (!owner)
            continue;
        const int n = owner->GetAttributeCount();
        for (int k = 0; k < n; ++k) {
            std::string an, av;
            owner->GetAttribute(k, an, av);
            if (an == name && std::find(values.begin(), values.end(), av) != values.end()) {
                out.push_back(b);
                // Stops at the first match, so a body is added once even if its member carries the
                // attribute twice.
                break;
            }
        }
    }
}
