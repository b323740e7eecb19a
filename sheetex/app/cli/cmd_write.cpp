// sheetex-cli write IN OUT [--layer NAME] [--colormap FILE]: reads a KDW or DXF drawing and
// writes it as a KDW file, whole or one layer of it (the form of an annotation file).

#include "cli.h"
#include "colours.h"
#include "drawkdw.h"
#include "messages.h"
#include "streammessages.h"
#include "stringutils.h"
#include "winpath.h"

#include <optional>
#include <ostream>

namespace {

// The length test comes first because the subtraction would wrap around for a text shorter than
// the tail.
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           SameTextNoCase(text.substr(text.size() - tail.size()), tail);
}

} // namespace

std::string WriteUsage() {
    return "usage: sheetex-cli write IN OUT.kdw [--layer NAME] [--colormap FILE]\n";
}

std::string WriteHelp() {
    return WriteUsage() +
           "Reads a KDW or DXF drawing as a drawing window does and writes it as a KDW file (to a\n"
           "temporary file renamed into place), whole or one layer of it in the form of an\n"
           "annotation file. The reader's messages go to the error stream; prints OUT when done.\n"
           "  --layer NAME     write only the entities of this layer\n"
           "  --colormap FILE  colour map for the colour indexes read and written (without one\n"
           "                   every colour index written is 0)\n";
}

// Status 2 stands for wrong arguments or a colour map that does not load, 1 for a drawing that
// cannot be read or written. The target's name goes to out only after the write succeeded, so its
// presence there confirms the file.
int RunWrite(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << WriteHelp();
        return 0;
    }
    std::vector<std::string> files;
    // The optional keeps "not given" apart from an empty value: an empty --layer is still looked
    // up as a layer name.
    std::optional<std::string> layerName;
    std::optional<std::string> colorMapFile;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--layer" || args[i] == "--colormap") {
            if (i + 1 >= args.size()) {
                err << "sheetex-cli write: " << args[i] << " needs a value\n" << WriteUsage();
                return 2;
            }
            (args[i] == "--layer" ? layerName : colorMapFile) = args[i + 1];
            // Steps over the value so that it is not taken for a file; a value may therefore begin
            // with "--" itself.
            ++i;
        } else if (args[i].size() > 2 && args[i].compare(0, 2, "--") == 0) {
            err << "sheetex-cli write: unknown option \"" << args[i] << "\"\n" << WriteUsage();
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        err << "sheetex-cli write: give one drawing to read and one file to write\n"
            << WriteUsage();
        return 2;
    }
    TColorMap map;
    if (colorMapFile && !LoadColorMapOption(*colorMapFile, map, err))
        return 2;
    const std::string& in = files[0];
    const std::string& target = files[1];
    // The extension alone picks the reader. It is tested before the file is looked for, so
    // "plan.txt" gets the message about the format whether or not it exists.
    bool dxf = EndsWithNoCase(in, ".dxf");
    if (!dxf && !EndsWithNoCase(in, ".kdw")) {
        err << "sheetex-cli: " << in << ": not a drawing file this program reads (.kdw, .dxf)\n";
        return 1;
    }
    auto path = FindFile(in);
    if (!path) {
        err << "sheetex-cli: " << in << ": no such file\n";
        return 1;
    }

    TStreamMessages messages(err);
    TMessagesGuard guard(messages);
    TKDWDrawing drawing;
    drawing.Clear();
    // The drawing holds only a pointer; map is declared before it and so outlives it.
    if (colorMapFile)
        drawing.ColorMap = &map;
    bool ok = false;
    try {
        // A DXF file in which no section was found counts as unreadable, even if the reader itself
        // reports success.
        ok = dxf ? drawing.ReadDxfFile(*path) && drawing.SectionsRead > 0
                 : drawing.LoadDrawing(*path);
    } catch (const EFOpenError& e) {
        err << "sheetex-cli: " << in << ": " << e.what() << "\n";
        return 1;
    }
    if (!ok) {
        err << "sheetex-cli: " << in << ": the drawing could not be read\n";
        return 1;
    }
    drawing.ComputeExtents();

    // Stays null without --layer, which asks WriteDrawing for the whole drawing. A name that is
    // not found ends the command before the target is written.
    const TLayerDef* layer = nullptr;
    if (layerName) {
        layer = drawing.Layers.Find(*layerName);
        if (!layer) {
            err << "sheetex-cli: " << in << ": no layer \"" << *layerName << "\"\n";
            return 1;
        }
    }
    if (!drawing.WriteDrawing(target, layer))
        return 1;
    out << target << "\n";
    return 0;
}
