#include <filesystem>
#include <system_error>

#include "cliprocess.h"
#include "kelpaths.h"
#include "modrovercli.h"

#ifdef MODROVER_VIEW_PROGRAM
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "view_commands.h"

namespace {

// The commands that draw or export a model run in the viewer's program beside this one, with
// the same words; only a failure to start it returns.
int RunViewProgram(char** argv) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = argv[0];
    const std::string program = (self.parent_path() / MODROVER_VIEW_PROGRAM).string();
    argv[0] = const_cast<char*>(program.c_str());
    execv(program.c_str(), argv);
    std::cerr << "modrover-cli: cannot run " << program << ": " << std::strerror(errno) << "\n";
    return 1;
}

} // namespace
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef MODROVER_VIEW_PROGRAM
    const bool help = std::find(args.begin(), args.end(), "--help") != args.end();
    if (!args.empty() && !help && (args[0] == "render" || args[0] == "export"))
        return RunViewProgram(argv);
#endif
    // A command reading a model takes the heap for it in one step, from the file's size.
    if (args.size() >= 2) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(KelPath(args[1]), ec);
        if (!ec)
            KelReserveLargeHeap(4 * size + (16u << 20));
    }
#ifdef MODROVER_VIEW_PROGRAM
    const int status = RunModroverCli(args);
    if (help)
        std::cout << kViewCommandsUsage;
    return status;
#else
    return RunModroverCli(args);
#endif
}
