/*
 * Converts between millimetres and length text without opening a model. RunLengthCommand strips
 * the subcommand word and hands the rest to Format or Parse, which start from the same default
 * denominator.
 */
#include "clishared.h"
#include "kellength.h"
#include "modrovercli.h"

using json = nlohmann::ordered_json;

namespace {
constexpr double kDefaultDenominator = 16.0;

int Format(const std::vector<std::string>& args) {
    double mm = 0.0;
    if (args.empty() || !CliNumber(args[0], mm))
        return CliUsage();
    KelLengthUnits units{false, kDefaultDenominator};
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--imperial") {
            units.imperial = true;
        } else if (args[i] == "--fraction" && i + 1 < args.size()) {
            // ++i steps onto the value, so the loop's own ++i then passes it: in "25.4 --fraction
            // 8" i goes from 1 to 2 to 3. A last --fraction without a value falls to the usage
            // branch.
            if (!CliNumber(args[++i], units.denominator) || !(units.denominator >= 1.0))
                return CliUsage();
        } else {
            return CliUsage();
        }
    }
    CliPrint({{"text", FormatLength(mm, units)}});
    return 0;
}

int Parse(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--imperial"))
        return CliUsage();
    const KelLengthUnits units{args.size() == 2, kDefaultDenominator};
    const std::optional<double> mm = ParseLength(args[0], units);
    if (!mm) {
        // Text that is no length is an answer with status 1, unlike wrong arguments, which print
        // the usage and give 2.
        CliPrint({{"ok", false}, {"mm", nullptr}});
        return 1;
    }
    CliPrint({{"ok", true}, {"mm", *mm}});
    return 0;
}
} // namespace

int RunLengthCommand(const std::vector<std::string>& args) {
    if (args.empty())
        return CliUsage();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "format")
        return Format(rest);
    if (args[0] == "parse")
        return Parse(rest);
    return CliUsage();
}
