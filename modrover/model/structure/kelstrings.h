#pragma once
// Text helpers of the model: model texts are Windows-1252 bytes as read from the file.

#include <string>
#include <string_view>

// Windows-1252 bytes as UTF-8; the five undefined bytes become U+FFFD.
std::string KelAnsiToUtf8(std::string_view ansi);
// UTF-8 as Windows-1252 bytes; what the code page cannot hold, and bytes that are not UTF-8,
// become "?".
std::string KelUtf8ToAnsi(std::string_view utf8);
