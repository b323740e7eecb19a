/*
 * Chooses the command from the first word and returns its status as that of the program.
 * RunModroverCli passes on only the words after the command, so in a command that reads a model
 * args[0] is the file. CliUsage serves both the dispatcher and the commands when arguments are
 * wrong.
 */
#include "modrovercli.h"

#include <algorithm>
#include <iostream>

namespace {

constexpr const char* kUsage =
    "usage: modrover-cli info FILE [--bodies]\n"
    "       modrover-cli save IN OUT\n"
    "       modrover-cli pick FILE --origin X,Y,Z --dir X,Y,Z [--type 0..4] [--tolerance T]"
    " [--far F]\n"
    "       modrover-cli snap FILE --origin X,Y,Z --dir X,Y,Z --mode none|vertex|midpoint|centre|"
    "line-perpendicular|face-perpendicular [--from X,Y,Z] [--tolerance T]\n"
    "       modrover-cli measure FILE --from X,Y,Z --to X,Y,Z\n"
    "       modrover-cli find FILE --mark M | --assembly A\n"
    "       modrover-cli length format MM [--imperial] [--fraction N]\n"
    "       modrover-cli length parse TEXT [--imperial]\n";

} // namespace

// Returning the status lets callers print and leave in one statement; 2 sets wrong arguments apart
// from the 1 of a command that failed.
int CliUsage() {
    std::cerr << kUsage;
    return 2;
}

int RunModroverCli(const std::vector<std::string>& args) {
    // Looked for among all words before any command runs, so "info FILE --help" opens nothing.
    // Help that was asked for goes to standard output with status 0.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::cout << kUsage;
        return 0;
    }
    if (args.empty())
        return CliUsage();
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "info")
        return RunInfoCommand(rest);
    if (command == "save")
        return RunSaveCommand(rest);
    if (command == "pick")
        return RunPickCommand(rest);
    if (command == "snap")
        return RunSnapCommand(rest);
    if (command == "measure")
        return RunMeasureCommand(rest);
    if (command == "find")
        return RunFindCommand(rest);
    if (command == "length")
        return RunLengthCommand(rest);
    return CliUsage();
}
