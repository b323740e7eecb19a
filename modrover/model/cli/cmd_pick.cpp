#include <charconv>
#include <cmath>
#include <iostream>

#include "kelglarcedge.h"
#include "kelglbody.h"
#include "kelglface.h"
#include "kelglfittings.h"
#include "kelglloop.h"
#include "kelglmember.h"
#include "kelstrings.h"
#include "kelviewparams.h"
#include "modeldoc.h"
#include "modelmessages.h"
#include "modelpick.h"
#include "modrovercli.h"

using json = nlohmann::ordered_json;

namespace {

bool ParseNumber(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool ParseVector(const std::string& text, KelVector& v) {
    double c[3];
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = i < 2 ? text.find(',', pos) : text.size();
        if (comma == std::string::npos)
            return false;
        if (!ParseNumber(std::string_view(text).substr(pos, comma - pos), c[i]))
            return false;
        pos = comma + 1;
    }
    v.Set(c[0], c[1], c[2]);
    return true;
}

json Vector(const KelVector& v) {
    return json::array({v.x, v.y, v.z});
}

json EdgeJson(const KelGLEdge& e) {
    if (e.IsArc()) {
        const auto& a = static_cast<const KelGLArcEdge&>(e);
        return {
            {"type", "arc"},      {"centre", Vector(a.centre)},      {"axis", Vector(a.axis)},
            {"radius", a.radius}, {"start", Vector(a.StartPoint())}, {"end", Vector(a.EndPoint())}};
    }
    return {{"type", "edge"}, {"start", Vector(e.StartPoint())}, {"end", Vector(e.EndPoint())}};
}

const char* BodyKind(const KelGLBody& b) {
    if (b.IsCurve())
        return "curve";
    if (b.IsMember())
        return "member";
    if (b.IsCleat())
        return "cleat";
    if (b.IsPlate())
        return "plate";
    if (b.IsBoltGroup())
        return "bolt_group";
    if (b.IsWeld())
        return "weld";
    return "body";
}

// Half the model's diagonal over 40, as a view fitted to the model would pick.
double DefaultTolerance(const KelModelDoc& doc) {
    if (!doc.viewRecords.empty() && doc.viewRecords.front()->halfExtent > 0)
        return doc.viewRecords.front()->halfExtent / 40.0;
    KelVector lo, hi;
    if (doc.GetModelExtents(lo, hi) && (hi - lo).Length() > 0)
        return (hi - lo).Length() / 2.0 / 40.0;
    return 1.0;
}

} // namespace

json PickedElementJson(const KelGLEntity* element) {
    if (element == nullptr)
        return nullptr;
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
    double tolerance = -1, far = 1e200;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return CliUsage();
        const std::string& opt = args[i];
        const std::string& value = args[i + 1];
        double number = 0;
        if (opt == "--origin") {
            if (!ParseVector(value, origin))
                return CliUsage();
            haveOrigin = true;
        } else if (opt == "--dir") {
            if (!ParseVector(value, dir) || !(dir.Length() > 0))
                return CliUsage();
            haveDir = true;
        } else if (opt == "--type") {
            if (value.size() != 1 || value[0] < '0' || value[0] > '4')
                return CliUsage();
            type = value[0] - '0';
        } else if (opt == "--tolerance") {
            if (!ParseNumber(value, number) || number < 0)
                return CliUsage();
            tolerance = number;
        } else if (opt == "--far") {
            if (!ParseNumber(value, number) || number <= 0)
                return CliUsage();
            far = number;
        } else {
            return CliUsage();
        }
    }
    if (!haveOrigin || !haveDir)
        return CliUsage();

    KelCollectedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
    if (!doc.Open(file)) {
        const json j = {{"ok", false}, {"error", messages.all}};
        std::cout << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        return 1;
    }
    if (tolerance < 0)
        tolerance = DefaultTolerance(doc);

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
        j["mark"] = nullptr;
    } else if (result.body == nullptr) {
        j["kind"] = "grid";
        j["mark"] = nullptr;
    } else {
        j["kind"] = BodyKind(*result.body);
        j["mark"] = KelAnsiToUtf8(result.body->IsCurve()
                                      ? static_cast<const KelGLCurve*>(result.body)->Name()
                                      : KelMarkText(*result.body));
    }
    j["point"] = result.hit ? Vector(result.point) : json(nullptr);
    j["element"] = PickedElementJson(result.element.get());
    j["tolerance"] = tolerance;
    std::cout << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}
