/*
 * Opens a model and writes its geometry as STL or GLB, chosen by the ending of the output name.
 * The arguments are checked before the model is opened, so bad usage ends with status 2 and no
 * file read.
 */
#include <iostream>
#include <string>
#include <vector>

#include "kelexport.h"
#include "kelscenegeometry.h"
#include "modeldoc.h"
#include "modelmessages.h"
#include "view_commands.h"

namespace {
// Only s is lowered, so tail has to be given in lower case: "PART.STL" matches ".stl".
bool EndsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

class PrintedMessages : public KelMessages {
public:
    void Message(const std::string& text) override { std::cerr << text << "\n"; }
};
} // namespace

int RunExportCommand(const std::vector<std::string>& args) {
    if (args.size() != 2 || !(EndsWith(args[1], ".stl") || EndsWith(args[1], ".glb"))) {
        std::cerr << "usage: modrover-cli export FILE OUT.stl|OUT.glb\n";
        return 2;
    }
    // Declared before the guard and the document, so it is destroyed after both.
    PrintedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
    if (!doc.Open(args[0]))
        return 1;
    const KelSceneGeometry geometry(doc);
    // An empty string means the export succeeded.
    const std::string error = EndsWith(args[1], ".stl") ? KelExportStl(doc, geometry, args[1])
                                                        : KelExportGlb(doc, geometry, args[1]);
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}
