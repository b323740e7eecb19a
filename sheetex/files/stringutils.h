// The "strings" unit of the drawing formats (named so it does not hide the system <strings.h>).
#pragma once
// Line parsers of the drawing formats and a few text conversions. Numbers are always read with
// a point as decimal separator, whatever the process locale.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A number or integer that does not parse where one is required.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Spaces and control characters removed from both ends.
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
// ASCII upper case; other bytes unchanged.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameTextNoCase(std::string_view a, std::string_view b);

// Number conversion of one value (surrounding spaces allowed, a leading '+' allowed).
// The Try forms return false on anything that is not exactly one number.
bool TryParseDouble(std::string_view text, double& value);
bool TryParseInt(std::string_view text, int& value);
// Throw EConvertError on failure.
double ParseDouble(std::string_view text);
int ParseInt(std::string_view text);

// Comma fields. A line without a single quote splits at every comma; otherwise commas between
// an odd-numbered quote and the next quote do not split (each quote, also each of a doubled
// pair, toggles). Fields keep their quotes; a line ending in a comma gives a final empty field.
std::vector<std::string> SplitFields(std::string_view line);
// The same fields as views into line, without copies: stores the first max of them and returns
// how many there are.
int SplitFieldViews(std::string_view line, std::string_view* fields, int max);

// Comma-separated numbers, split at every comma with no quote handling. Fills at most max
// values and returns the count found, or 0 when the line holds more than max. A part that is
// not a number throws EConvertError.
int ParseNumbers(std::string_view line, double* values, int max);
int ParseIntegers(std::string_view line, int* values, int max);

// Space-separated numbers (runs of spaces separate). Returns the count found, or -1 when the
// text holds more than max. A word that is not a number throws EConvertError.
int ParseSpacedNumbers(std::string_view text, double* values, int max);

// Words split on runs of spaces; no empty words.
std::vector<std::string> SplitWords(std::string_view text);

// A quoted field: the text up to the closing quote, a doubled quote giving one quote. A field
// that does not begin with a quote gives the empty string.
std::string Unquote(std::string_view field);

// The items joined with ","; an empty list gives a single space.
std::string JoinFields(const std::vector<std::string>& items);

const char* YesNo(bool value);
// True only for exactly "Yes".
bool IsYes(std::string_view text);

// Every character a becomes b.
std::string ReplaceChar(std::string_view text, char a, char b);
// The first occurrence of old (case-sensitive) replaced by replacement.
std::string ReplaceFirst(std::string_view text, std::string_view old, std::string_view replacement);
// 1-based position of part in text ignoring ASCII case, 0 if absent (or part is empty).
int PosNoCase(std::string_view part, std::string_view text);

// Shortest text that reads back as exactly the same double ("%.17g" trimmed), always with a
// point.
std::string FormatDouble(double value);
