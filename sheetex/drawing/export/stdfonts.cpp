/*
 * Picks one of three standard fonts by searching a face name for known words, adds up character
 * widths from that font's table, and turns UTF-16 into the single-byte codes those tables are
 * indexed by. A caller converts a text first and then measures the bytes. The one piece of state
 * is a reverse lookup table, built on first use and constant afterwards.
 */
#include "stdfonts.h"

#include "codepage.h"

#include <array>
#include <cctype>

namespace {

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The characters of the codes 0x80 to 0x9F, looked up backwards.
const std::array<char16_t, 32>& HighControls() {
    static const std::array<char16_t, 32> table = [] {
        std::array<char16_t, 32> t{};
        for (int i = 0; i < 32; ++i) {
            const char byte = static_cast<char>(0x80 + i);
            const std::u16string wide = AnsiToUtf16(std::string_view(&byte, 1));
            t[static_cast<std::size_t>(i)] = wide.empty() ? u'\0' : wide[0];
        }
        return t;
    }();
    return table;
}

} // namespace

TStandardFont StandardFontFor(std::string_view face) {
    // The order of the searches settles mixed names: "DejaVu Sans Mono" becomes Courier through
    // "mono", and "MS Sans Serif" skips the serif words because it has "sans", so it becomes
    // Helvetica.
    std::string lower(face);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"mono", "courier", "console", "consol", "fixed", "typewriter"})
        if (Contains(lower, word))
            return TStandardFont::Courier;
    if (!Contains(lower, "sans"))
        for (const char* word : {"times", "roman", "serif", "georgia", "garamond", "bookman",
                                 "century", "palatino", "schoolbook"})
            if (Contains(lower, word))
                return TStandardFont::TimesRoman;
    for (const char* word : {"sans", "arial", "helvetica", "verdana", "tahoma", "calibri", "segoe",
                             "gothic", "swiss", "frutiger", "univers"})
        if (Contains(lower, word))
            return TStandardFont::Helvetica;
    return TStandardFont::Courier;
}

long StandardTextWidth(TStandardFont font, std::string_view winAnsi) {
    const unsigned short* widths = MetricsOf(font).widths;
    long total = 0;
    for (char c : winAnsi) {
        // Without the unsigned cast a code such as 0xE9 could be negative; with it the width is
        // read at index 201.
        const unsigned char code = static_cast<unsigned char>(c);
        if (code >= 32)
            total += widths[code - 32];
    }
    return total;
}

std::string Utf16ToWinAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Each UTF-16 unit gives one byte, so a surrogate pair comes out as two question marks. A
        // table slot left at 0 cannot match here, because 0 takes the branch above.
        char found = '?';
        const auto& high = HighControls();
        for (std::size_t i = 0; i < high.size(); ++i)
            if (high[i] == c) {
                found = static_cast<char>(0x80 + i);
                break;
            }
        out.push_back(found);
    }
    return out;
}
