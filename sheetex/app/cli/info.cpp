/*
 * Runs the info command: it parses the words, loads the optional colour map and model settings,
 * reads one drawing and prints what was found as JSON. Messages raised while reading are collected
 * instead of shown, so they end up in the JSON. Bad usage, a colour map that fails to load, a
 * missing model folder or an unsupported extension ends the command before any JSON is printed.
 * From the reading on, the object is printed even on failure, and a one-line reason follows on the
 * error stream.
 */
#include "cli.h"
#include "drawdxf.h"
#include "drawingjson.h"
#include "drawkdw.h"
#include "messages.h"
#include "modelpar.h"
#include "stringutils.h"
#include "winpath.h"

#include <filesystem>
#include <memory>
#include <ostream>

namespace {

// Keeps the text of every message box, in order.
class TCollectedMessages : public TMessages {
public:
    void Message(const std::string& text, const std::string&) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// The defaults stand for options not given: an empty string means no colour map or no model
// folder.
struct TInfoOptions {
    std::string file;
    bool entities = false;
    std::string colorMap;
    std::string model;
    bool preferModelXRefs = false;
};

// Parses the words after "info"; false (with the reason in error) for bad usage.
bool ParseOptions(const std::vector<std::string>& args, TInfoOptions& options, std::string& error) {
    // Options and the file name may come in any order; an option given twice keeps its last value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--entities") {
            options.entities = true;
        } else if (a == "--prefer-model-xrefs") {
            options.preferModelXRefs = true;
        } else if (a == "--colormap" || a == "--model") {
            // The next word is taken as the value whatever it looks like, and the ++i below skips
            // it so that it is not read again as the file name.
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            (a == "--colormap" ? options.colorMap : options.model) = args[++i];
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            // Only words longer than two characters that start with two dashes get here; a word
            // such as "-x" counts as a file name.
            error = "unknown option \"" + a + "\"";
            return false;
        } else if (options.file.empty()) {
            options.file = a;
        } else {
            error = "more than one file given";
            return false;
        }
    }
    if (options.file.empty()) {
        error = "no file given";
        return false;
    }
    return true;
}

// Gives the extension with its dot, in lower case: "A.KDW" gives ".kdw", "a.kdw.bak" gives ".bak",
// and a name without a dot gives an empty string.
std::string Extension(const std::string& path) {
    std::string name = ExtractFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerCase(name.substr(dot));
}

} // namespace

std::string InfoUsage() {
    return "usage: sheetex-cli info FILE [--entities] [--colormap FILE] [--model DIR] "
           "[--prefer-model-xrefs]\n";
}

std::string InfoHelp() {
    return InfoUsage() +
           "Reads a KDW or DXF drawing as a drawing window does and prints a JSON object: format,\n"
           "ok, name, extents, layers, blocks, external references, entity counts, skipped DXF\n"
           "records, the messages the reader showed (in order) and, for a KDW drawing, its base\n"
           "drawing, revision and header records. When the reader fails the object is printed\n"
           "all the same, with \"ok\": false, and the exit status is 1.\n"
           "  --entities            list every entity as well\n"
           "  --colormap FILE       colour map for the colour indexes (without one every colour\n"
           "                        is cyan)\n"
           "  --model DIR           model folder whose par/model.par places external references\n"
           "  --prefer-model-xrefs  take external references from the model's xrf folder first\n";
}

