#include "cli.h"
#include "registercommands.h"

#include <ostream>

namespace {

void Usage(std::ostream& err) {
    err << "usage: sheetex-cli info FILE [--entities] [--colormap FILE] [--model DIR] "
           "[--prefer-model-xrefs]\n"
           "       sheetex-cli write IN OUT.kdw [--layer NAME]\n"
        << RegisterCommandsUsage();
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        Usage(err);
        return 2;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "info")
        return RunInfo(rest, out, err);
    if (args[0] == "write")
        return RunWrite(rest, out, err);
    if (args[0] == "register")
        return RunRegister(rest, out, err);
    if (args[0] == "package")
        return RunPackage(rest, out, err);
    if (args[0] == "mail")
        return RunMail(rest, out, err);
#ifdef SHEETEX_CLI_EXPORT
    if (args[0] == "export")
        return RunExport(rest, out, err);
#endif
    if (args[0] == "--help" || args[0] == "-h") {
        Usage(out);
        return 0;
    }
    err << "sheetex-cli: unknown command \"" << args[0] << "\"\n";
    Usage(err);
    return 2;
}
