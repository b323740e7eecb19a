#pragma once
// sheetex-cli: GUI-free commands on drawing files.
//   sheetex-cli info FILE [--entities] [--colormap FILE] [--model DIR] [--prefer-model-xrefs]
//   sheetex-cli write IN OUT.kdw [--layer NAME] [--colormap FILE]
//   sheetex-cli export IN OUT [...] (built with the Qt parts)
//   sheetex-cli print IN... (--to OUT.pdf | --printer NAME) [...] (built with the Qt parts)
// Exit status: 0 done, 1 the file could not be read, 2 bad usage. "--help" (or "-h") given to
// the program or to a command prints its help and does nothing else.

#include <iosfwd>
#include <string>
#include <vector>

class TColorMap;

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// True when the words after a command ask for its help.
bool WantsHelp(const std::vector<std::string>& args);

// Loads the colour map file of a --colormap option (found ignoring letter case); false, with
// the reason on err, when there is no such file.
bool LoadColorMapOption(const std::string& file, TColorMap& map, std::ostream& err);

// The usage line of each command ("usage: sheetex-cli ...", ending in a newline), and its
// help: the usage line, what the command does and its options.
std::string InfoUsage();
std::string InfoHelp();
std::string WriteUsage();
std::string WriteHelp();
#ifdef SHEETEX_CLI_EXPORT
std::string ExportUsage();
std::string ExportHelp();
std::string PrintUsage();
std::string PrintHelp();
#endif

// The info command; args are the words after "info".
int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The write command; args are the words after "write".
int RunWrite(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The export command (built with the Qt parts); args are the words after "export".
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The print command (built with the Qt parts); args are the words after "print".
int RunPrint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
