#pragma once
// sheetex-cli: GUI-free commands on drawing files.
//   sheetex-cli info FILE [--entities] [--colormap FILE] [--model DIR]
// Exit status: 0 done, 1 the file could not be read, 2 bad usage.

#include <iosfwd>
#include <string>
#include <vector>

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The info command; args are the words after "info".
int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
