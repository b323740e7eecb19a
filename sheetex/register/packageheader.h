#pragma once
// The package header ("header.txt", CR LF lines): creation date, creator, model version, base
// package, hide-not-included and packaged-xrefs switches; and the package options kept in the
// settings.

#include <ctime>
#include <string>
#include <vector>

class TZipTool;

struct TPackageOptions {
    std::string createPackagesIn; // may hold "%MODEL%"
    std::string extractPackagesTo;
    bool hideNotIncluded = false;     // creation; header line 5
    bool includeCamData = false;      // creation
    bool packagedXRefsCreate = false; // creation; header line 6
    bool hideMissing = false;         // viewing
    bool packagedXRefsView = false;   // viewing
    bool overwriteOnExtract = false;
    bool deleteCancelledOnExtract = false;
    // A package header can force the two viewing switches; their boxes are then disabled.
    bool hideMissingLocked = false;
    bool packagedXRefsViewLocked = false;
};

enum class THeaderRead { Missing, Invalid, Valid };

struct TPackageHeader {
    std::vector<std::string> lines;

    std::string Line(std::size_t number) const; // 1-based; empty when missing
    std::string Version() const;                // line 3, "97" when missing
    std::string BasePackage() const { return Line(4); }
};

// Reads a header file. Fewer than two lines is invalid; a missing file is Missing.
THeaderRead ReadHeaderFile(const std::string& path, TPackageHeader& header);
// Writes the lines with CR LF through a temporary file renamed into place.
bool WriteHeaderFile(const std::string& path, const TPackageHeader& header);

// The six lines of a new package's header.
TPackageHeader NewPackageHeader(std::time_t created, const std::string& creator,
                                const std::string& version, bool hideNotIncluded,
                                bool packagedXRefs);
// "DD/MM/YYYY hh:mm:ss" in local time.
std::string FormatHeaderDate(std::time_t when);
// The login name of the user, for header line 2.
std::string CreatorName();

// Lines 5 and 6 of a header applied to the viewing options (forcing and locking them).
void ApplyPackageHeader(const TPackageHeader& header, TPackageOptions& options);
// Closing a package unlocks the viewing switches.
void ReleasePackageHeader(TPackageOptions& options);

// Writes "header.txt" into the package root of the temporary folder and puts it into the
// package; for a version "98" model also "mod/memsticks.fe". Shows "Cannot create package
// header file !" on any error.
bool WritePackageHeader(TZipTool& tool, const std::string& version, const std::string& creator,
                        const TPackageOptions& options, std::time_t now);

// Sets line 4 of the header in the temporary folder to the package file's name. With put, the
// header is put into the package at once. Shows the Part's texts for a short header or errors.
bool SetParentPackage(TZipTool& tool, const std::string& packageFile, bool put);
