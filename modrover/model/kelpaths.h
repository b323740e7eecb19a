#pragma once
// Paths written on Windows: backslash separators, letter case that may differ from the disk.

#include <string>

// The native path of `path` (absolute, or relative to `folder`): separators normalised and each
// component matched to an existing entry ignoring letter case. Components that match nothing are
// kept as written.
std::string KelResolvePath(const std::string& path, const std::string& folder);

// Whether the file can be opened for reading.
bool KelCanOpen(const std::string& nativePath);
