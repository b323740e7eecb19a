/*
 * Finds files by folder and mask, deletes folder trees and turns a path into a single name.
 * ForEachFile splits its argument into folder and mask, resolves the folder and hands both to
 * Walk, which tests names through MatchesMask and calls itself for subfolders. A folder that
 * cannot be listed is passed over silently.
 */
#include "fileutils.h"

#include "stringutils.h"
#include "winpath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only, whatever the locale; other bytes must match exactly.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Match(std::string_view name, std::string_view mask) {
    // Iterative wildcard match with one back-tracking point for the last '*'.
    size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || Upper(mask[m]) == Upper(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            // Let the last '*' take one more character and retry what follows it. With "abcbc" and
            // "a*bc", the first "bc" leaves the mask used up too early, so the star grows to "bc"
            // and the final "bc" matches.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

void Walk(const fs::path& folder, const std::string& mask,
          const std::function<void(const std::string&)>& action, bool recurse) {
    // Names are gathered before the first action call, so action may add or delete files without
    // disturbing the iteration.
    std::vector<fs::path> files, folders;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec)
        return;
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            // A link to a folder is not entered; one pointing to a parent would recurse without
            // end.
            if (recurse && !it->is_symlink(typeError))
                folders.push_back(it->path());
        } else if (it->is_regular_file(typeError) &&
                   MatchesMask(it->path().filename().string(), mask)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& f : files)
        action(f.string());
    for (const auto& d : folders)
        Walk(d, mask, action, recurse);
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Match alone would require a dot for "*.*" and so reject "README".
    if (mask == "*.*" || mask == "*")
        return true;
    return Match(name, mask);
}

void ForEachFile(std::string_view pathWithMask,
                 const std::function<void(const std::string&)>& action, bool recurse) {
    std::string folderPart = ExtractFilePath(pathWithMask);
    std::string mask = ExtractFileName(pathWithMask);
    if (mask.empty())
        mask = "*.*";
    std::string folder = folderPart.empty() ? std::string(".") : folderPart;
    auto found = FindFolder(folder);
    if (!found)
        return;
    Walk(fs::path(*found), mask, action, recurse);
}

bool DeleteTree(std::string_view folder) {
    if (folder.empty())
        return false;
    std::error_code ec;
    fs::path p(NormaliseSeparators(folder));
    // symlink_status does not follow links, so a link given as the folder itself is refused and
    // its target stays.
    if (!fs::is_directory(fs::symlink_status(p, ec)))
        return false;
    fs::remove_all(p, ec);
    return !ec;
}

// "C:\a/b.kdw" becomes "C$_a_b.kdw".
std::string FlattenPath(std::string_view path) {
    std::string result(path);
    for (char& c : result) {
        if (c == ':')
            c = '$';
        else if (c == '\\' || c == '/')
            c = '_';
    }
    return result;
}
