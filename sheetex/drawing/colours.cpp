/*
 * Keeps a palette of indexed colours with their names and fills it from comma-separated text.
 * LoadFromFile tries up to three places, with ResolvePath matching names regardless of case, and
 * hands the content of the first file that opens to LoadFromText. That splits each line, checks
 * its numbers and stores them through SetColor. Loading never clears the map first, so entries a
 * file does not mention keep their earlier values.
 */
#include "colours.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Splits a line at commas; commas between an odd-numbered quote and the next do not split.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
        // The quote switches the state and is still kept in the field: 1,255,0,0,'a,b' gives five
        // fields, the last being 'a,b' with its quotes.
        if (c == '\'')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool ReadInteger(const std::string& text, int& value) {
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    const char* first = t.data();
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over here.
    if (*first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, t.data() + t.size(), value);
    // The number must use up the whole trimmed text, so "12a" and "1.5" fail, as does a value too
    // large for int.
    return error == std::errc() && end == t.data() + t.size();
}

// The name as written on Windows: backslashes become separators, and where the exact name is
// missing each part is looked up ignoring case.
std::string ResolvePath(const std::string& name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    fs::path resolved = fs::path(path).is_absolute() ? fs::path("/") : fs::path(".");
    for (const fs::path& part : fs::path(path).relative_path()) {
        const fs::path exact = resolved / part;
        // A directory listing never yields "." or "..", so these are taken as they stand.
        if (part == "." || part == ".." || fs::exists(exact, ec)) {
            resolved = exact;
            continue;
        }
        bool found = false;
        std::string wanted = part.string();
        for (char& c : wanted)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A folder that cannot be opened sets ec and gives an empty walk, so the part counts as
        // not found.
        for (const auto& entry : fs::directory_iterator(resolved, ec)) {
            std::string candidate = entry.path().filename().string();
            for (char& c : candidate)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (candidate == wanted) {
                resolved = entry.path();
                found = true;
                break;
            }
        }
        if (!found)
            return {};
    }
    return fs::exists(resolved, ec) ? resolved.string() : std::string();
}

std::string FileNamePart(const std::string& name) {
    const auto slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string DefaultProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec).string();
    return exe.parent_path().string();
}

} // namespace

TColorMap::TColorMap() {
    for (int i = 0; i < Size; ++i)
        names_[static_cast<std::size_t>(i)] = std::to_string(i);
    programFolder_ = DefaultProgramFolder();
}

void TColorMap::SetColor(int index, int red, int green, int blue) {
    if (index < 0 || index >= Size)
        return;
    colors_[static_cast<std::size_t>(index)] = RGBColor(red, green, blue);
}

TColor TColorMap::IndexToColor(int index) const {
    // An index out of range gives 0, which a caller cannot tell from a real black entry.
    if (index < 0 || index >= Size)
        return 0;
    return colors_[static_cast<std::size_t>(index)];
}

std::string TColorMap::GetColorName(int index) const {
    if (index < 0 || index >= Size)
        return {};
    return names_[static_cast<std::size_t>(index)];
}

int TColorMap::ColorToIndex(TColor color) const {
    for (int i = 0; i < Size; ++i)
        if (colors_[static_cast<std::size_t>(i)] == color)
            return i;
    return -1;
}

void TColorMap::LoadFromFile(const std::string& fileName) {
    const std::string part = FileNamePart(fileName);
    const fs::path folder(programFolder_);
    // With program folder /opt/app/bin, the third candidate becomes /opt/app/cad3d/colormap/ plus
    // the file-name part.
    const std::string candidates[3] = {
        fileName,
        (folder / part).string(),
        (folder / ".." / "cad3d" / "colormap" / part).lexically_normal().string(),
    };
    for (const std::string& candidate : candidates) {
        if (candidate.empty())
            continue;
        const std::string path = ResolvePath(candidate);
        // A folder also passes the existence test in ResolvePath, so it is ruled out here and the
        // next candidate is tried.
        if (path.empty() || fs::is_directory(path))
            continue;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        std::ostringstream text;
        text << in.rdbuf();
        LoadFromText(text.str());
        return;
    }
}

void TColorMap::LoadFromText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so a Windows line end leaves a carriage return that
        // would otherwise end up in the name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '*')
            continue;
        const std::vector<std::string> fields = SplitFields(line);
        // Lines of up to three fields, blank ones included, are skipped without stopping the load.
        if (fields.size() <= 3)
            continue;
        int values[4];
        // Exactly four fields means the name is missing, which counts as a bad line; entries
        // stored from earlier lines stay, apart from colour 0.
        bool good = fields.size() != 4;
        for (int i = 0; good && i < 4; ++i)
            good = ReadInteger(fields[static_cast<std::size_t>(i)], values[i]);
        if (!good) {
            // A bad line stops the loading; colour 0 is black again.
            colors_[0] = 0;
            return;
        }
        const int index = values[0];
        // Unlike a bad line, an index outside 0 to 255 only loses its own line.
        if (index < 0 || index >= Size)
            continue;
        SetColor(index, values[1], values[2], values[3]);
        // The name is stored untrimmed, and fields after the fifth are ignored.
        names_[static_cast<std::size_t>(index)] = fields[4];
        if (index > highest_)
            highest_ = index;
    }
}
