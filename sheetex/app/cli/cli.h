#pragma once
// sheetex-cli: GUI-free commands on drawing files.
//   sheetex-cli info FILE [--entities] [--colormap FILE] [--model DIR] [--prefer-model-xrefs]
//   sheetex-cli write IN OUT.kdw [--layer NAME]
// Exit status: 0 done, 1 the file could not be read, 2 bad usage.

#include <iosfwd>
#include <string>
#include <vector>

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The info command; args are the words after "info".
int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The write command; args are the words after "write".
int RunWrite(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The export command (built with the Qt parts); args are the words after "export".
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
