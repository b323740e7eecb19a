#include "stringutils.h"

#include "charmask.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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
// Parts are short (numbers of a record line): a plain loop beats a library search per part.
template <typename F> void ForEachPart(std::string_view text, char separator, F&& f) {
    const char* start = text.data();
    const char* end = start + text.size();
    for (const char* p = start; p != end; ++p) {
        if (*p == separator) {
            f(std::string_view(start, static_cast<size_t>(p - start)));
            start = p + 1;
        }
    }
    f(std::string_view(start, static_cast<size_t>(end - start)));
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

// The common number forms of drawing files, parsed without the general machinery. Each scanner
// reads one number from p up to `stop` (or the end) and leaves p there; it returns false for
// anything unusual, which the general parser then handles with its own checks and messages.

inline void SkipBlanks(const char*& p, const char* end) {
    while (p < end && IsSpace(*p))
        ++p;
}

// Blanks, a sign, at most 9 digits, blanks.
bool ScanInt(const char*& p, const char* end, char stop, int& value) {
    SkipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    const char* first = p;
    int v = 0;
    while (p < end) {
        unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9)
            break;
        if (p - first == 9)
            return false;
        v = v * 10 + static_cast<int>(digit);
        ++p;
    }
    if (p == first)
        return false;
    SkipBlanks(p, end);
    if (p < end && *p != stop)
        return false;
    value = negative ? -v : v;
    return true;
}

// Plain decimals ("-12.375", "5", ".5") whose digits fit a double exactly, with at most 15
// digits: the quotient of two exact doubles is correctly rounded, so the value is the one the
// general parser gives. Exponents and longer mantissas go to the general parser.
bool ScanDecimal(const char*& p, const char* end, char stop, double& value) {
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    SkipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; p < end; ++p) {
        unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit <= 9) {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + digit;
            decimals += point;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    SkipBlanks(p, end);
    if (p < end && *p != stop)
        return false;
    double v = static_cast<double>(mantissa) / Powers[decimals];
    value = negative ? -v : v;
    return true;
}

// Eight characters from q on as a little-endian word, with zero bytes for those past the end.
inline std::uint64_t Word8(const char* q, const char* end) {
    std::uint64_t word = 0;
    if (end - q >= 8) {
        std::memcpy(&word, q, 8);
        return word;
    }
    if (q >= end)
        return 0;
    std::memcpy(&word, end - 8, 8);
    return word >> (8 * (8 - (end - q)));
}

constexpr std::uint64_t EachByte = 0x0101010101010101ULL;

// How many of a word's first characters are digits (8 when all are), and the digit values.
inline int LeadingDigits(std::uint64_t word, std::uint64_t& values) {
    values = word ^ (EachByte * '0');
    const std::uint64_t nonDigit =
        (((values & (EachByte * 0x7F)) + EachByte * 0x76) | values) & (EachByte * 0x80);
    return nonDigit ? std::countr_zero(nonDigit) >> 3 : 8;
}

