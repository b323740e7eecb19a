/*
 * Loading resets the shared record, finds the parameter file and hands its whole text to ReadText,
 * which cuts it into lines for ReadLine to interpret. The reset comes first, so a failed load
 * keeps the new folder but none of the previous model's names.
 */
#include "modelpar.h"

#include "stringutils.h"
#include "winpath.h"

#include <fstream>
#include <sstream>

namespace {

// Handles one line "key=value*rest"; other lines are ignored.
void ReadLine(TModPar& par, std::string_view line) {
    size_t eq = line.find('=');
    size_t star = line.find('*');
    // The "=" at the second character or later, the "*" at least two characters after it.
    if (eq == std::string_view::npos || eq < 1 || star == std::string_view::npos || star < eq + 2)
        return;
    // "%USER1=Zone*x" has "=" at 6 and "*" at 11, giving key "%USER1" and value "Zone".
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1, star - eq - 1));
    if (key.compare(0, 5, "%USER") == 0 && key.size() >= 5) {
        // Names keep line order, whatever follows "%USER" in the key; those past the limit are
        // dropped.
        if (par.UserAttCount < TModPar::MaxUserAtts) {
            par.UserAtts.push_back(value);
            par.UserAttCount++;
        }
    } else if (key == "%FELIX") {
        par.FelixCad = value == "ON";
    }
}

} // namespace

void TModPar::ReadText(std::string_view text) {
    size_t start = 0;
    // Text ending in a newline gives one last empty line, which ReadLine ignores.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ReadLine(*this, line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

TModPar& ModPar() {
    static TModPar instance;
    return instance;
}

bool LoadModelPar(const std::string& modelFolder) {
    TModPar& par = ModPar();
    par.ModelFolder = modelFolder;
    par.FelixCad = false;
    par.UserAttCount = 0;
    par.UserAtts.clear();
    if (modelFolder.empty())
        return false;
    auto path = FindFile("par\\model.par", modelFolder);
    if (!path)
        return false;
    // Binary mode can leave "\r" before each newline; ReadText strips it.
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    par.ReadText(content.str());
    return true;
}
