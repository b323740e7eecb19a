// Fuzzes the reading of an annotation file into an open drawing: whatever the file holds, the
// drawing keeps its name and its own entities, what the file brings lands on the mark-up layer,
// and the mark-up is written back as an annotation file.

#include "drawkdw.h"
#include "kdwformat.h"
#include "markupfiles.h"
#include "messages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool once = [] {
        ::unsetenv("QUARMODEL");
        ::unsetenv("QUARRIK");
        return true;
    }();
    (void)once;
    TRecordingMessages messages;
    TMessagesGuard guard(messages);

    const std::string path = PrivateTempFolder() + "fuzz_NOTES.kdw";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    TKDWDrawing drawing;
    drawing.Reading = true;
    drawing.Name = "B1";
    TLayerDef* own = drawing.AddLayer("0", 7, 0.001, 1);
    drawing.SetCurrentAttrs(own, RGBColor(255, 255, 255), 0.0, 1);
    TDrawObj* first = drawing.AddLine({0, 0}, {1000, 1000});
    drawing.LockAllLayers();
    TLayerDef* markup = drawing.AddLayer("$REDLINE", 1, 0.001, 1);
    markup->Locked = false;
    drawing.Modified = false; // as a window has it after opening

    MergeAnnotationFile(drawing, *markup, path);
    std::remove(path.c_str());
    if (drawing.Name != "B1" || drawing.Modified || first->Layer != own)
        std::abort();
    int index = 0;
    for (const TDrawObj* entity : drawing.Entities)
        if (index++ > 0 && entity->Layer != markup)
            std::abort(); // an annotation off the mark-up layer
    drawing.ComputeExtents();
    drawing.FormatDrawing(markup);
    return 0;
}
