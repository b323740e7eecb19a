/*
 * Checks the text helpers that split, parse and format the comma-separated fields of a drawing
 * line. Numbers are the main concern: they must match std::from_chars to the last bit, stop at the
 * end of the view they are given, and ignore the locale. Parsers report too many values through
 * their return count, but throw EConvertError on malformed text. The locale test relies on
 * CommaLocale, which changes state of the whole process and puts it back when it leaves scope.
 */
#include "runprogram.h"
#include "stringutils.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using Fields = std::vector<std::string>;

TEST(FilesStrings, SplitFieldsQuotesAndCommas) {
    struct Case {
        const char* line;
        Fields fields;
    };
    const Case cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"1,2,", {"1", "2", ""}},
        {"", {""}},
        {"10,20,'a,b',2.5,0", {"10", "20", "'a,b'", "2.5", "0"}},
        {"'it''s, here',1", {"'it''s, here'", "1"}},
        // An unterminated quote protects the rest of the line.
        {"1,'a,b", {"1", "'a,b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitFields(c.line), c.fields) << c.line;
        // Room for two fields only: the returned count is still that of the whole line, five for
        // "10,20,'a,b',2.5,0", while no more than two views are filled.
        std::string_view views[2];
        ASSERT_EQ(SplitFieldViews(c.line, views, 2), static_cast<int>(c.fields.size())) << c.line;
        EXPECT_EQ(views[0], c.fields[0]) << c.line;
    }
}

TEST(FilesStrings, UnquoteTakesTextUpToClosingQuote) {
    EXPECT_EQ(Unquote("'abc'"), "abc");
    EXPECT_EQ(Unquote("'it''s'"), "it's");
    EXPECT_EQ(Unquote("'abc' trailing"), "abc");
    // Without an opening quote there is no quoted text, so the result is empty; a missing closing
    // quote, as in the next case, takes the rest.
    EXPECT_EQ(Unquote("abc"), "");
    EXPECT_EQ(Unquote("'open"), "open");
    EXPECT_EQ(Unquote(""), "");
}

TEST(FilesStrings, ParseNumbersCountsAndLimits) {
    double v[4] = {};
    EXPECT_EQ(ParseNumbers("1,2.5,-3,4e2", v, 4), 4);
    EXPECT_DOUBLE_EQ(v[1], 2.5);
    EXPECT_DOUBLE_EQ(v[3], 400);
    EXPECT_EQ(ParseNumbers(" 1 , 2 ", v, 4), 2);
    // Five numbers where at most four are asked: 0.
    EXPECT_EQ(ParseNumbers("1,2,3,4,5", v, 4), 0);
    EXPECT_THROW(ParseNumbers("1,x,3", v, 4), EConvertError);
    // An empty field is an error, not a zero.
    EXPECT_THROW(ParseNumbers("1,,3", v, 4), EConvertError);
    EXPECT_THROW(ParseNumbers("1,nan", v, 4), EConvertError);

    int n[7] = {};
    EXPECT_EQ(ParseIntegers("1,2,3,4,5,-120,7", n, 7), 7);
    EXPECT_EQ(n[5], -120);
    EXPECT_EQ(ParseIntegers("1,2,3,4,5,6,7,8", n, 7), 0);
    EXPECT_THROW(ParseIntegers("1,2.5", n, 7), EConvertError);
}

