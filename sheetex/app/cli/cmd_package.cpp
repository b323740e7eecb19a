/*
 * Runs the package commands: the first word picks one, the rest is sorted into plain words and
 * options, and a function per command (one shared by add and remove) does the work through a
 * TZipTool. Each checks its word count and opens or creates the package before changing anything,
 * then prints the package's state as JSON. Wrong words are reported through UsageError, failed
 * work through Fail. One message log, set up after the options are parsed, serves whichever
 * command runs.
 */
#include "cli.h"
#include "cmdsupport.h"
#include "drawlist.h"
#include "modelpar.h"
#include "packageheader.h"
#include "registercommands.h"
#include "stringutils.h"
#include "ziptool.h"

#include <ctime>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The words after a package command, sorted. The package is words[0] in each command, with the
// others following in the order given. An empty modelDir or review means that the option was not
// given and a default is worked out.
struct TPackageArgs {
    std::vector<std::string> words;
    std::set<std::string> flags;
    std::string modelDir;
    std::string review;
};

// Accepts only the options in known, which differs by command. On false, error holds the text to
// show and parsed may be partly filled.
bool ParsePackageArgs(const std::vector<std::string>& args, const std::set<std::string>& known,
                      TPackageArgs& parsed, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--model-dir" || a == "--review") {
            if (!known.count(a) || i + 1 >= args.size()) {
                // An option foreign to the command is called unknown even when its value is
                // missing too; "needs a value" is kept for a known one standing last.
                error = known.count(a) ? a + " needs a value" : "unknown option \"" + a + "\"";
                return false;
            }
            (a == "--review" ? parsed.review : parsed.modelDir) = args[++i];
        } else if (a.starts_with("--")) {
            if (!known.count(a)) {
                error = "unknown option \"" + a + "\"";
                return false;
            }
            parsed.flags.insert(a);
        } else {
            parsed.words.push_back(a);
        }
    }
    return true;
}

// "CAT/MARK" (or "rep/NAME") as a drawing reference.
bool ParseDrawing(const std::string& text, TDrawingRef& ref) {
    // The first slash divides the text: "CAT/M1/2" gives the key "cat" and the name "M1/2". The
    // key is lowered for the lookups, while the name keeps its case. A slash at either end is
    // refused, as key or name would be empty.
    std::size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= text.size())
        return false;
    ref.key = LowerCase(text.substr(0, slash));
    ref.name = text.substr(slash + 1);
    // ref is already filled when this returns false, so callers must go by the result.
    return ref.key == "rep" || FindCategory(ref.key) != nullptr || ref.key == "tmp";
}

// first is the index of the first drawing word: 2 for create, after the package and the model
// folder, and 1 for add and remove. With no words from there on, refs stays empty and the result
// is true.
bool ParseDrawings(const std::vector<std::string>& words, std::size_t first,
                   std::vector<TDrawingRef>& refs, std::string& error) {
    for (std::size_t i = first; i < words.size(); ++i) {
        TDrawingRef ref;
        if (!ParseDrawing(words[i], ref)) {
            error = "not a CAT/MARK drawing: \"" + words[i] + "\"";
            return false;
        }
        refs.push_back(ref);
    }
    return true;
}

json EntriesJson(const std::vector<std::string>& entries) {
    // Starting from an explicit array makes an empty list print as [] instead of null.
    json list = json::array();
    for (const std::string& e : entries)
        list.push_back(JsonText(e));
    return list;
}

json HeaderJson(const TPackageHeader& header) {
    return {{"creationDate", JsonText(header.Line(1))},
            {"creator", JsonText(header.Line(2))},
            {"version", header.Version()},
            {"basePackage", JsonText(header.BasePackage())},
            {"hideNotIncluded", header.Line(5) == "Yes"},
            {"packagedXRefsOnly", header.Line(6) == "Yes"}};
}

// Reads the tool as it stands at the call, so commands call it after their changes, and failures
// can attach it to show how far the work got.
json PackageJson(const TZipTool& tool) {
    return {{"package", tool.ArchiveA().Path()},
            {"root", JsonText(tool.Root())},
            {"version", tool.Version()},
            {"entries", EntriesJson(tool.EntriesA())}};
}

