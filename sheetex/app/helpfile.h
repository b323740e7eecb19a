#pragma once
// Finding the help file: the program's folder, then $QUARDOC, then "quardoc" two levels above
// the program's folder; names tried are the three-letter language abbreviation + "sheetex.chm",
// its first two letters + "sheetex.chm", then "sheetex.chm".

#include <optional>
#include <string>

struct THelpPlaces {
    std::string programFolder;
    std::optional<std::string> quardoc; // the environment variable QUARDOC when set
    std::string language;               // three letters, e.g. "ENU"
};

// Looks for one file name; name becomes the full path of the last candidate tried (found or
// not) and the result says whether it exists. Names are matched without regard to case.
bool FindHelpFile(std::string& name, const THelpPlaces& places);

// Tries the three names in order and returns the path of the first found, or of the last tried.
std::string LocateHelpFile(const THelpPlaces& places, bool* found = nullptr);

// The places of this process (program folder, QUARDOC, the locale's language abbreviation).
THelpPlaces CurrentHelpPlaces();