// Plain decimals take a short path; every value must be the one the general parser gives, to the
// last bit, or a read and written drawing would drift.
TEST(FilesStrings, NumbersMatchTheGeneralParserToTheBit) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    // Edge cases for the short path: missing digits on one side of the point, signed zero, leading
    // zeros, exponents, and more digits than a double holds. 9007199254740993 is 2^53 + 1, which
    // lies halfway between two doubles and has to be rounded.
    std::vector<std::string> texts = {".5",
                                      "5.",
                                      "-0.0",
                                      "+7.25",
                                      "0.1",
                                      "123456789012.345",
                                      "1234567890123456",
                                      "0.30000000000000004",
                                      "-9007199254740993",
                                      "12345678.5",
                                      "1.23456789",
                                      "9999999.9999999",
                                      "-0000000.0000001",
                                      "00000001.5",
                                      "1e5",
                                      "-1.25E-3"};
    for (int i = 0; i < 20000; ++i) {
        int decimals = static_cast<int>(random() % 8);
        // At most 15 digits, so the digits read as a whole number stay below 2^53 and are exact in
        // a double.
        std::string digits = std::to_string(random() % 1000000000000000ULL);
        // The point goes in counted from the right: "12345" with two decimals becomes "123.45". A
        // number with too few digits stays whole.
        if (decimals > 0 && static_cast<int>(digits.size()) > decimals)
            digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
        texts.push_back((random() % 2 ? "-" : "") + digits);
    }
    for (const std::string& text : texts) {
        double expected = 0;
        // std::from_chars does not accept a leading "+", so the reference value is read without
        // it.
        std::string_view plain = text.front() == '+' ? std::string_view(text).substr(1) : text;
        std::from_chars(plain.data(), plain.data() + plain.size(), expected);
        double single = 0, list[2] = {};
        ASSERT_TRUE(TryParseDouble(text, single)) << text;
        // Here the number is followed by a comma, a different end condition from the end of the
        // text.
        ASSERT_EQ(ParseNumbers(text + ", 1", list, 2), 2) << text;
        // Last in a line, the number runs up to the line's end.
        double last[2] = {};
        ASSERT_EQ(ParseNumbers("1," + text, last, 2), 2) << text;
        // Bits are compared because == would take -0.0 and 0.0 for equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(last[1]), std::bit_cast<std::uint64_t>(expected))
            << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(single), std::bit_cast<std::uint64_t>(expected))
            << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(list[0]), std::bit_cast<std::uint64_t>(expected))
            << text;
    }

    int n[3] = {};
    EXPECT_EQ(ParseIntegers(" +7 ,-0, 2147483647", n, 3), 3);
    EXPECT_EQ(n[0], 7);
    // The largest 32-bit value is still accepted; the larger number in the next case throws
    // instead of wrapping.
    EXPECT_EQ(n[2], 2147483647);
    EXPECT_THROW(ParseIntegers("1,99999999999", n, 3), EConvertError);
    EXPECT_THROW(ParseIntegers("1,- 5", n, 3), EConvertError);
    // The trailing comma makes a third, empty field, which fails although the count is within the
    // limit.
    EXPECT_THROW(ParseIntegers("1,2,", n, 3), EConvertError);
    double v[2] = {};
    EXPECT_THROW(ParseNumbers("1.2.3", v, 2), EConvertError);
    EXPECT_THROW(ParseNumbers("-.", v, 2), EConvertError);
    // The bad field comes first in some texts and last in others, since the two positions end
    // differently. Hexadecimal "0x1p3" and "nan" are refused although C's strtod reads both.
    for (const char* bad : {"12.5x,1.0000000", "1.0000000,12.5.", "1.0000000,-", "--1.5,1.000000",
                            "1.000000,1..5", "1.0000000,nan", "1.0000000,0x1p3"})
        EXPECT_THROW(ParseNumbers(bad, v, 2), EConvertError) << bad;
    // The whole text has to be one number, so even a trailing comma makes it fail.
    for (const char* bad : {"12345.5x", "-1234.5.", "--1234.5", "12345..5", "12.34567,"})
        EXPECT_FALSE(TryParseDouble(bad, v[0])) << bad;

    // A line is mostly a view into the reader's buffer: what follows it there is not read.
    const std::string buffer = "10.5,-2.25\n7.75,8.5,9.125.,x";
    double three[3] = {};
    // The first 10 characters are "10.5,-2.25"; the line break after them lies outside the view.
    EXPECT_EQ(ParseNumbers(std::string_view(buffer).substr(0, 10), three, 3), 2);
    EXPECT_EQ(three[1], -2.25);
    // Eight characters from position 11 are "7.75,8.5". Reading on would meet ",9.125.", a third
    // field that is malformed.
    EXPECT_EQ(ParseNumbers(std::string_view(buffer).substr(11, 8), three, 3), 2);
    EXPECT_EQ(three[1], 8.5);
}

TEST(FilesStrings, SpacedNumbersAndWords) {
    double v[3] = {};
    EXPECT_EQ(ParseSpacedNumbers("  100   50 ", v, 3), 2);
    EXPECT_DOUBLE_EQ(v[0], 100);
    EXPECT_DOUBLE_EQ(v[1], 50);
    // Too many numbers give -1 here, where ParseNumbers gives 0; 0 means that the text held none.
    EXPECT_EQ(ParseSpacedNumbers("1 2 3 4", v, 3), -1);
    EXPECT_EQ(ParseSpacedNumbers("", v, 3), 0);
    EXPECT_THROW(ParseSpacedNumbers("1 b", v, 3), EConvertError);
    EXPECT_EQ(SplitWords("  100  50 c:\\a\\stamp.kdw "), (Fields{"100", "50", "c:\\a\\stamp.kdw"}));
    EXPECT_TRUE(SplitWords("   ").empty());
}

