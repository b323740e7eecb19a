// sheetex-cli write IN OUT [--layer NAME]: reads a KDW or DXF drawing and writes it as a KDW
// file, whole or one layer of it (the form of an annotation file).

#include "cli.h"
#include "drawkdw.h"
#include "messages.h"
#include "stringutils.h"
#include "winpath.h"

#include <optional>
#include <ostream>

namespace {

constexpr const char* WriteUsage = "usage: sheetex-cli write IN OUT.kdw [--layer NAME]\n";

// Every message box goes to the error stream, in order.
class TStreamMessages : public TMessages {
public:
    explicit TStreamMessages(std::ostream& err) : err_(err) {}
    void Message(const std::string& text, const std::string&) override {
        err_ << "sheetex-cli: " << text << "\n";
    }

private:
    std::ostream& err_;
};

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           SameTextNoCase(text.substr(text.size() - tail.size()), tail);
}

} // namespace

int RunWrite(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    std::optional<std::string> layerName;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--layer") {
            if (i + 1 >= args.size()) {
                err << "sheetex-cli write: --layer needs a value\n" << WriteUsage;
                return 2;
            }
            layerName = args[++i];
        } else if (args[i].size() > 2 && args[i].compare(0, 2, "--") == 0) {
            err << "sheetex-cli write: unknown option \"" << args[i] << "\"\n" << WriteUsage;
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        err << "sheetex-cli write: give one drawing to read and one file to write\n" << WriteUsage;
        return 2;
    }
    const std::string& in = files[0];
    const std::string& target = files[1];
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
    bool ok = false;
    try {
        ok = dxf ? drawing.ReadDxfFile(*path) : drawing.LoadDrawing(*path);
    } catch (const std::exception& e) {
        err << "sheetex-cli: " << in << ": " << e.what() << "\n";
        return 1;
    }
    if (!ok) {
        err << "sheetex-cli: " << in << ": the drawing could not be read\n";
        return 1;
    }
    drawing.ComputeExtents();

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
