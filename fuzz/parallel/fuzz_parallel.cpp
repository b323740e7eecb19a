// Reads the bytes as a KDW or a DXF file (the first byte's lowest bit picks which) once on one
// thread and once in parts on two to five (its next bits), and stops the fuzzer where the two
// drawings differ: in their result, messages, layers, or any entity's kind, layer, attributes and
// box.
#include "drawkdw.h"
#include "kdwformat.h"
#include "messages.h"
#include "parallelparts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

struct TRead {
    bool result = false;
    std::vector<std::string> messages;
    std::string text; // every entity and layer
    bool operator==(const TRead&) const = default;
};

TRead Read(const std::string& path, bool kdw, long long bytes, int threads) {
    TParallelRead::MinBytes = bytes;
    TParallelRead::Threads = threads;
    static const TColorMap map;
    TRecordingMessages messages;
    TMessagesGuard guard(messages);
    TKDWDrawing drawing;
    drawing.Clear();
    drawing.ColorMap = &map;
    TRead read;
    try {
        read.result = kdw ? drawing.ReadKdwFile(path) : drawing.ReadDxfFile(path);
    } catch (const std::exception& e) {
        read.messages.push_back(std::string("threw ") + e.what());
    }
    read.messages.insert(read.messages.end(), messages.messages.begin(), messages.messages.end());
    char line[200];
    for (const TDrawObj* e : drawing.Entities) {
        std::snprintf(line, sizeof line, "%s %p %u %d %.17g %d %d %d %.17g %.17g %.17g %.17g\n",
                      typeid(*e).name(), static_cast<const void*>(e->Layer), e->Color, e->Style,
                      e->Width, e->Tag1, e->Tag2, e->Tag3, e->Box.xmin, e->Box.ymin, e->Box.xmax,
                      e->Box.ymax);
        read.text += line;
    }
    // Layers by name and in order, so that entities name them by their place.
    for (const auto& layer : drawing.Layers) {
        std::snprintf(line, sizeof line, "%p ", static_cast<const void*>(layer.get()));
        const std::string address = line;
        for (std::size_t at = read.text.find(address); at != std::string::npos;
             at = read.text.find(address, at))
            read.text.replace(at, address.size(), layer->Name + " ");
        read.text += "layer " + layer->Name + "\n";
    }
    read.text += "revision " + drawing.RevisionText + "\n";
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static bool once = [] {
        ::unsetenv("QUARMODEL");
        ::unsetenv("QUARRIK");
        return true;
    }();
    (void)once;
    const bool kdw = (data[0] & 1) == 0;
    const int threads = 2 + (data[0] >> 1) % 4;
    static const std::string path = PrivateTempFolder() + "fuzz-parallel";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    }
    const TRead alone = Read(path, kdw, 1LL << 40, 0);
    const TRead parts = Read(path, kdw, 1, threads);
    std::remove(path.c_str());
    if (!(alone == parts))
        std::abort();
    return 0;
}
