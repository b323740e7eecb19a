// Feeds arbitrary bytes to the DXF reader, once without and once with a colour map (which
// switches on the colour handling), then computes the extents. The first read of each goes
// through a file, so that the file buffer (a few bytes in fuzz builds) is refilled and grown.
#include "drawdxf.h"
#include "kdwformat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const TColorMap map;
    // A private file of its own in the private temporary folder.
    static const std::string path = PrivateTempFolder() + "fuzz.dxf";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    for (const TColorMap* colours : {static_cast<const TColorMap*>(nullptr), &map}) {
        TDXFDrawing drawing;
        drawing.Clear();
        drawing.ColorMap = colours;
        drawing.ReadDxfFile(path);
        // A second read appends, with a prefix, as for an external reference.
        drawing.LayerPrefix = "$X|";
        drawing.ReadDxfText(text, "fuzz.dxf");
        drawing.ComputeExtents();
    }
    std::remove(path.c_str());
    return 0;
}
