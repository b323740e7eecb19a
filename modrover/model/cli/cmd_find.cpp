/*
 * Searches a model for a mark or an assembly and prints the found items, with a view that shows
 * the current one. RunFindCommand opens the document, binds the finder to it and only then
 * searches. ViewOf supplies the directions, and KelViewOfBox turns them and the item's box into
 * the target.
 */
#include "clishared.h"
#include "kelfind.h"
#include "kelglbody.h"
#include "kelstrings.h"
#include "kelviewparams.h"
#include "modeldoc.h"
#include "modrovercli.h"

using json = nlohmann::ordered_json;

namespace {
// The view the found item is shown in: the first stored view's direction, else iso1, in a
// 1280 x 800 window.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct Look {
    // The defaults are perpendicular (-1 + 1 + 0 = 0) but not of unit length; ViewOf normalises
    // them.
    KelVector right{1, 1, 0};
    KelVector up{-1, 1, 2};
    double halfExtent = 0.0;
};

Look ViewOf(const KelModelDoc& doc) {
    Look look;
    look.right = look.right.Normalised();
    look.up = look.up.Normalised();
    KelVector lo, hi;
    if (doc.GetModelExtents(lo, hi))
        look.halfExtent = (hi - lo).Length() / 2.0;
    if (!doc.viewRecords.empty()) {
        const KelViewParams& v = *doc.viewRecords.front();
        // With up (0,0,1) and the eye at (0,-1,0) from the target this gives (1,0,0). An up along
        // the line of sight gives zero, which has no direction, so the defaults stay.
        const KelVector right = KelVector::Cross(v.up, v.eye - v.target);
        if (right.Length() > 0 && v.up.Length() > 0) {
            look.right = right.Normalised();
            look.up = v.up.Normalised();
        }
        if (v.halfExtent > 0)
            look.halfExtent = v.halfExtent;
    }
    return look;
}

const char* KindOf(const KelModelDoc& doc, const KelFoundItem& item) {
    switch (item.kind) {
    case KelFoundItem::Kind::Body:
        // The index is used unchecked: the item must come from a search of this same document.
        return CliBodyKind(*doc.bodies[static_cast<std::size_t>(item.index)]);
    case KelFoundItem::Kind::Curve:
        return "curve";
    case KelFoundItem::Kind::Assembly:
        return "assembly";
    }
    return "body";
}
} // namespace

int RunFindCommand(const std::vector<std::string>& args) {
    if (args.size() != 3 || args[0].empty() || args[0][0] == '-' ||
        (args[1] != "--mark" && args[1] != "--assembly"))
        return CliUsage();
    KelFinder finder(args[1] == "--mark" ? KelFinder::Target::Mark : KelFinder::Target::Assembly);
    // The keys exist from the start, so a run that fails or finds nothing still prints them, as an
    // empty array and nulls.
    json j = {{"found", json::array()}, {"target", nullptr}, {"half_extent", nullptr}};
    KelModelDoc doc;
    std::string message;
    if (!CliOpen(doc, args[0], message)) {
        j["message"] = message;
        CliPrint(j);
        return 1;
    }
    finder.Bind(&doc);
    // Marks are ANSI text in the model.
    finder.Find(KelUtf8ToAnsi(args[2]));
    for (const KelFoundItem& item : finder.Found())
        j["found"].push_back({{"body", item.index},
                              {"kind", KindOf(doc, item)},
                              {"mark", KelAnsiToUtf8(KelFoundItemName(doc, item))}});
    KelVector lo, hi;
    const KelFoundItem* current = finder.Current();
    if (current == nullptr) {
        j["message"] = kNothingFoundMessage;
        CliPrint(j);
        return 1;
    }
    if (KelFoundItemBox(doc, *current, lo, hi)) {
        const Look look = ViewOf(doc);
        const KelBoxView view = KelViewOfBox(lo, hi, look.right, look.up, kWidth, kHeight);
        j["target"] = CliVectorJson(view.target);
        // finder.fit selects the extent fitted to the item's box; otherwise the stored view's or
        // whole model's extent is kept.
        j["half_extent"] = finder.fit ? view.halfExtent : look.halfExtent;
    }
    CliPrint(j);
    return 0;
}
