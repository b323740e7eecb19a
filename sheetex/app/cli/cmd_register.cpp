/*
 * Lists the drawing register of a model folder or a package as one JSON object. The kind of path
 * decides the way in: both branches load the model parameters and fill a TRegisterSource, and from
 * there one loop loads, sorts and converts a page for each category. The parameters must be loaded
 * before the FelixCad setting is read from them. Logged messages go out with the JSON, on success
 * and when the folder or package is refused; wrong arguments give only the usage text.
 */
#include "cli.h"
#include "cmdsupport.h"
#include "drawlist.h"
#include "modelpar.h"
#include "packageheader.h"
#include "registercommands.h"
#include "ziptool.h"

#include <filesystem>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// nlohmann::json sorts object keys, so they come out alphabetically and not in the order written
// here. A row without attributes gets an empty array, not null.
json RowJson(const TRegisterRow& row) {
    json attributes = json::array();
    for (const std::string& a : row.attributes)
        attributes.push_back(JsonText(a));
    return {{"record", row.record},
            {"name", JsonText(row.name)},
            {"description", JsonText(row.description)},
            {"length", JsonText(row.length)},
            {"quantity", JsonText(row.quantity)},
            {"form", JsonText(row.form)},
            {"revision", JsonText(row.revision)},
            {"date", JsonText(row.date)},
            {"issued", JsonText(row.issued)},
            {"status", JsonText(row.status)},
            {"nested", row.nested},
            {"attributes", attributes},
            {"exists", row.exists}};
}

} // namespace

int RunRegister(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << RegisterCommandsUsage();
        return 0;
    }
    std::string path;
    bool nested = false;
    bool hideMissing = false;
    for (const std::string& a : args) {
        if (a == "--nested")
            nested = true;
        else if (a == "--hide-missing")
            hideMissing = true;
        else if (a.starts_with("--"))
            return UsageError(err, "register", "unknown option \"" + a + "\"");
        else if (path.empty())
            path = a;
        else
            return UsageError(err, "register", "more than one folder or package given");
    }
    if (path.empty())
        return UsageError(err, "register", "no model folder or package given");

    TMessageLog log;
    TMessagesGuard guard(log);
    TZipTool tool;
    TRegisterSource source;
    source.showNested = nested;
    source.hideMissing = hideMissing;
    source.checkFiles = true;
    if (fs::is_directory(path)) {
        const std::string folder = fs::absolute(path).lexically_normal().string();
        if (!IsModelFolder(folder))
            return Fail(out, err, "register", "Not a Quarrik model folder \"" + path + "\"", log);
        LoadModelPar(folder);
        source.folder = folder;
        source.version = ModelVersion(folder);
    } else {
        // The tests run left to right: the package is opened only if the path is a regular file,
        // and its root is looked at only once it has opened.
        if (!fs::is_regular_file(path) || !tool.OpenPackageFile(path) || tool.Root().empty())
            return Fail(out, err, "register", "Cannot open package \"" + path + "\"", log);
        LoadModelPar(tool.RootFolder());
        TPackageOptions options;
        // The command line's wish goes in first and is read back after the package header was
        // applied, so whatever the header sets there takes effect.
        options.hideMissing = hideMissing;
        ApplyPackageHeader(tool.Header(), options);
        // This assignment replaces the whole source, including the flags filled in before the
        // branch, so they have to be set again after it.
        source = PackageRegisterSource(tool);
        source.showNested = nested;
        source.checkFiles = true;
        source.hideMissing = options.hideMissing;
    }
    source.felixCad = ModPar().FelixCad;

    json pages = json::array();
    int sortColumn = -1;
    for (const TCategory& category : Categories()) {
        TRegisterPage page;
        page.category = &category;
        LoadRegisterPage(source, page);
        SortRegisterPage(page, sortColumn, 0);
        json rows = json::array();
        for (const TRegisterRow& row : page.rows)
            rows.push_back(RowJson(row));
        pages.push_back({{"key", category.key},
                         {"page", category.tab},
                         {"label", category.label},
                         {"rows", rows}});
    }
    json j{{"version", source.version},
           {"model", fs::is_directory(path) ? source.folder : fs::absolute(path).string()},
           {"pages", pages}};
    return PrintJson(out, j, log);
}
