#include "cli.h"

#include <iostream>

#ifdef SHEETEX_FULL_PROGRAM
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

// Every command but info runs in the full program beside this one, with the same words; only a
// failure to start it returns.
int RunFullProgram(char** argv) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = argv[0];
    const std::string program = (self.parent_path() / SHEETEX_FULL_PROGRAM).string();
    argv[0] = const_cast<char*>(program.c_str());
    execv(program.c_str(), argv);
    std::cerr << "sheetex-cli: cannot run " << program << ": " << std::strerror(errno) << "\n";
    return 1;
}

} // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef SHEETEX_FULL_PROGRAM
    // Reading a drawing for info needs neither the graphics nor the mail and package libraries:
    // this program has only that command, and starts without loading them.
    if (args.empty() || args[0] != "info")
        return RunFullProgram(argv);
    return RunInfo(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
#else
    return RunCli(args, std::cout, std::cerr);
#endif
}
