// Feeds arbitrary bytes to the DXF reader, once without and once with a colour map (which
// switches on the colour handling), then computes the extents.
#include "drawdxf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const TColorMap map;
    for (const TColorMap* colours : {static_cast<const TColorMap*>(nullptr), &map}) {
        TDXFDrawing drawing;
        drawing.Clear();
        drawing.ColorMap = colours;
        drawing.ReadDxfText(text, "fuzz.dxf");
        // A second read appends, with a prefix, as for an external reference.
        drawing.LayerPrefix = "$X|";
        drawing.ReadDxfText(text, "fuzz.dxf");
        drawing.ComputeExtents();
    }
    return 0;
}
