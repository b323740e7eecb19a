#include <filesystem>
#include <system_error>

#include "cliprocess.h"
#include "kelpaths.h"
#include "modrovercli.h"

#ifdef MODROVER_VIEW_COMMANDS
#include <algorithm>
#include <iostream>

#include "view_commands.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A command reading a model takes the heap for it in one step, from the file's size.
    if (args.size() >= 2) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(KelPath(args[1]), ec);
        if (!ec)
            KelReserveLargeHeap(4 * size + (16u << 20));
    }
#ifdef MODROVER_VIEW_COMMANDS
    // The commands that draw or export a model come from the viewer's library.
    const bool help = std::find(args.begin(), args.end(), "--help") != args.end();
    if (!args.empty() && !help) {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (args[0] == "render")
            return RunRenderCommand(rest);
        if (args[0] == "export")
            return RunExportCommand(rest);
    }
    const int status = RunModroverCli(args);
    if (help)
        std::cout << kViewCommandsUsage;
    return status;
#else
    return RunModroverCli(args);
#endif
}
