/*
 * Picks along a ray and turns the hit into a snap point by the chosen mode. RunSnapCommand reads
 * the options, opens the model, picks with the mode's own pick type and passes the result to
 * KelSnapPoint. A failed snap gives status 1 but still prints what was hit.
 */
#include "clishared.h"
#include "kelglbody.h"
#include "kelmeasure.h"
#include "modeldoc.h"
#include "modelpick.h"
#include "modrovercli.h"

using json = nlohmann::ordered_json;

int RunSnapCommand(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty() || args[0][0] == '-')
        return CliUsage();
    KelVector origin, dir, from;
    bool haveOrigin = false, haveDir = false, haveFrom = false;
    // Starting from the kNone entry lets --mode be left out; an unknown name gives null and is
    // refused below, before the pointer is used.
    const KelSnapMode* mode = KelFindSnapMode(kelsnap::kNone);
    // A negative value means not given; the option accepts only zero or more.
    double tolerance = -1;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return CliUsage();
        const std::string& opt = args[i];
        const std::string& value = args[i + 1];
        if (opt == "--origin") {
            if (!CliVector(value, origin))
                return CliUsage();
            haveOrigin = true;
        } else if (opt == "--dir") {
            if (!CliVector(value, dir) || !(dir.Length() > 0))
                return CliUsage();
            haveDir = true;
        } else if (opt == "--from") {
            if (!CliVector(value, from))
                return CliUsage();
            haveFrom = true;
        } else if (opt == "--mode") {
            mode = KelFindSnapMode(value);
            if (mode == nullptr)
                return CliUsage();
        } else if (opt == "--tolerance") {
            if (!CliNumber(value, tolerance) || tolerance < 0)
                return CliUsage();
        } else {
            return CliUsage();
        }
    }
    if (!haveOrigin || !haveDir)
        return CliUsage();

    // The fixed set of keys is printed on each outcome once the arguments are accepted, with null
    // for what was not reached.
    json j = {{"hit", false},
              {"body", nullptr},
              {"mark", nullptr},
              {"point", nullptr},
              {"message", nullptr}};
    KelModelDoc doc;
    std::string message;
    if (!CliOpen(doc, args[0], message)) {
        j["message"] = message;
        CliPrint(j);
        return 1;
    }
    if (tolerance < 0)
        tolerance = CliDefaultTolerance(doc);
    const KelModelPicker picker(doc);
    KelPickResult pick;
    picker.Pick(origin, dir, mode->pickType, tolerance, 1e200, pick);
    j["hit"] = pick.hit;
    if (pick.hit && pick.bodyIndex >= 0)
        j["body"] = pick.bodyIndex;
    if (pick.hit && pick.body != nullptr)
        j["mark"] = CliMarkText(*pick.body);
    KelVector point;
    // A null pointer tells KelSnapPoint that no --from was given, which an all-zero vector could
    // not, since the origin is a valid point.
    if (!KelSnapPoint(*mode, pick, haveFrom ? &from : nullptr, point, message)) {
        j["message"] = message;
        CliPrint(j);
        return 1;
    }
    j["point"] = CliVectorJson(point);
    CliPrint(j);
    return 0;
}