TEST(FilesStrings, SmallConversions) {
    // An empty list gives a single space, not an empty string.
    EXPECT_EQ(JoinFields({}), " ");
    EXPECT_EQ(JoinFields({"a"}), "a");
    EXPECT_EQ(JoinFields({"a", "", "c"}), "a,,c");
    EXPECT_STREQ(YesNo(true), "Yes");
    EXPECT_STREQ(YesNo(false), "No");
    EXPECT_TRUE(IsYes("Yes"));
    EXPECT_FALSE(IsYes("yes"));
    EXPECT_FALSE(IsYes("Yes "));
    EXPECT_EQ(ReplaceChar("a\\b\\c", '\\', '/'), "a/b/c");
    EXPECT_EQ(ReplaceFirst("a.kdw.kdw", ".kdw", ".xrf"), "a.xrf.kdw");
    EXPECT_EQ(ReplaceFirst("a.KDW", ".kdw", ".xrf"), "a.KDW");
    EXPECT_EQ(ReplaceFirst("ab", "abc", "x"), "ab");
    // Positions count from 1, so the "_" after "c:\x\a" is at 7, and 0 is left to mean not found.
    // An empty search text counts as not found.
    EXPECT_EQ(PosNoCase("_SAFE.kdw", "c:\\x\\a_safe.KDW"), 7);
    EXPECT_EQ(PosNoCase("zz", "abc"), 0);
    EXPECT_EQ(PosNoCase("", "abc"), 0);
}

TEST(FilesStrings, FormatDoubleReadsBackExactly) {
    for (double d : {0.1, 1.0 / 3.0, -1e-300, 123456789.125, 0.0, -0.0, 1e22}) {
        std::string text = FormatDouble(d);
        EXPECT_EQ(ParseDouble(text), d) << text;
        // A comma in the text would split the number into two fields when the line is read again.
        EXPECT_EQ(text.find(','), std::string::npos);
    }
}

namespace {

// Switches the C and C++ locale to a comma-decimal one for the scope; generates a German
// locale in a temporary folder when the machine has none installed.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
            // setlocale returns null for a locale that is not installed and leaves the current one
            // in place, so the next name can be tried.
            if (std::setlocale(LC_ALL, name)) {
                active_ = true;
                break;
            }
        }
        if (!active_)
            active_ = Generate();
        // An accepted name is no proof of a decimal comma, so the active locale is asked; with
        // another separator the switch is undone and the test skips.
        if (active_ && std::localeconv()->decimal_point[0] != ',') {
            std::setlocale(LC_ALL, "C");
            active_ = false;
        }
    }
    // The locale belongs to the whole process, so later tests would inherit the comma. This runs
    // before folder_ is destroyed, while a generated locale's files are still in place.
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool Active() const { return active_; }

private:
    bool Generate() {
        namespace fs = std::filesystem;
        // Building the locale needs both its source definition and the tool; without either, the
        // caller ends up inactive.
        if (!fs::exists("/usr/share/i18n/locales/de_DE") || !fs::exists("/usr/bin/localedef"))
            return false;
        const fs::path locale = folder_.path / "de_DE.UTF-8";
        // localedef may warn with a non-zero status yet write the locale.
        if (RunProgram({"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8", locale.string()}) !=
                0 &&
            !fs::exists(locale))
            return false;
        // LOCPATH tells the C library where to look for locales, so it must be set before
        // setlocale. The folder made above bears the name asked for.
        setenv("LOCPATH", folder_.path.c_str(), 1);
        return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    TTempFolder folder_{"files-locale"};
    bool active_ = false;
};

} // namespace

TEST(FilesStrings, NumbersIgnoreCommaDecimalLocale) {
    // Kept in a named variable so that the comma locale lasts to the end of the test.
    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no comma-decimal locale on this machine";
    double v[2] = {};
    EXPECT_EQ(ParseNumbers("1.5,2.25", v, 2), 2);
    EXPECT_DOUBLE_EQ(v[0], 1.5);
    EXPECT_DOUBLE_EQ(v[1], 2.25);
    EXPECT_EQ(FormatDouble(0.5), "0.5");
    double d = 0;
    // Even with a decimal comma active, "1,5" is not one and a half: the comma stays a field
    // separator.
    EXPECT_FALSE(TryParseDouble("1,5", d));
}
