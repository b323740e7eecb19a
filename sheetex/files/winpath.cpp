/*
 * Turns Windows-style paths into names that exist on a case-sensitive disk. ResolvePath normalises
 * the separators, tries the path as written, and if that fails walks it one name at a time, with
 * FindEntry looking each name up in the folder reached so far. FindFile and FindFolder then filter
 * the result by type. No state is kept between calls.
 */
#include "winpath.h"

#include "stringutils.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string NormaliseSeparators(std::string_view path) {
    std::string result;
    result.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i] == '\\' ? '/' : path[i];
        // The i > 1 test spares a second leading separator: "\\srv\\x", typed with pairs
        // throughout, becomes "//srv/x".
        if (c == '/' && !result.empty() && result.back() == '/' && i > 1)
            continue;
        result += c;
    }
    return result;
}

namespace {

bool Exists(const fs::path& p) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    return fs::exists(p, ec);
}

// The entry of folder whose name equals name ignoring case; the exact name is preferred.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
    fs::path exact = folder / name;
    if (Exists(exact))
        return exact;
    std::error_code ec;
    // An empty folder is listed as ".", but the result is still built on the empty path, so
    // relative results gain no "./" prefix.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
    if (ec)
        return std::nullopt;
    std::optional<std::string> best;
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::string entry = it->path().filename().string();
        // Several spellings may match on a case-sensitive disk: take the first in name order
        // so the choice does not depend on the directory's order.
        if (SameTextNoCase(entry, name) && (!best || entry < *best))
            best = entry;
    }
    if (!best)
        return std::nullopt;
    return folder / *best;
}

} // namespace

std::optional<std::string> ResolvePath(std::string_view path, std::string_view base) {
    std::string normal = NormaliseSeparators(path);
    if (normal.empty())
        return std::nullopt;
    fs::path p(normal);
    if (p.is_relative() && !base.empty())
        p = fs::path(NormaliseSeparators(base)) / p;
    if (Exists(p))
        return p.string();

    // For a relative path this is empty, and the walk starts in the current folder.
    fs::path current = p.root_path();
    for (const fs::path& part : p.relative_path()) {
        std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            // Directory iteration does not list "..", so FindEntry could not match it by listing.
            current /= name;
            continue;
        }
        auto found = FindEntry(current, name);
        if (!found)
            return std::nullopt;
        current = *found;
    }
    // A trailing ".." was appended without a lookup, so the finished path is checked here.
    if (!Exists(current))
        return std::nullopt;
    return current.string();
}

std::optional<std::string> FindFile(std::string_view path, std::string_view base) {
    auto found = ResolvePath(path, base);
    std::error_code ec;
    if (found && fs::is_regular_file(*found, ec))
        return found;
    return std::nullopt;
}

std::optional<std::string> FindFolder(std::string_view path, std::string_view base) {
    auto found = ResolvePath(path, base);
    std::error_code ec;
    if (found && fs::is_directory(*found, ec))
        return found;
    return std::nullopt;
}

std::string ExtractFileName(std::string_view path) {
    // Counting ':' as a separator makes "C:B1.kdw" yield "B1.kdw".
    size_t pos = path.find_last_of("\\/:");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string ExtractFilePath(std::string_view path) {
    size_t pos = path.find_last_of("\\/:");
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}
