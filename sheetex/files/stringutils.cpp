#include "stringutils.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

inline bool IsSpace(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

inline char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Calls f(part) for each part of text between separators.
template <typename F> void ForEachPart(std::string_view text, char separator, F&& f) {
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            f(text.substr(start));
            return;
        }
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

template <typename F> void ForEachWord(std::string_view text, F&& f) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            f(text.substr(start, i - start));
    }
}

} // namespace

std::string_view TrimView(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = Upper(c);
    return result;
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = Lower(c);
    return result;
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

bool TryParseDouble(std::string_view text, double& value) {
    text = TrimView(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // Only plain decimal numbers: no "inf" or "nan" words.
    char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(first == '.' || (first >= '0' && first <= '9')))
        return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return false;
    value = v;
    return true;
}

bool TryParseInt(std::string_view text, int& value) {
    text = TrimView(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    int v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return false;
    value = v;
    return true;
}

double ParseDouble(std::string_view text) {
    double v = 0;
    if (!TryParseDouble(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

int ParseInt(std::string_view text) {
    int v = 0;
    if (!TryParseInt(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    if (line.find('\'') == std::string_view::npos) {
        ForEachPart(line, ',', [&](std::string_view part) { fields.emplace_back(part); });
        return fields;
    }
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') {
            quoted = !quoted;
        } else if (line[i] == ',' && !quoted) {
            fields.emplace_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.emplace_back(line.substr(start));
    return fields;
}

namespace {

// Parses every part that `forEach` hands out into values, at most max of them. Returns the
// count, or `tooManyResult` when the text holds more than max parts.
template <typename T, typename ForEach, typename Parse>
int ParseAtMost(ForEach&& forEach, Parse&& parse, T* values, int max, int tooManyResult) {
    int count = 0;
    bool tooMany = false;
    forEach([&](std::string_view part) {
        if (tooMany)
            return;
        if (count >= max) {
            tooMany = true;
            return;
        }
        values[count++] = parse(part);
    });
    return tooMany ? tooManyResult : count;
}

} // namespace

int ParseNumbers(std::string_view line, double* values, int max) {
    return ParseAtMost([&](auto&& f) { ForEachPart(line, ',', f); }, ParseDouble, values, max, 0);
}

int ParseIntegers(std::string_view line, int* values, int max) {
    return ParseAtMost([&](auto&& f) { ForEachPart(line, ',', f); }, ParseInt, values, max, 0);
}

int ParseSpacedNumbers(std::string_view text, double* values, int max) {
    return ParseAtMost([&](auto&& f) { ForEachWord(text, f); }, ParseDouble, values, max, -1);
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    ForEachWord(text, [&](std::string_view word) { words.emplace_back(word); });
    return words;
}

std::string Unquote(std::string_view field) {
    std::string result;
    if (field.empty() || field.front() != '\'')
        return result;
    for (size_t i = 1; i < field.size(); ++i) {
        if (field[i] == '\'') {
            if (i + 1 < field.size() && field[i + 1] == '\'') {
                result += '\'';
                ++i;
            } else {
                break;
            }
        } else {
            result += field[i];
        }
    }
    return result;
}

std::string JoinFields(const std::vector<std::string>& items) {
    if (items.empty())
        return " ";
    std::string result;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            result += ',';
        result += items[i];
    }
    return result;
}

const char* YesNo(bool value) {
    return value ? "Yes" : "No";
}

bool IsYes(std::string_view text) {
    return text == "Yes";
}

std::string ReplaceChar(std::string_view text, char a, char b) {
    std::string result(text);
    for (char& c : result)
        if (c == a)
            c = b;
    return result;
}

std::string ReplaceFirst(std::string_view text, std::string_view old,
                         std::string_view replacement) {
    std::string result(text);
    if (old.empty() || text.size() < old.size())
        return result;
    size_t pos = result.find(old);
    if (pos != std::string::npos)
        result.replace(pos, old.size(), replacement);
    return result;
}

int PosNoCase(std::string_view part, std::string_view text) {
    if (part.empty() || part.size() > text.size())
        return 0;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < part.size() && Upper(text[i + j]) == Upper(part[j]))
            ++j;
        if (j == part.size())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string FormatDouble(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}
