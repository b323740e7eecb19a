// Fuzzes what the register reads from outside: a "draw.dat" of either record size, a package
// header, and a whole package archive (entry names, sizes, corrupt archives). The first byte
// picks the form; the rest is the file.

#include "drawdat.h"
#include "drawlist.h"
#include "kdwformat.h"
#include "messages.h"
#include "packageheader.h"
#include "ziptool.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Returns the path of the file it wrote. The stream is closed as the function returns, so the
// bytes are on disk before the caller opens the path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = PrivateTempFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no form byte, and size - 1 below would wrap round to a huge length. With
    // no temporary folder, the names would land in the current directory.
    if (size == 0 || PrivateTempFolder().empty())
        return 0;
    TRecordingMessages messages;
    TMessagesGuard guard(messages);
    // The same byte also sets the options of form 0: 0x3C is 60, so form 0, version "98", nested
    // shown, column 3 - 2 = 1.
    const int form = data[0] % 3;
    if (form == 0) {
        // A model folder holding one category list.
        const std::string model = PrivateTempFolder() + "fuzzmodel";
        // The folder stays between runs; creating it again is no error, and draw.dat is truncated
        // each time.
        std::filesystem::create_directories(model + "/kdw/fab");
        std::string path = model + "/kdw/fab/draw.dat";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data) + 1,
                      static_cast<std::streamsize>(size - 1));
        }
        TRegisterSource source;
        source.folder = model;
        source.version = (data[0] & 4) ? "98" : "97";
        source.showNested = (data[0] & 8) != 0;
        TRegisterPage page{FindCategory("fab")};
        LoadRegisterPage(source, page);
        // The high four bits give -2 to 13, so negative columns are tried too.
        int column = (data[0] >> 4) - 2;
        SortRegisterPage(page, column, 0);
        source.zipMode = 2;
        // Without rows, size() - 1 would wrap round; with one row both values are 0.
        if (!page.rows.empty())
            SetRowStatus(page, {0, page.rows.size() - 1}, 2, source);
        TDrawDat dat;
        dat.Version = source.version;
        if (dat.Open(path, false))
            dat.ListNames();
    } else if (form == 1) {
        std::string path = WriteInput("fuzzheader.txt", data + 1, size - 1);
        TPackageHeader header;
        ReadHeaderFile(path, header);
        TPackageOptions options;
        ApplyPackageHeader(header, options);
        header.Version();
        std::remove(path.c_str());
    } else {
        std::string path = WriteInput("fuzz.kdz", data + 1, size - 1);
        TZipTool tool(PrivateTempFolder() + "fuzzpackage");
        // The entry is extracted whether or not the look-up finds it.
        if (tool.OpenPackageFile(path) && !tool.Root().empty()) {
            tool.RootContains("kdw/fab/B1.kdw");
            tool.ExtractDrawing("kdw/fab/B1.kdw");
        }
        std::remove(path.c_str());
    }
    return 0;
}
