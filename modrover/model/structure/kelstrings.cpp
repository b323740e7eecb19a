/*
 * Converts model texts between Windows-1252 bytes and UTF-8. Both directions share the table
 * kHigh: one indexes it by byte, the other searches it by code point. Bytes below 0x80 and from
 * 0xA0 up need no table, as their value is already the code point.
 */
#include "kelstrings.h"

namespace {

// Code points of bytes 0x80 to 0x9F; 0 marks the undefined ones.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one to three bytes, enough because the largest code point passed in is 0xFFFD. For
// example, 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::string KelAnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (const char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
        } else if (b < 0xA0) {
            const char16_t c = kHigh[b - 0x80];
            AppendUtf8(out, c ? c : 0xFFFD);
        } else {
            AppendUtf8(out, b);
        }
    }
    return out;
}

std::string KelUtf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a character.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        char32_t c = extra == 0   ? b
                     : extra == 1 ? (b & 0x1F)
                     : extra == 2 ? (b & 0x0F)
                                  : (b & 0x07);
        // A sequence cut off by the end of the text is rejected before its missing bytes are read.
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // After a bad sequence only one byte is skipped, so decoding picks up again at the next
        // possible lead byte.
        i += valid ? static_cast<std::size_t>(extra) + 1 : 1;
        char byte = '?';
        if (valid && (c < 0x80 || (c >= 0xA0 && c <= 0xFF))) {
            byte = static_cast<char>(c);
        } else if (valid) {
            // E2 82 AC decodes to 0x20AC, found at index 0, and so becomes byte 0x80. Without a
            // match the "?" stays.
            for (int k = 0; k < 32; ++k)
                if (kHigh[k] != 0 && kHigh[k] == c)
                    byte = static_cast<char>(0x80 + k);
        }
        out.push_back(byte);
    }
    return out;
}
