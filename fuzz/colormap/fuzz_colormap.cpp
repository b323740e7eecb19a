// Fuzzes the colour map reader: any text as a colour map file, then every look-up the drawing
// windows and the KDW writer make with the map.

#include "colours.h"
#include "drawkdw.h"
#include "messages.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TRecordingMessages messages;
    TMessagesGuard guard(messages);
    TColorMap map;
    map.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    if (map.HighestIndex() < 0 || map.HighestIndex() >= TColorMap::Size)
        std::abort();
    for (int i = -1; i <= TColorMap::Size; ++i) {
        const TColor color = map.IndexToColor(i);
        (void)map.GetColorName(i);
        const int index = map.ColorToIndex(color);
        if (i >= 0 && i < TColorMap::Size && (index < 0 || index > i))
            std::abort(); // the lowest index holding the colour
    }

    // The writer's colour indexes come from the map.
    TKDWDrawing drawing;
    drawing.ColorMap = &map;
    for (int i = 0; i <= map.HighestIndex(); i += 17) {
        TLayerDef* layer = drawing.AddLayer("L" + std::to_string(i), i, 0.001, 1);
        drawing.SetCurrentAttrs(layer, map.IndexToColor(i), 0.0, 1);
        drawing.AddLine({double(i), 0}, {double(i), 1});
    }
    drawing.FormatDrawing(nullptr);
    return 0;
}
