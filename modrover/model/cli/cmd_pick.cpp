/*
 * Sends a ray into a model and prints what it hits as JSON. RunPickCommand checks all options
 * before it opens the document, then lets KelModelPicker fill one result. The body is described
 * through the shared helpers, and the element through PickedElementJson, which uses EdgeJson both
 * for a single edge and for the edges of a hole. A miss is a normal answer with status 0; only a
 * model that cannot be opened gives 1.
 */
#include <cmath>
#include <iostream>

#include "clishared.h"
#include "kelglarcedge.h"
#include "kelglbody.h"
#include "kelglface.h"
#include "kelglloop.h"
#include "modeldoc.h"
#include "modelmessages.h"
#include "modelpick.h"
#include "modrovercli.h"

using json = nlohmann::ordered_json;

namespace {

json Vector(const KelVector& v) {
    return CliVectorJson(v);
}

json EdgeJson(const KelGLEdge& e) {
    // An arc needs centre, axis and radius as well, since its two end points alone do not fix its
    // path.
    if (e.IsArc()) {
        const auto& a = static_cast<const KelGLArcEdge&>(e);
        return {
            {"type", "arc"},      {"centre", Vector(a.centre)},      {"axis", Vector(a.axis)},
            {"radius", a.radius}, {"start", Vector(a.StartPoint())}, {"end", Vector(a.EndPoint())}};
    }
    return {{"type", "edge"}, {"start", Vector(e.StartPoint())}, {"end", Vector(e.EndPoint())}};
}

} // namespace

json PickedElementJson(const KelGLEntity* element) {
    if (element == nullptr)
        return nullptr;
    // Kind() decides each downcast below, so a case may only cast to a type that its kind really
    // has. Arc edges and cone faces share the branch of their plainer kind.
    switch (element->Kind()) {
    case KelEntityKind::Vertex:
        return {{"type", "vertex"},
                {"position", Vector(static_cast<const KelGLVertex*>(element)->position)}};
    case KelEntityKind::Edge:
    case KelEntityKind::ArcEdge:
        return EdgeJson(*static_cast<const KelGLEdge*>(element));
    case KelEntityKind::Face:
    case KelEntityKind::ConeFace:
        return {{"type", "face"},
                {"normal", Vector(static_cast<const KelGLFace*>(element)->normal)}};
    case KelEntityKind::Loop: {
        json edges = json::array();
        for (const KelGLEdge* e : static_cast<const KelGLLoop*>(element)->Edges())
            edges.push_back(EdgeJson(*e));
        return {{"type", "hole"}, {"edges", edges}};
    }
    }
    return nullptr;
}

int RunPickCommand(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty() || args[0][0] == '-')
        return CliUsage();
    const std::string& file = args[0];
    KelVector origin, dir;
    bool haveOrigin = false, haveDir = false;
    int type = 0;
    // -1 marks a tolerance not given. The option refuses negative numbers, so the mark cannot come
    // from the user, while an explicit 0 is kept.
    double tolerance = -1, far = 1e200;
    // Options come in pairs, and a repeated one overwrites the earlier value. A word left without
    // a partner is a usage error.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return CliUsage();
        const std::string& opt = args[i];
        const std::string& value = args[i + 1];
        double number = 0;
        if (opt == "--origin") {
            if (!CliVector(value, origin))
                return CliUsage();
            haveOrigin = true;
        } else if (opt == "--dir") {
            // A zero vector parses well but points nowhere, so it is refused here.
            if (!CliVector(value, dir) || !(dir.Length() > 0))
                return CliUsage();
            haveDir = true;
        } else if (opt == "--type") {
            // The length test comes first: it makes value[0] a real character and refuses "12".
            // For "3" the subtraction below gives 3.
            if (value.size() != 1 || value[0] < '0' || value[0] > '4')
                return CliUsage();
            type = value[0] - '0';
        } else if (opt == "--tolerance") {
            if (!CliNumber(value, number) || number < 0)
                return CliUsage();
            tolerance = number;
        } else if (opt == "--far") {
            if (!CliNumber(value, number) || number <= 0)
                return CliUsage();
            far = number;
        } else {
            return CliUsage();
        }
    }
    if (!haveOrigin || !haveDir)
        return CliUsage();

    // The guard is in place before Open, so that a failure's messages can go into the JSON.
    KelCollectedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
    if (!doc.Open(file)) {
        const json j = {{"ok", false}, {"error", messages.all}};
        std::cout << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        return 1;
    }
    // Waits until the document is open, because the default is worked out from its views or
    // extents.
    if (tolerance < 0)
        tolerance = CliDefaultTolerance(doc);

    const KelModelPicker picker(doc);
    KelPickResult result;
    picker.Pick(origin, dir, type, tolerance, far, result);

    json j;
    j["ok"] = true;
    j["error"] = nullptr;
    j["hit"] = result.hit;
    j["body"] = result.hit && result.bodyIndex >= 0 ? json(result.bodyIndex) : json(nullptr);
    if (!result.hit) {
        j["kind"] = nullptr;
        // A hit without a body is reported as a grid hit; it has no mark.
        j["mark"] = nullptr;
    } else if (result.body == nullptr) {
        j["kind"] = "grid";
        j["mark"] = nullptr;
    } else {
        j["kind"] = CliBodyKind(*result.body);
        j["mark"] = CliMarkText(*result.body);
    }
    j["point"] = result.hit ? Vector(result.point) : json(nullptr);
    j["element"] = PickedElementJson(result.element.get());
    j["tolerance"] = tolerance;
    std::cout << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}
