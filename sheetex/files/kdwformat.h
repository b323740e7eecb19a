#pragma once
// Small pieces shared by the KDW reader and writer: number and string formatting of the file
// format, the names of a drawing's companion files, the private temporary folder and the
// write-then-rename file.

#include <cstdio>
#include <string>
#include <string_view>

// Appends value with three decimals and a point ("%.3f" in any locale).
void AppendFixed3(std::string& out, double value);
// Appends an integer in decimal.
void AppendInt(std::string& out, long long value);
// The text in single quotes with each quote inside doubled.
void AppendQuoted(std::string& out, std::string_view text);

// Replaces the extension ".kdw" (any case) at the end of path by replacement; a path without
// that extension gets replacement appended.
std::string ReplaceKdwExtension(std::string_view path, std::string_view replacement);
// The annotation file of a drawing: ".kdw" replaced by "_NOTES.kdw"; a path that already
// names an annotation file (holds "_NOTES.kdw", any case) is returned unchanged.
std::string AnnotationFileName(std::string_view drawingPath);
// True when the path names a companion that has no external references of its own
// ("_safe.kdw" or "_notes.kdw", any case).
bool IsCompanionPath(std::string_view path);

// A folder private to this process and user (created on first use with owner-only
// permissions, removed at exit), with a trailing separator; empty when none can be made.
const std::string& PrivateTempFolder();

// A file that is written under a temporary name beside its target and renamed into place by
// Commit, so a failed write never leaves a truncated file where a good one was.
class TReplacingFile {
public:
    TReplacingFile() = default;
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    bool Open(const std::string& target);
    bool Write(std::string_view data);
    // Flushes, closes and renames the file over the target; false on any failure (the
    // temporary file is then removed and the target left as it was).
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

private:
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_;
    bool failed_ = false;
};
