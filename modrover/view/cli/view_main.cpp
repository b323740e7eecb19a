// The render and export commands of modrover-cli, which runs this program for them with the same
// words, so that its other commands load no graphics library.

#include <iostream>
#include <string>
#include <vector>

#include "view_commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (args[0] == "render")
            return RunRenderCommand(rest);
        if (args[0] == "export")
            return RunExportCommand(rest);
    }
    std::cerr << "usage:\n" << kViewCommandsUsage;
    return 2;
}
