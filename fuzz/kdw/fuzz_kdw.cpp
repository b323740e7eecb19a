// Fuzzes the KDW reader in its two forms: a file read with everything it draws on, and text
// pasted into an open drawing. The first byte picks the form; the rest is the file or the text.
// Whatever was read is also written back through the writer.

#include "drawkdw.h"
#include "kdwformat.h"
#include "messages.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static bool once = [] {
        ::unsetenv("QUARMODEL");
        ::unsetenv("QUARRIK");
        return true;
    }();
    (void)once;
    TRecordingMessages messages;
    TMessagesGuard guard(messages);
    const bool paste = (data[0] & 1) != 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    TKDWDrawing drawing;
    if (paste) {
        drawing.Reading = true;
        drawing.PasteFromText(text);
        drawing.CopyToText();
    } else {
        // A private file of its own in the private temporary folder.
        std::string path = PrivateTempFolder() + "fuzz.kdw";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
        }
        drawing.LoadDrawing(path);
        std::remove(path.c_str());
    }
    drawing.ComputeExtents();
    drawing.FormatDrawing(nullptr);
    if (drawing.Layers.Count() > 0)
        drawing.FormatDrawing(drawing.Layers[0]);
    return 0;
}
