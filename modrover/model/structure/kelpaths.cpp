/*
 * Turns paths with Windows separators and loose letter case into names that exist on disk, and
 * reads and replaces files under such names. Text is converted with KelPath before each file
 * system call and with KelPathText on the way back, so callers handle UTF-8 strings alone. File
 * system errors are taken as error codes and end up as a plain result.
 */
#include "kelpaths.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Folds only A to Z, so accented letters must match byte for byte.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::string KelResolvePath(const std::string& path, const std::string& folder) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    fs::path result;
    if (!p.empty() && p[0] == '/')
        result = "/";
    else
        result = folder.empty() ? fs::path(".") : KelPath(folder);

    bool found = true; // whether `result` still names an existing folder
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos)
            end = p.size();
        const std::string part = p.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            result /= KelPath(part);
            continue;
        }
        std::error_code ec;
        // The exact spelling is tried first, and the folder is read only when that fails. With
        // "steel/a1.dwg" on disk, "Steel\A1.DWG" resolves to "steel/a1.dwg".
        if (found && !fs::exists(result / KelPath(part), ec)) {
            std::string match;
            for (fs::directory_iterator it(result, ec), last; !ec && it != last; it.increment(ec)) {
                const std::string name = KelPathText(it->path().filename());
                if (SameIgnoringCase(name, part)) {
                    match = name;
                    break;
                }
            }
            if (!match.empty()) {
                result /= KelPath(match);
                continue;
            }
            // Nothing below a missing component can exist, so the remaining names are appended
            // without further lookups.
            found = false;
        }
        result /= KelPath(part);
    }
    return KelPathText(result.lexically_normal());
}

bool KelCanOpen(const std::string& nativePath) {
    std::error_code ec;
    const fs::path p = KelPath(nativePath);
    // On some platforms a stream opens on a directory without an error, so directories are ruled
    // out first.
    if (fs::is_directory(p, ec))
        return false;
    std::ifstream in(p, std::ios::binary);
    return in.is_open();
}

bool KelWriteFileReplacing(const std::string& file, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::random_device rd;
    const fs::path target = KelPath(file);
    // The temporary file sits in the target's own folder because a rename cannot cross file
    // systems.
    const fs::path temp = KelPath(file + "." + std::to_string(rd() % 1000000u) + ".tmp");
    bool ok = false;
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.flush();
            ok = static_cast<bool>(out);
        }
    }
    std::error_code ec;
    if (ok) {
        std::error_code statusError;
        const fs::file_status old = fs::status(target, statusError);
        if (!statusError && fs::exists(old))
            fs::permissions(temp, old.permissions(), statusError);
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    // This covers a failed write as well as a failed rename.
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}
