/*
 * Orders register texts the way a reader expects numbered names to run. AlphaNumericCompare cuts
 * one token at a time from both texts and stops at the first pair that differs. ListCompare picks
 * which text of two rows to compare and which order applies, falling back to the captions.
 */
#include "alphanumeric.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The token starting at pos: a maximal run of digits or of other characters.
std::string_view Token(std::string_view text, std::size_t& pos) {
    // The caller must pass pos inside text. At least one character is then consumed, which
    // guarantees that the comparing loop ends.
    const std::size_t begin = pos;
    const bool digits = IsDigit(text[pos]);
    while (pos < text.size() && IsDigit(text[pos]) == digits)
        ++pos;
    return text.substr(begin, pos - begin);
}

// Digit runs by value, without limit on their length.
int CompareNumbers(std::string_view a, std::string_view b) {
    // One digit is kept, so "000" becomes "0". Without leading zeros the longer run is the larger
    // number, and runs of equal length compare correctly as text; "007" and "7" come out equal.
    while (a.size() > 1 && a[0] == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b[0] == '0')
        b.remove_prefix(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Sign(int c) {
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int AlphaNumericCompare(std::string_view a, std::string_view b) {
    std::size_t pa = 0;
    std::size_t pb = 0;
    while (pa < a.size() && pb < b.size()) {
        const bool da = IsDigit(a[pa]);
        const bool db = IsDigit(b[pb]);
        std::string_view ta = Token(a, pa);
        std::string_view tb = Token(b, pb);
        if (da != db)
            return da ? -1 : 1;
        int c = da ? CompareNumbers(ta, tb) : Sign(ta.compare(tb));
        if (c != 0)
            return c;
    }
    const bool endA = pa >= a.size();
    const bool endB = pb >= b.size();
    if (endA && endB)
        return 0;
    // The text that runs out first sorts first: "B" comes before "B1".
    return endA ? -1 : 1;
}

int ListCompare(std::string_view captionA, const std::vector<std::string>& columnsA,
                std::string_view captionB, const std::vector<std::string>& columnsB,
                int& sortColumn) {
    // sortColumn is a reference, so the reset is visible to the caller and stays in force for
    // later comparisons.
    if (sortColumn >= 0 && (static_cast<std::size_t>(sortColumn) >= columnsA.size() ||
                            static_cast<std::size_t>(sortColumn) >= columnsB.size()))
        sortColumn = -1;
    if (sortColumn < 0)
        return AlphaNumericCompare(captionA, captionB);
    const std::string& a = columnsA[static_cast<std::size_t>(sortColumn)];
    const std::string& b = columnsB[static_cast<std::size_t>(sortColumn)];
    if (sortColumn == 0)
        return Sign(a.compare(b));
    return AlphaNumericCompare(a, b);
}
