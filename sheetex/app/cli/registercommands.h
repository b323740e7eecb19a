#pragma once
// sheetex-cli commands on model folders, drawing packages and mail:
//   sheetex-cli register MODEL_DIR_OR_PACKAGE [--nested] [--hide-missing]
//   sheetex-cli package create|list|add|remove|extract|status ...
//   sheetex-cli mail FILE... --to "A; B" [--cc ...] [--subject S] [--body-file F] [--smtp
//   HOST:PORT]
// Each prints JSON; exit status 0 done, 1 failed (with the message), 2 bad usage.

#include <iosfwd>
#include <string>
#include <vector>

int RunRegister(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunPackage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunMail(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage lines of these commands.
const char* RegisterCommandsUsage();