// Makes the package in a fixed order: the file, the whole model if --model is given, the header,
// then the drawings named. A step that fails ends the command, and once the file exists the
// failure report includes the package's state.
int Create(const TPackageArgs& a, std::ostream& out, std::ostream& err, TMessageLog& log) {
    if (a.words.size() < 2)
        return UsageError(err, "package create", "OUT.kdz and MODEL_DIR are needed");
    std::vector<TDrawingRef> drawings;
    std::string error;
    if (!ParseDrawings(a.words, 2, drawings, error))
        return UsageError(err, "package create", error);
    const std::string file = a.words[0];
    const std::string model = fs::absolute(a.words[1]).lexically_normal().string();
    const std::string cannot = "Cannot create package \"" + file + "\"";
    if (!IsModelFolder(model))
        return Fail(out, err, "package create", cannot, log);
    // Must come before the drawings are added, since FelixCad is taken from ModPar() there.
    LoadModelPar(model);
    TZipTool tool;
    if (!tool.CreatePackageFile(file, model))
        return Fail(out, err, "package create", cannot, log);
    if (a.flags.count("--model") && !tool.PackModel(model))
        return Fail(out, err, "package create", cannot, log, PackageJson(tool));
    TPackageOptions options;
    options.includeCamData = a.flags.count("--cam") != 0;
    if (!WritePackageHeader(tool, ModelVersion(model), CreatorName(), options, std::time(nullptr)))
        return Fail(out, err, "package create", cannot, log, PackageJson(tool));
    int added = 0;
    // With no drawings named, the package is still made and "added" is 0. Only a negative count
    // means failure.
    if (!drawings.empty()) {
        added = tool.AddDrawings(model, drawings, ModPar().FelixCad, options.includeCamData);
        if (added < 0)
            return Fail(out, err, "package create", cannot, log, PackageJson(tool));
    }
    json j = PackageJson(tool);
    j["added"] = added;
    return PrintJson(out, j, log);
}

int List(const TPackageArgs& a, std::ostream& out, std::ostream& err, TMessageLog& log) {
    if (a.words.size() != 1)
        return UsageError(err, "package list", "one package is needed");
    TZipTool tool;
    // The file test comes first, so a missing path or a folder never reaches OpenPackageFile.
    if (!fs::is_regular_file(a.words[0]) || !tool.OpenPackageFile(a.words[0]))
        return Fail(out, err, "package list", "Cannot open package \"" + a.words[0] + "\"", log);
    json j = PackageJson(tool);
    j["mode"] = tool.Mode;
    j["header"] = HeaderJson(tool.Header());
    j["reviewCopy"] = tool.ArchiveB().Path();
    j["reviewEntries"] = EntriesJson(tool.EntriesB());
    return PrintJson(out, j, log);
}

// Both commands share the checks, the opening and the report. They differ in that add needs the
// model folder as its source, while remove works on the package alone.
int AddOrRemove(bool add, const TPackageArgs& a, std::ostream& out, std::ostream& err,
                TMessageLog& log) {
    const std::string command = add ? "package add" : "package remove";
    if (a.words.size() < 2)
        return UsageError(err, command, "PKG and at least one CAT/MARK are needed");
    std::vector<TDrawingRef> drawings;
    std::string error;
    if (!ParseDrawings(a.words, 1, drawings, error))
        return UsageError(err, command, error);
    TZipTool tool;
    if (!fs::is_regular_file(a.words[0]) || !tool.ContinuePackageFile(a.words[0]))
        return Fail(out, err, command, "Cannot open package \"" + a.words[0] + "\"", log);
    // Remove uses these parameters, from the package's own root folder; add loads those of the
    // model folder over them further down.
    LoadModelPar(tool.RootFolder());
    const bool cam = a.flags.count("--cam") != 0;
    int count = 0;
    if (add) {
        // The model is the folder named as the package's root beside the package, unless given.
        std::string model = a.modelDir;
        if (model.empty())
            model = (fs::absolute(a.words[0]).parent_path() / tool.Root()).string();
        model = fs::absolute(model).lexically_normal().string();
        // The folder's last name must equal the package's root, letter case aside: "TOWER" fits
        // the root "Tower". This keeps drawings of another model out of the package.
        if (!IsModelFolder(model) ||
            LowerCase(fs::path(model).filename().string()) != LowerCase(tool.Root()))
            return Fail(out, err, command,
                        "You can only add files from the currently selected model !", log,
                        PackageJson(tool));
        LoadModelPar(model);
        count = tool.AddDrawings(model, drawings, ModPar().FelixCad, cam);
    } else {
        count = tool.RemoveDrawings(drawings, ModPar().FelixCad, cam);
    }
    if (count < 0)
        return Fail(out, err, command, "Cannot update drawing package !", log, PackageJson(tool));
    json j = PackageJson(tool);
    j[add ? "added" : "removed"] = count;
    return PrintJson(out, j, log);
}

int Extract(const TPackageArgs& a, std::ostream& out, std::ostream& err, TMessageLog& log) {
    if (a.words.size() != 2)
        return UsageError(err, "package extract", "PKG and DIR are needed");
    TZipTool tool;
    if (!fs::is_regular_file(a.words[0]) || !tool.OpenPackageFile(a.words[0]))
        return Fail(out, err, "package extract", "Cannot open package \"" + a.words[0] + "\"", log);
    std::vector<std::string> skipped;
    // The callback answers No for each path it is asked about and notes it, so the command never
    // waits for a reply and can list what it left alone.
    bool ok = tool.ExtractPackage(a.words[1], a.flags.count("--overwrite") != 0,
                                  a.flags.count("--delete-cancelled") != 0,
                                  [&skipped](const std::string& path) {
                                      skipped.push_back(path);
                                      return TReplaceAnswer::No;
                                  });
    // Gathered before ok is tested, so that a failed extraction also reports the skipped paths.
    json j = PackageJson(tool);
    j["folder"] = fs::absolute(a.words[1]).string();
    j["skipped"] = EntriesJson(skipped);
    if (!ok)
        return Fail(out, err, "package extract", "Error extracting files from package !", log, j);
    return PrintJson(out, j, log);
}

