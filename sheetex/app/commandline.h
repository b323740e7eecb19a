#pragma once
// What the command line asks for. Other programs start Sheetex through the shell with one
// path; a path with blanks that was not quoted arrives as several arguments, so every argument
// is joined with single blanks before the rules are applied.

#include <string>
#include <vector>

enum class TCommandLineRule {
    None,        // no arguments: the splash shows, nothing else
    NoSplash,    // "/ns" in any case: nothing, not even tiling
    Drawing,     // holds ".kdw", ".flx" or ".dxf": open that drawing if it exists
    ModelFolder, // neither a drawing nor ".kdz"/".zip": a model folder
    Package      // ".kdz" or ".zip": a drawing package, if it exists
};

struct TCommandLine {
    TCommandLineRule rule = TCommandLineRule::None;
    std::string path; // the arguments joined with single blanks
    // Whether the MDI children are tiled afterwards (given drawing windows do not open
    // maximized).
    bool tile = true;
};

TCommandLine ClassifyCommandLine(const std::vector<std::string>& arguments);

// ASCII lower case (paths are UTF-8; only ASCII letters change).
std::string LowerAscii(std::string text);

// "--help" or "--version" as the only argument; what the program prints for them.
enum class TInfoRequest { None, Help, Version };
TInfoRequest InfoRequest(const std::vector<std::string>& arguments);
std::string UsageText();
std::string VersionText();
