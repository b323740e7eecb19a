// samplemodel: writes the sample models of a model folder.
//   samplemodel FOLDER           FOLDER/sample.mrv and its version-1 copy FOLDER/sample_v1.mrv
//   samplemodel --large FILE [N] a synthetic model of N bodies (100000 when not given)

#include <fstream>
#include <iostream>
#include <string>

#include "modeldoc.h"
#include "modelmessages.h"
#include "samplebuild.h"

namespace {

class PrintedMessages : public KelMessages {
public:
    void Message(const std::string& text) override { std::cerr << text << "\n"; }
};

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    PrintedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
    if (argc >= 3 && std::string(argv[1]) == "--large") {
        const int n = argc >= 4 ? std::stoi(argv[3]) : 100000;
        BuildLargeModel(doc, n);
        return doc.WriteModelFile(argv[2]) ? 0 : 1;
    }
    if (argc != 2) {
        std::cerr << "usage: samplemodel FOLDER\n       samplemodel --large FILE [BODIES]\n";
        return 2;
    }
    const std::string folder = argv[1];
    BuildSampleFrame(doc);
    if (!doc.WriteModelFile(folder + "/sample.mrv"))
        return 1;
    if (!WriteBytes(folder + "/sample_v1.mrv", doc.ModelBytes(1))) {
        std::cerr << "Cannot write the file \"" << folder << "/sample_v1.mrv\".\n";
        return 1;
    }
    return 0;
}