// Sets the status code of one drawing in the package's register and saves the result with a review
// copy. The row is found by loading the register page of the drawing's category, so the package,
// its parameters and the code must be settled first.
int Status(const TPackageArgs& a, std::ostream& out, std::ostream& err, TMessageLog& log) {
    if (a.words.size() != 3)
        return UsageError(err, "package status", "PKG, CAT/MARK and CODE are needed");
    TDrawingRef ref;
    // ParseDrawing also lets "rep" and "tmp" through, but a register page needs a category, hence
    // the second test.
    if (!ParseDrawing(a.words[1], ref) || !FindCategory(ref.key))
        return UsageError(err, "package status", "not a CAT/MARK drawing: \"" + a.words[1] + "\"");
    TZipTool tool;
    const std::string package = a.words[0];
    // A mode below 2 counts as not opened for this command; mode 3 gets its own message below.
    if (!fs::is_regular_file(package) || !tool.OpenPackageFile(package) || tool.Mode < 2)
        return Fail(out, err, "package status", "Cannot open package \"" + package + "\"", log);
    if (tool.Mode == 3)
        return Fail(out, err, "package status", "Package is being reviewed - cannot save changes!",
                    log);
    LoadModelPar(tool.RootFolder());
    TStatusCodes codes;
    int n = codes.IndexOf(a.words[2]);
    if (n < 0)
        return UsageError(err, "package status", "unknown status code \"" + a.words[2] + "\"");

    TRegisterSource source = PackageRegisterSource(tool);
    source.felixCad = ModPar().FelixCad;
    source.showNested = true;
    // The source keeps the address of codes, which therefore has to live as long as the source is
    // used.
    source.codes = &codes;
    TRegisterPage page;
    page.category = FindCategory(ref.key);
    LoadRegisterPage(source, page);
    // The row count stands for "not found": with 5 rows the valid indexes are 0 to 4, and 5 means
    // no match. The first name that matches, ignoring letter case, is taken.
    std::size_t row = page.rows.size();
    for (std::size_t i = 0; i < page.rows.size(); ++i)
        if (LowerCase(page.rows[i].name) == LowerCase(ref.name)) {
            row = i;
            break;
        }
    // The bounds test must stand first, because rows[row] does not exist when nothing matched.
    if (row == page.rows.size() || page.rows[row].state == 0)
        return Fail(out, err, "package status",
                    "The selected file is not included in this package !", log);
    // The page's list file is updated in the package only when SetRowStatus returns true.
    if (SetRowStatus(page, {row}, n, source))
        tool.UpdatePackageFile(PageListFile(source, page));

    std::string review = a.review;
    if (review.empty()) {
        fs::path p = fs::absolute(package);
        // By default the copy lies beside the package: "job.kdz" gives "job_review.kdz".
        review = (p.parent_path() / (p.stem().string() + "_review.kdz")).string();
    }
    // SavePackage is tried only after SaveChangesAs has succeeded.
    if (!tool.SaveChangesAs(review) || tool.SavePackage() != TSaveResult::Saved)
        return Fail(out, err, "package status", "Cannot save new package !", log);
    // Name and status come from the row, not from the words typed: "b12" matching a row "B12" is
    // reported as "B12".
    json j{{"package", tool.ArchiveA().Path()},
           {"review", tool.ArchiveB().Path()},
           {"drawing", JsonText(ref.key + "/" + page.rows[row].name)},
           {"status", JsonText(page.rows[row].status)},
           {"reviewEntries", EntriesJson(tool.EntriesB())}};
    return PrintJson(out, j, log);
}

} // namespace

int RunPackage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << RegisterCommandsUsage();
        return 0;
    }
    if (args.empty())
        return UsageError(err, "package", "no package command given");
    const std::string command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Options allowed for the chosen command. It stays empty for list, which therefore refuses
    // every option.
    std::set<std::string> known;
    if (command == "create")
        known = {"--cam", "--model"};
    else if (command == "add")
        known = {"--cam", "--model-dir"};
    else if (command == "remove")
        known = {"--cam"};
    else if (command == "extract")
        known = {"--overwrite", "--delete-cancelled"};
    else if (command == "status")
        known = {"--review"};
    else if (command != "list")
        return UsageError(err, "package", "unknown package command \"" + command + "\"");
    TPackageArgs parsed;
    std::string error;
    if (!ParsePackageArgs(rest, known, parsed, error))
        return UsageError(err, "package " + command, error);

    TMessageLog log;
    // Placed after the log so that it is destroyed before it.
    TMessagesGuard guard(log);
    if (command == "create")
        return Create(parsed, out, err, log);
    if (command == "list")
        return List(parsed, out, err, log);
    if (command == "add" || command == "remove")
        return AddOrRemove(command == "add", parsed, out, err, log);
    if (command == "extract")
        return Extract(parsed, out, err, log);
    // Only status can get here: the other commands have returned and unknown ones were refused
    // above.
    return Status(parsed, out, err, log);
}
