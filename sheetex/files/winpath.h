#pragma once
// Paths named by data files are Windows paths: backslash separators, and names whose letter case
// may differ from the disk. These helpers find the file the Windows program would have opened.

#include <optional>
#include <string>
#include <string_view>

// Backslashes become the platform separator ('/' here); runs of separators collapse to one
// (a leading pair, a network path, is kept).
std::string NormaliseSeparators(std::string_view path);

// The existing file or folder the path names, matching each name ignoring ASCII letter case
// where no exact match exists. A relative path is taken against base (the current folder when
// base is empty). Nothing when no such file or folder exists.
std::optional<std::string> ResolvePath(std::string_view path, std::string_view base = {});

// ResolvePath limited to regular files or to folders.
std::optional<std::string> FindFile(std::string_view path, std::string_view base = {});
std::optional<std::string> FindFolder(std::string_view path, std::string_view base = {});

// The file name part of a Windows or POSIX path (after the last '\', '/' or ':').
std::string ExtractFileName(std::string_view path);
// The folder part including its trailing separator, empty when there is none.
std::string ExtractFilePath(std::string_view path);
