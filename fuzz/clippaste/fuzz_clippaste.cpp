// Fuzzes the paste of clipboard text into a drawing window: the text is read as KDW into an
// open drawing, everything pasted must land on the mark-up layer, and the selection is copied
// back as clipboard text and cut.

#include "drawkdw.h"
#include "markupfiles.h"
#include "messages.h"

#include <cstdint>
#include <cstdlib>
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
    const std::string text(reinterpret_cast<const char*>(data), size);

    // An open drawing as a window holds it: its own layer locked, the mark-up layer not.
    TKDWDrawing drawing;
    drawing.Reading = true;
    TLayerDef* own = drawing.AddLayer("0", 7, 0.001, 1);
    drawing.SetCurrentAttrs(own, RGBColor(255, 255, 255), 0.0, 1);
    drawing.AddLine({0, 0}, {1000, 1000});
    drawing.LockAllLayers();
    TLayerDef* markup = drawing.AddLayer("$REDLINE", 1, 0.001, 1);
    markup->Locked = false;
    drawing.ComputeExtents();
    drawing.Modified = false;

    const int pasted = PasteMarkupText(drawing, *markup, text);
    if (pasted != drawing.SelectionCount() || SelectedMarkupCount(drawing, *markup) != pasted)
        std::abort(); // something pasted off the mark-up layer
    for (const auto& layer : drawing.Layers)
        if (layer.get() != markup && !layer->Locked)
            std::abort();
    if (pasted == 0 && drawing.Modified)
        std::abort();
    drawing.CopyToText();
    drawing.DeleteSelection();
    drawing.ComputeExtents();
    drawing.FormatDrawing(markup);
    return 0;
}
