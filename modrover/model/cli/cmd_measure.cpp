/*
 * Prints the distance between two given points as text, opening the model only for the units to
 * write it in.
 */
#include "clishared.h"
#include "kelmeasure.h"
#include "modeldoc.h"
#include "modrovercli.h"

using json = nlohmann::ordered_json;

int RunMeasureCommand(const std::vector<std::string>& args) {
    if (args.size() != 5 || args[0].empty() || args[0][0] == '-')
        return CliUsage();
    KelVector from, to;
    bool haveFrom = false, haveTo = false;
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        // A repeated option whose first value was read fails this test and ends in the usage
        // branch. A malformed vector leaves its flag false, which the check after the loop
        // catches.
        if (args[i] == "--from" && !haveFrom)
            haveFrom = CliVector(args[i + 1], from);
        else if (args[i] == "--to" && !haveTo)
            haveTo = CliVector(args[i + 1], to);
        else
            return CliUsage();
    }
    if (!haveFrom || !haveTo)
        return CliUsage();
    KelModelDoc doc;
    std::string message;
    if (!CliOpen(doc, args[0], message)) {
        CliPrint({{"text", nullptr}, {"message", message}});
        return 1;
    }
    CliPrint({{"text", KelDistanceText(from, to, KelUnitsOf(doc))}});
    return 0;
}
