#pragma once
// The register's data: the rows of one category page read from its "draw.dat", with the
// package membership of each drawing, and the page's sort order.

#include "drawdat.h"
#include "statuscodes.h"

#include <functional>
#include <string>
#include <vector>

struct TRegisterRow {
    int record = 0;       // record number in the "draw.dat"
    std::string name{};   // caption
    std::string status{}; // as shown: the first status code when the field is blank
    std::string description{};
    std::string length{};
    std::string quantity{};
    std::string form{};
    std::string revision{};
    std::string date{};   // as shown
    std::string issued{}; // as shown
    bool nested = false;
    std::vector<std::string> attributes{}; // 50 user attributes
    int state = 0;                         // 0 not in the package, 1 in it, 2 with its notes
    bool exists = false;                   // the drawing file is in the model or the package
};

struct TRegisterPage {
    const TCategory* category = nullptr;
    std::vector<TRegisterRow> rows{};
    bool loaded = false;
};

// Where and how pages are read.
struct TRegisterSource {
    std::string folder{};  // the register folder (model folder or extracted package root)
    std::string version{}; // "97" or "98"
    int zipMode = 0;       // 0 model, 1 package being filled, 2 package under review, 3 review copy
    bool felixCad = false; // drawings are ".flx" files
    bool hideMissing = false;
    bool showNested = false;
    bool checkFiles = false; // fill `exists` in modes 0 and 1 even when not hiding
    // Whether the package (or its base package) holds an entry, given relative to the root
    // ("kdw/fab/B1.kdw"); used in modes 1 to 3.
    std::function<bool(const std::string&)> packageHolds;
    const TStatusCodes* codes = nullptr; // built-in codes when none
};

class TZipTool;

// The register source of an opened package: its extracted root, version, mode and entries.
TRegisterSource PackageRegisterSource(const TZipTool& tool);

// The drawing file name of a record: name + ".kdw", or ".flx" for FelixCad models.
std::string DrawingFileName(const TRegisterSource& source, const std::string& name);

// Fills the page from kdw/{key}/draw.dat below the register folder. False when the file could
// not be opened (the page is then empty).
bool LoadRegisterPage(const TRegisterSource& source, TRegisterPage& page);

// The texts of a row's columns after the caption, as the page shows them (the "Scale" column of
// drawing pages is empty; the user attribute is the chosen attribute).
std::vector<std::string> ColumnTexts(const TCategory& category, const TRegisterRow& row,
                                     int userAttribute);

// Sorts the rows by ListCompare with the program-wide sort column (which may be reset to -1).
void SortRegisterPage(TRegisterPage& page, int& sortColumn, int userAttribute);
