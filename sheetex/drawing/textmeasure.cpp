#include "textmeasure.h"

#include <cmath>

namespace {
TScreenTextMeasure& Current() {
    static TScreenTextMeasure measure;
    return measure;
}
} // namespace

void SetScreenTextMeasure(TScreenTextMeasure measure) {
    Current() = std::move(measure);
}

int MeasureScreenText(const std::string& face, int pixelHeight, std::u16string_view text) {
    if (Current())
        return Current()(face, pixelHeight, text);
    // Without a screen: a typical fixed-pitch character is 0.6 x the pixel height wide.
    return static_cast<int>(
        std::lround(0.6 * std::abs(pixelHeight) * static_cast<double>(text.size())));
}
