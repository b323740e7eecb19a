// Feeds arbitrary bytes to the model.par reader and to every line parser of the drawing
// formats.
#include "modelpar.h"
#include "stringutils.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TModPar par;
    par.ReadText(text);

    double numbers[8];
    int integers[8];
    try {
        ParseNumbers(text, numbers, 8);
    } catch (const EConvertError&) {
    }
    try {
        ParseIntegers(text, integers, 7);
    } catch (const EConvertError&) {
    }
    try {
        ParseSpacedNumbers(text, numbers, 3);
    } catch (const EConvertError&) {
    }
    for (const std::string& field : SplitFields(text))
        Unquote(field);
    SplitWords(text);
    size_t half = size / 2;
    PosNoCase(text.substr(0, half), text.substr(half));
    ReplaceFirst(text.substr(half), text.substr(0, half), "x");
    double d = 0;
    if (TryParseDouble(text, d) && ParseDouble(FormatDouble(d)) != d)
        __builtin_trap(); // every number printed reads back exactly
    return 0;
}