// The number spelt by the first count (1 to 8) digit values of a word.
inline std::uint64_t DigitsValue(std::uint64_t values, int count) {
    std::uint64_t v = values << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
         ((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
        32;
    return v;
}

// The same plain decimals as ScanDecimal, eight characters at a time: no branch per digit. It
// reads whole 8-byte words, so the text must hold at least eight characters; it returns false,
// leaving p alone, for anything but an optional minus, up to 7 digits, and an optional point and
// up to 7 digits, followed by `stop` or the end; ScanDecimal then decides.
bool ScanDecimalWords(const char*& p, const char* end, char stop, double& value) {
    static constexpr std::uint64_t Scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    const char* q = p;
    const bool negative = q < end && *q == '-';
    q += negative;
    std::uint64_t values = 0;
    const int whole = LeadingDigits(Word8(q, end), values);
    if (whole == 8)
        return false;
    std::uint64_t mantissa = whole ? DigitsValue(values, whole) : 0;
    q += whole;
    int decimals = 0;
    if (q < end && *q == '.') {
        ++q;
        decimals = LeadingDigits(Word8(q, end), values);
        if (decimals == 8)
            return false;
        if (decimals)
            mantissa = mantissa * Scale[decimals] + DigitsValue(values, decimals);
        q += decimals;
    }
    if (whole + decimals == 0 || (q < end && *q != stop))
        return false;
    const double v = static_cast<double>(mantissa) / Powers[decimals];
    value = negative ? -v : v;
    p = q;
    return true;
}

// A short line of plain decimals ("85972.381,973.220,-11"), all at once. Scanning number after
// number makes each wait for the end of the one before; here masks of the line's commas and
// points give every number's extent first, so the processor works on several numbers together.
// Returns -1, for the general path to decide, for anything else: more than max numbers, lines of
// 64 characters or more, or numbers that are not a minus, up to 8 digits and a point and up to 7
// digits. The values are those of ScanDecimal: the same exact mantissa over the same power of ten.
constexpr std::size_t ShortLine = 63;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ReadAheadInPlace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool ReadAheadInPlace = false;
#else
constexpr bool ReadAheadInPlace = true;
#endif
#else
constexpr bool ReadAheadInPlace = true;
#endif

// The first count (0 to 8) characters at text, all digits, as a number; text has 8 readable
// bytes. A mask test, not a count of the leading digits: that keeps a line's numbers apart.
inline bool DigitsAt(const char* text, int count, std::uint64_t& value) {
    if (count == 0) {
        value = 0;
        return true;
    }
    std::uint64_t values = 0;
    std::memcpy(&values, text, 8);
    values ^= EachByte * '0';
    const std::uint64_t nonDigit =
        (((values & (EachByte * 0x7F)) + EachByte * 0x76) | values) & (EachByte * 0x80);
    const std::uint64_t wanted = count == 8 ? ~0ULL : (1ULL << (8 * count)) - 1;
    if (nonDigit & wanted)
        return false;
    value = DigitsValue(values, count);
    return true;
}

// The number in text[first, stop); text has 8 readable bytes past stop.
inline bool NumberAt(const char* text, int first, int stop, std::uint64_t points, double& value) {
    static constexpr std::uint64_t Scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    if (first == stop)
        return false;
    const bool negative = text[first] == '-';
    first += negative;
    const std::uint64_t within = points & ((1ULL << stop) - 1) & ~((1ULL << first) - 1);
    const int point = within ? std::countr_zero(within) : stop;
    const int whole = point - first;
    const int decimals = within ? stop - point - 1 : 0;
    if (whole > 8 || decimals > 7 || whole + decimals == 0)
        return false;
    std::uint64_t mantissa = 0, fraction = 0;
    if (!DigitsAt(text + first, whole, mantissa) || !DigitsAt(text + point + 1, decimals, fraction))
        return false;
    mantissa = mantissa * Scale[decimals] + fraction;
    const double v = static_cast<double>(mantissa) / Powers[decimals];
    value = negative ? -v : v;
    return true;
}

int QuickNumbers(std::string_view line, double* values, int max) {
    if constexpr (std::endian::native != std::endian::little)
        return -1;
    const std::size_t size = line.size();
    if (size == 0 || size > ShortLine)
        return -1;
    // Every read takes whole blocks of 8 or 64 characters, up to 72 from the line's start. Within
    // the line's memory page such reads cannot fault, so the line is mostly read where it is; a
    // line nearer a page's end, and every line in checking builds, is copied first.
    const char* text = line.data();
    char copy[64 + 8];
    if (!ReadAheadInPlace || (reinterpret_cast<std::uintptr_t>(text) & 4095) > 4096 - 72) {
        std::memset(copy, 0, sizeof copy);
        std::memcpy(copy, text, size);
        text = copy;
    }
    const std::uint64_t inLine = (1ULL << size) - 1;
    const std::uint64_t points = CharMask64(text, '.') & inLine;
    std::uint64_t stops = (CharMask64(text, ',') & inLine) | (1ULL << size);
    int count = 0;
    int first = 0;
    for (;;) {
        const int stop = std::countr_zero(stops);
        if (count == max || !NumberAt(text, first, stop, points, values[count]))
            return -1;
        ++count;
        if (static_cast<std::size_t>(stop) == size)
            return count;
        first = stop + 1;
        stops &= stops - 1;
    }
}

// A scanner for a text of `size` characters: the word scanner where it may be used.
inline auto DecimalScanner(std::size_t size) {
    return [words = std::endian::native == std::endian::little &&
                    size >= 8](const char*& p, const char* end, char stop, double& value) {
        return (words && ScanDecimalWords(p, end, stop, value)) || ScanDecimal(p, end, stop, value);
    };
}

template <typename T, typename Scan> bool QuickWhole(std::string_view text, T& value, Scan scan) {
    const char* p = text.data();
    return scan(p, p + text.size(), '\0', value) && p == text.data() + text.size();
}

// A whole list of separated numbers in one pass; -1 when any part is unusual or there are more
// than max parts, and the caller falls back to the general path.
template <typename T, typename Scan>
int QuickList(std::string_view line, char separator, T* values, int max, Scan scan) {
    const char* p = line.data();
    const char* end = p + line.size();
    int count = 0;
    for (;;) {
        if (count == max || !scan(p, end, separator, values[count]))
            return -1;
        ++count;
        if (p == end)
            return count;
        ++p; // the separator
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
    if (QuickWhole(text, value, DecimalScanner(text.size())))
        return true;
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
    if (QuickWhole(text, value, ScanInt))
        return true;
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

namespace {

template <typename F> void ForEachField(std::string_view line, F&& f) {
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') {
            quoted = !quoted;
        } else if (line[i] == ',' && !quoted) {
            f(line.substr(start, i - start));
            start = i + 1;
        }
    }
    f(line.substr(start));
}

} // namespace

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    ForEachField(line, [&](std::string_view field) { fields.emplace_back(field); });
    return fields;
}

int SplitFieldViews(std::string_view line, std::string_view* fields, int max) {
    int count = 0;
    ForEachField(line, [&](std::string_view field) {
        if (count < max)
            fields[count] = field;
        ++count;
    });
    return count;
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
    if (int count = QuickNumbers(line, values, max); count >= 0)
        return count;
    if (int count = QuickList(line, ',', values, max, DecimalScanner(line.size())); count >= 0)
        return count;
    return ParseAtMost([&](auto&& f) { ForEachPart(line, ',', f); }, ParseDouble, values, max, 0);
}

int ParseIntegers(std::string_view line, int* values, int max) {
    if (int count = QuickList(line, ',', values, max, ScanInt); count >= 0)
        return count;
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
