#pragma once
// Paths written on Windows: backslash separators, letter case that may differ from the disk.

#include <filesystem>
#include <string>

// The native path of `path` (absolute, or relative to `folder`): separators normalised and each
// component matched to an existing entry ignoring letter case. Components that match nothing are
// kept as written.
std::string KelResolvePath(const std::string& path, const std::string& folder);

// Writes the bytes to a temporary file beside `file` and renames it into place; the new file keeps
// the permissions of the one it replaces. False (and nothing changed) when it cannot be written.
bool KelWriteFileReplacing(const std::string& file, const std::string& bytes);

// Whether the file can be opened for reading.
bool KelCanOpen(const std::string& nativePath);

// A path held as UTF-8 text, as the file system takes it.
inline std::filesystem::path KelPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
// The UTF-8 text of a path.
inline std::string KelPathText(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}
