#pragma once
// The package engine: a drawing package (".kdz", a zip archive with a text header) being
// created, reviewed or extracted, with its review copy and the private temporary folder in
// which the package's files are unpacked.

#include "packageheader.h"
#include "ziparchive.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// A drawing chosen in the register: category key ("rep" for reports) and name.
struct TDrawingRef {
    std::string key;
    std::string name;
};

enum class TReplaceAnswer { Yes, No, All };
enum class TSaveResult { Saved, NeedsReviewCopy, Failed };

class TZipTool {
public:
    // The temporary folder defaults to a folder inside the process's private temporary folder.
    explicit TZipTool(std::string temporaryFolder = {});
    ~TZipTool();
    TZipTool(const TZipTool&) = delete;
    TZipTool& operator=(const TZipTool&) = delete;

    // Package mode: 0 model, 1 package being filled, 2 package under review, 3 review copy with
    // its base package (no saving).
    int Mode = 0;
    bool Modified = false;

    const std::string& TempFolder() const { return temp_; } // with a trailing '/'
    const std::string& Root() const { return root_; }
    std::string RootFolder() const { return temp_ + root_; }
    const std::string& Version() const { return version_; }
    const TPackageHeader& Header() const { return header_; }
    const std::vector<std::string>& EntriesA() const { return entriesA_; }
    const std::vector<std::string>& EntriesB() const { return entriesB_; }
    const TZipArchive& ArchiveA() const { return a_; }
    const TZipArchive& ArchiveB() const { return b_; }
    const std::set<std::string>& Pending() const { return pending_; }

    // Empties the temporary folder and makes it again (owner only).
    bool ResetTempFolder();

    // Starts a new package at file with the model's "par/model.par"; mode 1.
    bool CreatePackageFile(const std::string& file, const std::string& modelFolder);
    // Takes up an existing package to fill it further (mode 1); false when it cannot be read
    // or has no root.
    bool ContinuePackageFile(const std::string& file);
    // Adds the model's fixed files.
    bool PackModel(const std::string& modelFolder);
    // Adds drawings with their companions, references and (optionally) CAM data; the number
    // of files added, -1 on error.
    int AddDrawings(const std::string& modelFolder, const std::vector<TDrawingRef>& drawings,
                    bool felixCad, bool includeCam);
    // Removes drawings (not their "_SAFE.kdw" companions or references).
    int RemoveDrawings(const std::vector<TDrawingRef>& drawings, bool felixCad, bool includeCam);

    // Opens a package for review: mode 2, or 3 when it is a review copy whose base package is
    // found beside it or given by locateBase (called with the folder and the base's name).
    bool OpenPackageFile(
        const std::string& file,
        const std::function<std::string(const std::string&, const std::string&)>& locateBase = {});

    // Extracts {root}/{name} of archive A into the temporary folder; its path, or empty.
    std::string ExtractPackageFile(const std::string& name);
    // Extracts a drawing with its companions, base drawing and references; its path, or empty.
    std::string ExtractDrawing(const std::string& relative);

    // Marks a changed file of the temporary folder as pending.
    void UpdatePackageFile(const std::string& path);
    // Writes the pending files into the review copy.
    TSaveResult SavePackage();
    // Starts the review copy under a new name.
    bool SaveChangesAs(const std::string& file);
    // Writes one file of the temporary folder into the package at once.
    bool PutPackageFile(const std::string& path);
    // Deletes the entry of one file of the temporary folder.
    bool RemovePackageFile(const std::string& path);
    // Adds a file of the model's parent folder under its path relative to that folder.
    bool AddFileToPackage(const std::string& path, const std::string& modelFolder);
    // Extracts the whole package below folder. Existing files are replaced when overwrite is
    // on, else ask decides. With deleteCancelled, drawings of each extracted list folder that
    // the list no longer names are deleted.
    bool ExtractPackage(const std::string& folder, bool overwrite, bool deleteCancelled,
                        const std::function<TReplaceAnswer(const std::string&)>& ask = {});

    // Calls action for every entry of A and then of B whose name holds the fragment (letter
    // case ignored).
    void ForEachEntry(const std::string& fragment,
                      const std::function<void(const std::string&)>& action) const;
    // Whether A (and in modes 2 and 3, B) holds the path relative to the temporary folder.
    bool Contains(const std::string& relative) const;
    // Contains for a path relative to the root.
    bool RootContains(const std::string& relative) const {
        return Contains(root_ + "/" + relative);
    }

    // Closes the package: the archives are forgotten and the temporary folder emptied.
    void Close();

private:
    bool ReadEntriesA();
    bool ReadEntriesB();
    int ExtractFrom(const TZipArchive& archive, const std::vector<std::string>& entries,
                    const std::string& folder);
    void ExtractMissing(const TZipArchive& archive, const std::string& relative);
    std::vector<std::string> HeaderFiles() const;
    std::string RelativeToTemp(const std::string& path) const;

    std::string temp_;
    std::string root_;
    std::string version_ = "97";
    TPackageHeader header_;
    TZipArchive a_;
    TZipArchive b_;
    std::vector<std::string> entriesA_, entriesB_;
    std::vector<std::string> lowerA_, lowerB_; // sorted, lower case, for lookups
    std::set<std::string> pending_;
};

// The root of a list of entries: the part before "/header.txt" in the last entry holding it.
std::string FindPackageRoot(const std::vector<std::string>& entries);
