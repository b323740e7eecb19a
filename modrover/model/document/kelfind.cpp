/*
 * Searches a model by exact mark or assembly name, highlights what it finds and works out the view
 * that frames an item. A found item is a kind and an index, looked up in the model again at each
 * use, so an index out of range gives no box and an empty name. KelFinder holds the state between
 * calls: Bind sets the model, Find fills the items, Next and Previous step through them in a
 * circle, and Current and Label read the position.
 */
#include "kelfind.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "kelglassembly.h"
#include "kelglbody.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelmodelcontents.h"

namespace {
bool Listed(const std::string& mark) {
    return mark != "-" && mark != kDummyMark;
}

// Null when the body has no solid or its solid is not a mark; IsMark is what makes the cast below
// valid. The pointer leads into the solid's own string, so it must not outlive the solid.
const std::string* MarkOf(const KelGLBody& body) {
    const KelGLSolid* solid = body.Solid();
    if (solid == nullptr || !solid->IsMark())
        return nullptr;
    return &static_cast<const KelGLMark*>(solid)->mark;
}

template <class T> T* At(const std::vector<T*>& items, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < items.size() ? items[static_cast<std::size_t>(i)]
                                                                : nullptr;
}
} // namespace

std::vector<std::string> KelMarkChoices(const KelModelContents& model) {
    std::vector<std::string> out;
    for (const KelGLSolid* solid : model.solids)
        if (solid->IsMark()) {
            const std::string& mark = static_cast<const KelGLMark*>(solid)->mark;
            if (Listed(mark))
                out.push_back(mark);
        }
    std::unordered_set<std::string> curves;
    // insert reports true only for a name not seen before, so several curves of one name add it
    // once.
    for (const KelGLCurve* curve : model.curves)
        if (Listed(curve->Name()) && curves.insert(curve->Name()).second)
            out.push_back(curve->Name());
    return out;
}

std::vector<std::string> KelAssemblyChoices(const KelModelContents& model) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const KelGLAssembly* a : model.assemblies)
        if (seen.insert(a->Name()).second)
            out.push_back(a->Name());
    return out;
}

// A body without a solid still takes its place, as null, so that entry i always belongs to body i.
KelBodySolids KelSolidsOfBodies(const KelModelContents& model) {
    KelBodySolids out;
    out.reserve(model.bodies.size());
    for (const KelGLBody* b : model.bodies)
        out.push_back(b->Solid());
    return out;
}

void KelFindMark(const KelModelContents& model, const std::string& mark,
                 std::vector<KelFoundItem>& found, const KelBodySolids* bodySolids) {
    found.clear();
    // Bodies of one mark share its solid: the solids that carry the mark are found first, and
    // then the bodies are told by their solid alone.
    std::vector<const KelGLSolid*> solids;
    for (const KelGLSolid* solid : model.solids)
        if (solid->IsMark() && static_cast<const KelGLMark*>(solid)->mark == mark)
            solids.push_back(solid);
    // Compares addresses, not marks. A null solid never matches, because the list holds only
    // solids of the model that were found to carry the mark.
    const auto carries = [&](const KelGLSolid* solid) {
        return std::find(solids.begin(), solids.end(), solid) != solids.end();
    };
    const std::size_t n = model.bodies.size();
    // A list of another length cannot be paired with the bodies by index, so the solids are then
    // read from the bodies. Only the length is checked: a caller that changes a body's solid must
    // renew the list.
    const bool indexed = bodySolids != nullptr && bodySolids->size() == n;
    // With no solid carrying the mark, the loop ends at once and no body is read.
    for (std::size_t i = 0; i < n && !solids.empty(); ++i) {
        if (carries(indexed ? (*bodySolids)[i] : model.bodies[i]->Solid())) {
            found.push_back({KelFoundItem::Kind::Body, static_cast<int>(i)});
            model.bodies[i]->SetHighlight(true);
        }
    }
    for (std::size_t i = 0; i < model.curves.size(); ++i)
        if (model.curves[i]->Name() == mark) {
            found.push_back({KelFoundItem::Kind::Curve, static_cast<int>(i)});
            model.curves[i]->SetHighlight(true);
        }
}

void KelFindAssembly(const KelModelContents& model, const std::string& name,
                     std::vector<KelFoundItem>& found) {
    found.clear();
    for (std::size_t i = 0; i < model.assemblies.size(); ++i)
        if (model.assemblies[i]->Name() == name) {
            found.push_back({KelFoundItem::Kind::Assembly, static_cast<int>(i)});
            model.assemblies[i]->SetHighlight(true);
        }
}

