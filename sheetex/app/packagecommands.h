#pragma once
// The main window's drawing packages: the package engine it owns, and opening, creating,
// saving, closing and extracting a package, adding a file to it and mailing it. The register
// window follows the package through the links it sets in TRegisterLink.

#include "packageheader.h"

#include <functional>
#include <memory>
#include <string>

class TMainForm;
class TZipTool;

// What the register window does when the package changes. Links left empty do nothing.
struct TRegisterLink {
    std::function<void()> show;          // show the register (again), brought forward
    std::function<void()> hide;          // hide it
    std::function<void()> close;         // close it if it is shown
    std::function<void(int)> setZipMode; // the register's `SetZipMode`
    std::function<void(const std::string& folder, const std::string& version)> setFolder;
};

// The package state of the main window.
class TPackageSession {
public:
    TPackageSession();
    ~TPackageSession();
    TPackageSession(const TPackageSession&) = delete;
    TPackageSession& operator=(const TPackageSession&) = delete;

    // The package engine (`TZipForm`): archives, entry lists and the temporary folder.
    TZipTool& Engine() const { return *engine_; }

    TRegisterLink Register;
    // A package header that says "Yes" in line 5 or 6 locks the viewing switch it sets.
    bool hideMissingLocked = false;
    bool packagedXRefsViewLocked = false;
    // Initial folder of the "Save Changes to Package" and "Open" dialogs.
    std::string dialogFolder;
    // The name of the user attribute the register shows in its last column.
    std::string userAttributeName;

private:
    std::unique_ptr<TZipTool> engine_;
};

// The package file filter of the file dialogs (Qt's form).
inline constexpr const char* PackageFileFilter = "Quarrik Drawing Package (*.kdz)";

// The package options of the main window's options, with the locks of the session.
TPackageOptions PackageOptions(const TMainForm& main);

// Sets the package mode of the main window, the engine and the register.
void SetZipMode(TMainForm& main, int mode);
// Whether the open package has changes not yet written into its file.
bool PackageChanged(const TMainForm& main);
// Marks a changed file of the package's temporary folder: the package is then modified.
void MarkPackageFile(TMainForm& main, const std::string& path);

// Opens a package for review ("Cannot open package" on failure; nothing else changes then).
bool OpenPackage(TMainForm& main, const std::string& file);
// Makes a new package of the current model ("Cannot create package" on failure).
bool CreatePackage(TMainForm& main, const std::string& file);
// The save-package question: false when the user cancels. A review copy with its base package
// (mode 3) counts as unchanged.
bool AskSavePackage(TMainForm& main);
// Writes the pending files into the review copy, first asking for its name when there is none.
void SavePackage(TMainForm& main);
// Releases the package: the engine is emptied and the viewing switches are free again.
void ReleasePackage(TMainForm& main);

// The File menu's package commands.
// "Cr&eate Package ...": the initial folder is "Create Packages In" with its first "%MODEL%"
// replaced by the model folder, or the model's "kdz" folder when the setting is empty.
std::string CreatePackageFolder(const std::string& setting, const std::string& modelPath);
void CreatePackageCommand(TMainForm& main);
void AddToPackageCommand(TMainForm& main);
void ExtractPackageCommand(TMainForm& main);
// "Save C&hanges ...": asks for the review copy's name and starts it. False when cancelled or
// when it could not be started.
bool SaveChangesCommand(TMainForm& main);
void ClosePackageCommand(TMainForm& main);
// "Send &Mail ...": the package under review (mode 2) or the active drawing is attached.
void SendMailCommand(TMainForm& main);
