// The options several commands share.

#include "cli.h"
#include "colours.h"
#include "winpath.h"

#include <algorithm>
#include <ostream>

// Every word counts, even one standing as an option's value: "--font -h" asks for help.
bool WantsHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// When the file is not found, map is left as it was.
bool LoadColorMapOption(const std::string& file, TColorMap& map, std::ostream& err) {
    auto path = FindFile(file);
    if (!path) {
        err << "sheetex-cli: " << file << ": colour map file not found\n";
        return false;
    }
    map.LoadFromFile(*path);
    return true;
}
