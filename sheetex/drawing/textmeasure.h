#pragma once
// Width of a text on a screen canvas, used for the box of font-qualified texts. The Qt canvas
// library installs a real measure; without one, an estimate from the pixel height is used.

#include <functional>
#include <string>
#include <string_view>

// Face name, pixel height, text -> width in pixels.
using TScreenTextMeasure = std::function<int(const std::string&, int, std::u16string_view)>;

// Installs the process-wide measure; an empty function restores the estimate.
void SetScreenTextMeasure(TScreenTextMeasure measure);
int MeasureScreenText(const std::string& face, int pixelHeight, std::u16string_view text);
