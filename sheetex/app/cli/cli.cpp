/*
 * Picks a command by the first word of the command line, hands it the words after that one and
 * returns its result unchanged as the exit status. Without a command, or with an unknown one, the
 * usage lines go to err and the status is 2; the program's own help goes to out with status 0. The
 * usage text is put together from strings that the commands supply.
 */
#include "cli.h"
#include "colours.h"
#include "registercommands.h"
#include "winpath.h"

#include <algorithm>
#include <ostream>

namespace {

// The usage lines of the commands that are built, without their "usage: " prefixes but the
// first.
void Usage(std::ostream& stream) {
    const std::string lines[] = {
        InfoUsage(),
        WriteUsage(),
#ifdef SHEETEX_CLI_EXPORT
        ExportUsage(),
        PrintUsage(),
#endif
    };
    const std::string prefix = "usage: ";
    bool first = true;
    for (const std::string& line : lines) {
        // The first seven characters, "usage: ", give way to seven spaces so that the commands
        // line up. Each string must be at least that long, or substr throws.
        stream << (first ? line : std::string(prefix.size(), ' ') + line.substr(prefix.size()));
        first = false;
    }
    const std::string more = RegisterCommandsUsage();
    // Only the start of this text is re-indented; further lines in it must bring their own
    // indentation.
    stream << std::string(prefix.size(), ' ') << more.substr(prefix.size());
}

void Help(std::ostream& out) {
    out << "sheetex-cli: reads KDW and DXF drawings without a window.\n\n";
    Usage(out);
    out << "\n"
           "  info    prints a JSON summary of a drawing\n"
           "  write   writes a drawing, or one layer of it, as a KDW file\n"
#ifdef SHEETEX_CLI_EXPORT
           "  export  draws a drawing into a PNG, SVG, PDF, EMF or WMF file\n"
           "  print   prints drawings into PDF files or to a printer\n"
#endif
           "  register  prints the drawing register of a model folder or package as JSON\n"
           "  package   creates, lists, fills, extracts and reviews drawing packages\n"
           "  mail      mails files through SMTP or the desktop's mail program\n"
           "\n"
           "sheetex-cli COMMAND --help describes a command and its options.\n"
           "Exit status: 0 done, 1 the drawing could not be read or written (or the command "
           "failed,\n"
           "with its message), 2 bad usage.\n";
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        Usage(err);
        return 2;
    }
    // The empty case has returned above, so begin() + 1 is valid; a lone command gives an empty
    // list.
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
    if (args[0] == "print")
        return RunPrint(rest, out, err);
#endif
    if (args[0] == "--help" || args[0] == "-h") {
        Help(out);
        return 0;
    }
    err << "sheetex-cli: unknown command \"" << args[0] << "\"\n";
    Usage(err);
    return 2;
}
