/*
 * Serves member texts, attributes, shop fittings and drawings, and makes a curve act as one member
 * through its segments. Curve setters go to each segment, while getters ask the first one, which
 * therefore speaks for the whole curve. CollectShopFittings and the drawing lookups are written
 * once in KelGLMember and reach the curve through the virtual OwnsFittingMember and GetMark.
 * Segments are borrowed pointers and must outlive the curve.
 */
#include "kelglmember.h"

#include <algorithm>
#include <stdexcept>

#include "keldrawinglocator.h"
#include "kelglfittings.h"
#include "kelglmark.h"
#include "kelmodelcontents.h"
#include "kelpaths.h"

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator form of equal also compares lengths, so a prefix doesn't match. Only the
    // letters A to Z are folded; other characters must be identical.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        return x == y;
    });
}

const KelGLMark* MarkOf(const KelGLSolid* solid) {
    return solid && solid->IsMark() ? static_cast<const KelGLMark*>(solid) : nullptr;
}

} // namespace

std::string KelGLMember::GetStocksize() const {
    const KelGLMark* m = MarkOf(solid_);
    return m ? m->stocksize : std::string();
}

std::string KelGLMember::GetMark() const {
    const KelGLMark* m = MarkOf(solid_);
    return m ? m->mark : std::string();
}

std::string KelGLMember::GetGrade() const {
    const KelGLMark* m = MarkOf(solid_);
    return m ? m->grade : std::string();
}

void KelGLMember::GetAttribute(int index, std::string& name, std::string& value) const {
    // The negative test must come before the conversion to size_t below. On a throw, name and
    // value are left as they were.
    if (index < 0 || index >= static_cast<int>(attributes_.size()))
        throw std::invalid_argument("attribute index out of range");
    const auto& attribute = attributes_[static_cast<std::size_t>(index)];
    name = attribute.first;
    value = attribute.second;
}

void KelGLMember::ReserveAttributes(int n) {
    // A negative n would become a huge size in the conversion below.
    if (n <= 0)
        return;
    attributes_.reserve(attributes_.size() + static_cast<std::size_t>(n));
}

void KelGLMember::AddAttribute(std::string_view name, std::string_view value) {
    for (auto& attribute : attributes_) {
        // The first spelling of the name stays: adding "Grade" = "A" and then "GRADE" = "B" leaves
        // one entry, "Grade" = "B".
        if (SameIgnoringCase(attribute.first, name)) {
            attribute.second = value;
            return;
        }
    }
    attributes_.emplace_back(name, value);
}

void KelGLMember::CollectShopFittings(const KelModelContents& model,
                                      std::vector<KelGLBody*>& out) const {
    const auto& bodies = model.bodies;
    // A negative index means searching from the first body, and one past the end finds nothing.
    // Results are appended, so what out already holds is kept.
    const std::size_t first =
        model.firstFittingIndex < 0 ? 0 : static_cast<std::size_t>(model.firstFittingIndex);
    for (std::size_t i = first; i < bodies.size(); ++i) {
        KelGLBody* b = bodies[i];
        if (b->IsCleat()) {
            const auto* c = static_cast<const KelGLCleat*>(b);
            // The ownership test is virtual: a plain member matches only itself, a curve matches
            // any of its segments.
            if (c->shop && OwnsFittingMember(c->member))
                out.push_back(b);
        } else if (b->IsPlate()) {
            const auto* p = static_cast<const KelGLPlate*>(b);
            if (p->shop && OwnsFittingMember(p->member))
                out.push_back(b);
        } else if (b->IsWeld()) {
            // Welds have no shop flag, so belonging to the member is enough. Bolt groups match
            // none of the branches and are left out.
            if (OwnsFittingMember(static_cast<const KelGLWeld*>(b)->member))
                out.push_back(b);
        }
    }
}

bool KelGLMember::FabricationDrawingExists(const KelDrawingLocator& drawings,
                                           std::string& path) const {
    path = drawings.DrawingPath("fab", GetMark());
    return KelCanOpen(path);
}

bool KelGLMember::ShaftDrawingExists(const KelDrawingLocator& drawings, std::string& path) const {
    // Prefix "S" and mark "B12" look for "SB12". For a curve, GetMark gives the curve's name.
    path = drawings.DrawingPath("shf", drawings.ShaftPrefix() + GetMark());
    return KelCanOpen(path);
}

bool KelGLCurve::Contains(const KelGLBody* body) const {
    return std::find(segments_.begin(), segments_.end(), body) != segments_.end();
}

bool KelGLCurve::GetExtents(KelVector& min, KelVector& max) {
    // Stays false when no segment counts, and then min and max are not written.
    bool any = false;
    for (KelGLMember* s : segments_)
        KelTakeExtents(*s, any, min, max);
    return any;
}

void KelGLCurve::SetDisplayMode(int mode) {
    for (KelGLMember* s : segments_)
        s->SetDisplayMode(mode);
}

int KelGLCurve::GetDisplayMode() const {
    return segments_.empty() ? 0 : segments_.front()->GetDisplayMode();
}

void KelGLCurve::GetColour(float& r, float& g, float& b) const {
    // Without segments the curve's own stored colour is the only one to give.
    if (segments_.empty())
        KelGLMember::GetColour(r, g, b);
    else
        segments_.front()->GetColour(r, g, b);
}

void KelGLCurve::SetColour(float r, float g, float b) {
    for (KelGLMember* s : segments_)
        s->SetColour(r, g, b);
}

void KelGLCurve::SetHighlight(bool flag) {
    for (KelGLMember* s : segments_)
        s->SetHighlight(flag);
}

std::string KelGLCurve::GetStocksize() const {
    return segments_.empty() ? std::string() : segments_.front()->GetStocksize();
}

std::string KelGLCurve::GetGrade() const {
    return segments_.empty() ? std::string() : segments_.front()->GetGrade();
}

int KelGLCurve::GetAttributeCount() const {
    return segments_.empty() ? 0 : segments_.front()->GetAttributeCount();
}

void KelGLCurve::GetAttribute(int index, std::string& name, std::string& value) const {
    // With no segments the attribute count is 0, so every index is out of range and throws as in a
    // plain member.
    if (segments_.empty())
        throw std::invalid_argument("attribute index out of range");
    segments_.front()->GetAttribute(index, name, value);
}