bool KelFoundItemBox(const KelModelContents& model, const KelFoundItem& item, KelVector& min,
                     KelVector& max) {
    bool any = false;
    switch (item.kind) {
    case KelFoundItem::Kind::Body:
        if (KelGLBody* b = At(model.bodies, item.index))
            KelTakeExtents(*b, any, min, max);
        break;
    case KelFoundItem::Kind::Curve:
        if (KelGLCurve* c = At(model.curves, item.index))
            KelTakeExtents(*c, any, min, max);
        break;
    case KelFoundItem::Kind::Assembly:
        if (KelGLAssembly* a = At(model.assemblies, item.index))
            any = a->GetExtents(min, max);
        break;
    }
    // Infinite or NaN corners count as no box, which keeps them out of the view calculation. On
    // false, min and max may still have been written, so callers must not use them.
    return any && min.IsFinite() && max.IsFinite();
}

std::string KelFoundItemName(const KelModelContents& model, const KelFoundItem& item) {
    switch (item.kind) {
    case KelFoundItem::Kind::Body:
        if (const KelGLBody* b = At(model.bodies, item.index))
            if (const std::string* m = MarkOf(*b))
                return *m;
        break;
    case KelFoundItem::Kind::Curve:
        if (const KelGLCurve* c = At(model.curves, item.index))
            return c->Name();
        break;
    case KelFoundItem::Kind::Assembly:
        if (const KelGLAssembly* a = At(model.assemblies, item.index))
            return a->Name();
        break;
    }
    return {};
}

// right and up should be unit vectors at right angles, since the dot products below are taken as
// lengths in model units.
KelBoxView KelViewOfBox(const KelVector& min, const KelVector& max, const KelVector& right,
                        const KelVector& up, int width, int height) {
    const KelVector c = 0.5 * (min + max);
    double a = 0.0, b = 0.0;
    // Bits 0, 1 and 2 of i choose the x, y and z side, which gives the eight corners. They lie
    // symmetrically about the centre, so the largest signed projection is already half the spread
    // and no absolute value is needed.
    for (int i = 0; i < 8; ++i) {
        const KelVector corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y,
                               (i & 4) ? max.z : min.z);
        a = std::max(a, KelVector::Dot(corner - c, right));
        b = std::max(b, KelVector::Dot(corner - c, up));
    }
    // A view of zero width or height counts as one pixel, which avoids dividing by zero.
    const double w = std::max(width, 1);
    const double h = std::max(height, 1);
    // The half extent belongs to the shorter side of the view. At 1280 x 800 with a = 100 and b =
    // 40, the width decides (0.05 against 0.078) and half is 100 * 800 / 1280 = 62.5. With a = 40
    // and b = 40 the height decides and half is 40.
    double half;
    if (w >= h)
        half = b / h <= a / w ? a * h / w : b;
    else
        half = b / h > a / w ? b * w / h : a;
    return {c, half};
}

void KelFinder::Bind(const KelModelContents* model) {
    // The comparison must come before model_ is replaced. Binding to the same model again keeps
    // the items found and the position.
    if (model != model_) {
        found_.clear();
        position_ = 0;
    }
    model_ = model;
    // The solids are taken again even for the same model, as its bodies may have changed since the
    // last binding. An assembly search does not use them.
    solids_.clear();
    if (model != nullptr && target_ == Target::Mark)
        solids_ = KelSolidsOfBodies(*model);
}

std::vector<std::string> KelFinder::Choices() const {
    if (model_ == nullptr)
        return {};
    return target_ == Target::Mark ? KelMarkChoices(*model_) : KelAssemblyChoices(*model_);
}

int KelFinder::Find(const std::string& searched) {
    text = searched;
    // The old result is dropped before the model is checked, so an unbound search leaves no items
    // and position 0, though the text is kept.
    found_.clear();
    position_ = 0;
    if (model_ == nullptr)
        return 0;
    if (target_ == Target::Mark)
        KelFindMark(*model_, text, found_, &solids_);
    else
        KelFindAssembly(*model_, text, found_);
    if (!found_.empty())
        position_ = 1;
    return static_cast<int>(found_.size());
}

void KelFinder::Next() {
    if (found_.empty())
        return;
    // Goes round from the last item to the first: with 3 found, position 3 is followed by 1.
    position_ = position_ >= static_cast<int>(found_.size()) ? 1 : position_ + 1;
}

void KelFinder::Previous() {
    if (found_.empty())
        return;
    // Goes round the other way: with 3 found, position 1 is followed by 3.
    position_ = position_ <= 1 ? static_cast<int>(found_.size()) : position_ - 1;
}

// The pointer leads into found_, so the next Find, or a Bind to another model, makes it invalid.
const KelFoundItem* KelFinder::Current() const {
    if (position_ < 1 || position_ > static_cast<int>(found_.size()))
        return nullptr;
    return &found_[static_cast<std::size_t>(position_ - 1)];
}

std::string KelFinder::Label() const {
    if (found_.empty())
        return {};
    return "Displaying " + std::to_string(position_) + " of " + std::to_string(found_.size());
}
