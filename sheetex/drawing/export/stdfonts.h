#pragma once
// The standard PDF fonts that vector files name instead of embedding a font: which one stands in
// for a face, their widths for the WinAnsi codes, and texts converted to WinAnsi bytes.

#include <string>
#include <string_view>

enum class TStandardFont { Helvetica, Courier, TimesRoman };

struct TStandardFontMetrics {
    const char* name;
    // Advance widths in thousandths of the font size for the codes 32 to 255.
    const unsigned short* widths;
    int averageWidth;
    int top;
    int bottom;
};

// Indexed by TStandardFont.
extern const TStandardFontMetrics StandardFontMetrics[3];

// The standard font for a face name: serif faces take Times, sans-serif faces Helvetica, and
// typewriter and unknown faces Courier (drawings ask for their texts with a fixed pitch, which
// gives a typewriter face wherever the named one is missing).
TStandardFont StandardFontFor(std::string_view face);

inline const TStandardFontMetrics& MetricsOf(TStandardFont font) {
    return StandardFontMetrics[static_cast<int>(font)];
}

// Width of WinAnsi bytes in thousandths of the font size (control codes have no width).
long StandardTextWidth(TStandardFont font, std::string_view winAnsi);

// UTF-16 to WinAnsi (Windows-1252) bytes; characters outside the code page become '?'.
std::string Utf16ToWinAnsi(std::u16string_view text);
