#pragma once
// Walking and deleting folders, and flattening a path into one file name.

#include <functional>
#include <string>
#include <string_view>

// Calls action with the full path of every file (not folder) in the folder of pathWithMask
// whose name matches the mask ('*' and '?', letter case ignored; "*.*" matches every name).
// With recurse, also in every subfolder, with the same mask. Files are visited in name order,
// a folder's files before its subfolders.
void ForEachFile(std::string_view pathWithMask,
                 const std::function<void(const std::string&)>& action, bool recurse);

// Deletes every file in the folder and its subfolders, then the folder. Symbolic links are
// removed, never followed. False when something could not be deleted.
bool DeleteTree(std::string_view folder);

// ":" becomes "$", "\" and "/" become "_".
std::string FlattenPath(std::string_view path);

// True when name matches the Windows file mask ('*', '?', case ignored, "*.*" matches all).
bool MatchesMask(std::string_view name, std::string_view mask);
