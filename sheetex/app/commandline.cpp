/*
 * Turns the program's arguments into a decision without acting on it: the words are joined to one
 * path, and a lower-case copy of it is searched for known extensions. Requests for help or version
 * are recognized separately, and their texts are supplied here too.
 */
#include "commandline.h"

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The words "My" and "Plan.KDW" give the path "My Plan.KDW" and the rule Drawing; the path keeps
// its case, as only the tests use the lower-case copy.
TCommandLine ClassifyCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine result;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i)
            result.path += ' ';
        result.path += arguments[i];
    }
    const std::string lower = LowerAscii(result.path);
    auto has = [&](const char* part) { return lower.find(part) != std::string::npos; };
    // The order matters. Extensions match anywhere in the path, so "a.zip/b.dxf" is a Drawing, not
    // a Package.
    if (arguments.empty())
        result.rule = TCommandLineRule::None;
    else if (lower == "/ns") {
        result.rule = TCommandLineRule::NoSplash;
        result.tile = false;
    } else if (has(".kdw") || has(".flx") || has(".dxf"))
        result.rule = TCommandLineRule::Drawing;
    else if (!has(".kdz") && !has(".zip"))
        result.rule = TCommandLineRule::ModelFolder;
    else
        result.rule = TCommandLineRule::Package;
    return result;
}

// The comparison is exact: other case or a second argument gives None.
TInfoRequest InfoRequest(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1)
        return TInfoRequest::None;
    if (arguments[0] == "--help" || arguments[0] == "-h")
        return TInfoRequest::Help;
    if (arguments[0] == "--version")
        return TInfoRequest::Version;
    return TInfoRequest::None;
}

std::string UsageText() {
    return "Usage: sheetex [PATH | /ns]\n"
           "Quarrik Drawing Viewer: views Quarrik KDW drawings and DXF drawings.\n"
           "\n"
           "  PATH        a drawing (.kdw, .dxf) to open; a FelixCad drawing (.flx) is handed\n"
           "              to the desktop's program for it; a Quarrik model folder becomes the\n"
           "              current model; a drawing package (.kdz, .zip) is opened for\n"
           "              review; a path with blanks may be given quoted or not\n"
           "  /ns         start without the splash window\n"
           "  --help      show this text\n"
           "  --version   show the version\n";
}

std::string VersionText() {
    return "Quarrik Drawing Viewer - Version 15\n";
}
