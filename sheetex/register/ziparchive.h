#pragma once
// One zip archive file behind a small interface over libzip. Every change writes a complete new
// archive beside the old one and renames it into place, so an interrupted change leaves the old
// archive whole. Entry names use '/' separators; names stored with '\' are read as '/'.

#include <functional>
#include <string>
#include <vector>

struct TZipAddItem {
    std::string source; // file on disk
    std::string entry;  // name inside the archive
};

class TZipArchive {
public:
    TZipArchive() = default;
    explicit TZipArchive(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    bool HasFile() const { return !path_.empty(); }

    // The entry names in archive order. False (with the reason) when the archive cannot be read.
    bool ReadEntries(std::vector<std::string>& names, std::string& error) const;

    // Adds or replaces entries, deflated at level 9; sources that are not regular files are
    // skipped. With truncate the archive starts empty. The number added, or -1 on error.
    int Add(const std::vector<TZipAddItem>& items, std::string& error, bool truncate = false);
    // Deletes the entries (names matched ignoring letter case); the number deleted, or -1.
    int Delete(const std::vector<std::string>& entries, std::string& error);

    // Extracts the entries (names matched ignoring letter case) below folder with their folder
    // names, overwriting. An entry whose name would leave the folder (absolute, "..", a drive
    // letter) or that is a symbolic link is refused: its name is added to refused and nothing
    // is written for it. Each file is written beside its target and renamed into place. The
    // number of files extracted, or -1 when the archive cannot be read.
    int Extract(const std::string& folder, const std::vector<std::string>& entries,
                std::string& error, std::vector<std::string>* refused = nullptr) const;

    // Called with a fraction 0..1 while a change is written.
    std::function<void(double)> progress;

private:
    std::string path_;
};

// The entry name split into safe relative components ('\' and '/' both separate); empty when
// the name is absolute, holds a drive letter or a ".." component, or names nothing.
std::vector<std::string> SafeEntryComponents(const std::string& name);