// Returns 0 when the drawing was read, 1 when it was not or its extension is not supported, and 2
// for unusable arguments.
int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << InfoHelp();
        return 0;
    }
    TInfoOptions options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        err << "sheetex-cli info: " << error << "\n" << InfoUsage();
        return 2;
    }

    std::unique_ptr<TColorMap> map;
    if (!options.colorMap.empty()) {
        map = std::make_unique<TColorMap>();
        if (!LoadColorMapOption(options.colorMap, *map, err))
            return 2;
    }
    // Done before the drawing is read, since the model settings decide where its external
    // references are found.
    if (!options.model.empty()) {
        if (!FindFolder(options.model)) {
            err << "sheetex-cli: " << options.model << ": model folder not found\n";
            return 2;
        }
        LoadModelPar(options.model);
    }

    const std::string ext = Extension(options.file);
    const bool kdw = ext == ".kdw";
    // The extension alone picks the reader; the content is not looked at here.
    if (ext != ".dxf" && !kdw) {
        err << "sheetex-cli: " << options.file
            << ": not a drawing file this program reads (.kdw, .dxf)\n";
        return 1;
    }
    // A file that is not there goes to the reader all the same: its messages say so.
    const auto found = FindFile(options.file);
    const std::string path = found ? *found : options.file;

    // The drawing as a drawing window prepares it: cleared, with the colour map. It is kept to
    // the end of the process, which follows the printing.
    auto kept = std::make_unique<TKDWDrawing>();
    TKDWDrawing& drawing = *kept;
    drawing.Clear();
    drawing.PreferModelXRefs = options.preferModelXRefs;
    drawing.ColorMap = map.get();
    TCollectedMessages messages;
    bool ok = false;
    {
        // Limited to the reading, so that only the reader's messages are collected. If it throws,
        // ok keeps its false.
        TMessagesGuard guard(messages);
        try {
            // A DXF file must also contain at least one section: one that reads without error but
            // has none is reported as not ok.
            ok = kdw ? drawing.LoadDrawing(path)
                     : drawing.ReadDxfFile(path) && drawing.SectionsRead > 0;
        } catch (const EFOpenError& e) {
            // The DXF reader raises, rather than shows, that the file cannot be opened.
            messages.texts.push_back(e.what());
        }
    }
    drawing.ComputeExtents();

    json j;
    j["format"] = kdw ? "kdw" : "dxf";
    j["ok"] = ok;
    j["name"] = drawing.Name;
    json body = DrawingToJson(drawing, options.entities);
    // The entity list is held back here and added at the end, only on request. Any other key in
    // body replaces one of the same name set above.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() == "entities")
            continue;
        j[it.key()] = it.value();
    }
    // Made an object explicitly: a default json value would print as null instead of {} when
    // nothing was skipped.
    json skipped = json::object();
    for (const auto& [name, count] : drawing.Skipped)
        skipped[name] = count;
    j["skipped"] = skipped;
    json sources = json::object();
    for (const auto& [name, count] : drawing.Sources)
        sources[name] = count;
    j["sources"] = sources;
    j["messages"] = messages.texts;
    if (kdw) {
        j["incomplete"] = drawing.Incomplete;
        j["revision_text"] = drawing.RevisionText;
        j["revision_pos"] = {drawing.RevisionPos.x, drawing.RevisionPos.y};
        j["base_drawing"] = drawing.BaseDrawingPath;
        j["header_records"] = drawing.HeaderRecords;
    }
    if (options.entities)
        j["entities"] = body["entities"];
    // The replace handler puts a replacement character where text is not valid UTF-8; the default
    // handler would throw and no JSON would come out.
    out << j.dump(1, ' ', false, json::error_handler_t::replace) << "\n";
    // This empties kept, but the reference drawing is still used below, which works because the
    // object lives on until the process ends.
    KeepUntilExit(std::move(kept));
    if (ok)
        return 0;
    // The missing file is tested first, because it would also fail the header or section test and
    // get a misleading reason.
    if (!found)
        err << "sheetex-cli: " << options.file << ": no such file\n";
    else if (kdw && !drawing.HasKdwHeader(path))
        err << "sheetex-cli: " << options.file << ": not a KDW drawing (no valid header)\n";
    else if (!kdw && drawing.SectionsRead == 0)
        err << "sheetex-cli: " << options.file << ": not a DXF drawing (no section)\n";
    else
        err << "sheetex-cli: " << options.file << ": the drawing could not be read\n";
    return 1;
}
