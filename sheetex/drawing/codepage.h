#pragma once
// Drawing texts are kept as read, in the Windows-1252 code page, and converted only when drawn.

#include <cstddef>
#include <string>
#include <string_view>

// Windows-1252 bytes to UTF-16, at most maxChars characters.
std::u16string AnsiToUtf16(std::string_view text, std::size_t maxChars = 1023);
// Windows-1252 bytes to UTF-8.
std::string AnsiToUtf8(std::string_view text);
// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view text);
