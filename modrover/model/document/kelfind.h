#pragma once
// Finding marks and assemblies: the lists the find dialogs offer, the search with its highlights,
// the position in the items found, and the view that brings the current item into sight.

#include <string>
#include <vector>

#include "kelvector.h"

class KelGLSolid;
class KelModelContents;

struct KelFoundItem {
    enum class Kind { Body, Curve, Assembly };
    Kind kind = Kind::Body;
    // Index in the model's bodies, curves or assemblies, by kind.
    int index = 0;
};

// The marks Find Mark offers: the marks of the solids that carry one, in model order, except
// "-" and "Dummy"; then each further name of the curved members.
std::vector<std::string> KelMarkChoices(const KelModelContents& model);
// The assembly names, each once, in model order.
std::vector<std::string> KelAssemblyChoices(const KelModelContents& model);

// The solid of each body in body order: with it, Find Mark reads one array instead of every body.
using KelBodySolids = std::vector<const KelGLSolid*>;
KelBodySolids KelSolidsOfBodies(const KelModelContents& model);

// Every body whose solid carries exactly that mark, then every curved member of that name; each
// is highlighted. `solids`, when given and as long as the model's bodies, stands for them.
void KelFindMark(const KelModelContents& model, const std::string& mark,
                 std::vector<KelFoundItem>& found, const KelBodySolids* solids = nullptr);
// Every assembly of exactly that name; all its items are highlighted.
void KelFindAssembly(const KelModelContents& model, const std::string& name,
                     std::vector<KelFoundItem>& found);

// The item's box: a body's or curved member's extents, or an assembly's box. False when it has
// none.
bool KelFoundItemBox(const KelModelContents& model, const KelFoundItem& item, KelVector& min,
                     KelVector& max);
// The mark or name of an item ("" for an index outside the model).
std::string KelFoundItemName(const KelModelContents& model, const KelFoundItem& item);

// Where a view of `width` x `height` pixels looking along right and up puts a box: its centre as
// the new target and the half extent that just holds the box's spread along right and up.
struct KelBoxView {
    KelVector target;
    double halfExtent = 0.0;
};
KelBoxView KelViewOfBox(const KelVector& min, const KelVector& max, const KelVector& right,
                        const KelVector& up, int width, int height);

// What a find dialog keeps from one opening to the next: the text searched, the items found, the
// position in them (from 1; 0 when nothing was found) and "Fit to view".
class KelFinder {
public:
    enum class Target { Mark, Assembly };
    // "Fit to view" starts checked for marks and unchecked for assemblies.
    explicit KelFinder(Target target) : fit(target == Target::Mark), target_(target) {}

    Target What() const { return target_; }
    // Binds to the model of the view that opened the dialog (each opening). Items found in
    // another model are forgotten; the text and "Fit to view" stay.
    void Bind(const KelModelContents* model);
    const KelModelContents* Model() const { return model_; }
    // A model that goes away: when bound to it, the search is bound to nothing.
    void Release(const KelModelContents* model) {
        if (model == model_)
            Bind(nullptr);
    }

    std::vector<std::string> Choices() const;
    // Searches the bound model for the text: the items found replace the earlier ones (their
    // highlights stay) and the position becomes 1. Returns the number found.
    int Find(const std::string& text);
    void Next();
    void Previous();
    const KelFoundItem* Current() const;
    // "Displaying %d of %d", or "" when nothing was found.
    std::string Label() const;
    int Position() const { return position_; }
    const std::vector<KelFoundItem>& Found() const { return found_; }

    std::string text;
    bool fit;

private:
    Target target_;
    const KelModelContents* model_ = nullptr;
    // The bound model's body solids, taken at each binding.
    KelBodySolids solids_;
    std::vector<KelFoundItem> found_;
    int position_ = 0;
};

// The message when a search finds nothing.
inline constexpr const char* kNothingFoundMessage = "No items with this mark in the model";
