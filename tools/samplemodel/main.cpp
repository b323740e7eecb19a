// samplemodel: writes the sample models of a model folder.
//   samplemodel FOLDER           FOLDER/sample.mrv and its version-1 copy FOLDER/sample_v1.mrv
//   samplemodel --large FILE [N] a synthetic model of N bodies (100000 when not given)
//   samplemodel --large-unique FILE [N]  the same with a solid of its own for every body
//   samplemodel --help           the usage, nothing written
// Exit status: 0 written, 1 a file could not be written, 2 bad usage.

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "modeldoc.h"
#include "modelmessages.h"
#include "samplebuild.h"

namespace {

class PrintedMessages : public KelMessages {
public:
    void Message(const std::string& text) override { std::cerr << text << "\n"; }
};

constexpr const char* kUsage =
    "usage: samplemodel FOLDER\n       samplemodel --large FILE [BODIES]\n"
    "       samplemodel --large-unique FILE [BODIES]\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

// A body count: digits only, at least 1.
bool ParseCount(std::string_view text, int& n) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    return ec == std::errc() && ptr == end && n > 0;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        }
    PrintedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
    if (!args.empty() && (args[0] == "--large" || args[0] == "--large-unique")) {
        int n = 100000;
        if (args.size() < 2 || args.size() > 3 || args[1].starts_with('-') ||
            (args.size() == 3 && !ParseCount(args[2], n)))
            return Usage();
        BuildLargeModel(doc, n, args[0] == "--large-unique");
        return doc.WriteModelFile(args[1]) ? 0 : 1;
    }
    // Any other word starting with "-" is an option this program does not know.
    if (args.size() != 1 || args[0].starts_with('-'))
        return Usage();
    const std::string& folder = args[0];
    BuildSampleFrame(doc);
    if (!doc.WriteModelFile(folder + "/sample.mrv"))
        return 1;
    if (!WriteBytes(folder + "/sample_v1.mrv", doc.ModelBytes(1))) {
        std::cerr << "Cannot write the file \"" << folder << "/sample_v1.mrv\".\n";
        return 1;
    }
    return 0;
}
