/*
 * Builds and sorts the rows of one register page. LoadRegisterPage reads the category's "draw.dat"
 * record by record, drops the rows the source's settings hide, and marks which drawings exist in
 * the model folder and in the package. SortRegisterPage then reorders the finished rows, using
 * ColumnTexts to get the same texts the page displays. TRegisterSource carries the settings, and
 * the package is reached only through its packageHolds function.
 */
#include "drawlist.h"

#include "alphanumeric.h"
#include "stringutils.h"
#include "winpath.h"
#include "ziptool.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// The caller keeps ownership of source.codes, which must outlive its use here; the built-in set is
// shared by all sources without their own.
const TStatusCodes& Codes(const TRegisterSource& source) {
    static const TStatusCodes builtIn;
    return source.codes ? *source.codes : builtIn;
}

// Lower-case names of the files of a folder, read once per page so that a large page does not
// look each drawing up on its own.
std::unordered_set<std::string> FolderNames(const std::string& folder) {
    // Without the folder the set stays empty, so every drawing counts as missing. A read error
    // ends the listing with the names gathered so far.
    std::unordered_set<std::string> names;
    auto found = FindFolder(folder);
    if (!found)
        return names;
    std::error_code ec;
    for (fs::directory_iterator it(*found, ec), end; !ec && it != end; it.increment(ec))
        names.insert(LowerCase(it->path().filename().string()));
    return names;
}

} // namespace

TRegisterSource PackageRegisterSource(const TZipTool& tool) {
    TRegisterSource source;
    source.folder = tool.RootFolder();
    source.version = tool.Version();
    source.zipMode = tool.Mode;
    // The tool is captured by reference and must outlive the source. Folder, version and mode are
    // taken once, so later changes in the tool do not reach them.
    source.packageHolds = [&tool](const std::string& relative) {
        return tool.RootContains(relative);
    };
    return source;
}

std::string DrawingFileName(const TRegisterSource& source, const std::string& name) {
    return name + (source.felixCad ? ".flx" : ".kdw");
}

bool LoadRegisterPage(const TRegisterSource& source, TRegisterPage& page) {
    page.rows.clear();
    // Set before the file is opened: it records that loading was attempted, while the return value
    // tells whether it worked.
    page.loaded = true;
    if (!page.category)
        return false;
    const TCategory& category = *page.category;
    const std::string key = category.key;
    TDrawDat dat;
    // Must precede Open, which reads the header with this version's record size.
    dat.Version = source.version;
    if (!dat.Open(source.folder + "/kdw/" + key + "/draw.dat", false))
        return false;

    // Mode 1 is both: its rows are checked against the model folder and the package. Mode 0 uses
    // the folder alone, modes 2 and 3 the package alone, and without packageHolds the package
    // checks are skipped.
    const bool modelMode = source.zipMode <= 1;
    const bool packageMode = source.zipMode >= 1 && source.packageHolds;
    const bool needFiles = modelMode && (source.hideMissing || source.checkFiles);
    std::unordered_set<std::string> files;
    if (needFiles)
        files = FolderNames(source.folder + "/kdw/" + key);
    const TStatusCodes& codes = Codes(source);

    while (dat.Next()) {
        if (category.nestedFilter && dat.Nested() && !source.showNested)
            continue;
        TRegisterRow row;
        row.name = dat.Name();
        const std::string file = DrawingFileName(source, row.name);
        if (needFiles) {
            // Both sides are lower case, so a record "B1" finds "b1.KDW" on disk.
            row.exists = files.count(LowerCase(file)) != 0;
            if (source.hideMissing && !row.exists)
                continue;
        }
        if (packageMode) {
            const std::string relative = "kdw/" + key + "/" + file;
            // With "kdw/fab/B1.kdw" in the package, the state is 1, or 2 if "kdw/fab/B1_NOTES.kdw"
            // is there too. The notes keep the ".kdw" ending even when the drawing is ".flx", and
            // notes without their drawing leave the state 0.
            if (source.packageHolds(relative)) {
                row.state =
                    source.packageHolds("kdw/" + key + "/" + row.name + "_NOTES.kdw") ? 2 : 1;
                // In mode 1 exists keeps describing the model folder, even for a drawing already
                // packed.
                if (!modelMode)
                    row.exists = true;
            } else if (source.zipMode >= 2 && source.hideMissing) {
                continue;
            }
        }
        // Hidden rows and "NULL" records leave gaps, so a row's place in the page cannot stand in
        // for its record number.
        row.record = dat.Index;
        row.status = codes.Shown(dat.Status());
        row.description = dat.Description();
        row.length = dat.Length();
        row.quantity = dat.Quantity();
        row.form = dat.Form();
        row.revision = dat.Revision();
        row.date = dat.Date();
        row.issued = dat.IssueDate();
        row.nested = dat.Nested();
        row.attributes.reserve(TDrawDat::UserAttributes);
        // All 50 places are filled, with empty texts where the version has no such attribute, so
        // an attribute number indexes the list directly.
        for (int i = 0; i < TDrawDat::UserAttributes; ++i)
            row.attributes.push_back(dat.UserAttribute(i));
        page.rows.push_back(std::move(row));
    }
    return true;
}

std::vector<std::string> ColumnTexts(const TCategory& category, const TRegisterRow& row,
                                     int userAttribute) {
    const std::string attribute =
        userAttribute >= 0 && static_cast<std::size_t>(userAttribute) < row.attributes.size()
            ? row.attributes[static_cast<std::size_t>(userAttribute)]
            : std::string();
    // The column counts are 9, 8 and 7 for the three kinds of page. Status must stay first,
    // because ListCompare gives column 0 its own order.
    if (category.member)
        return {row.status,   row.description, row.length, row.quantity, row.form,
                row.revision, row.date,        row.issued, attribute};
    if (category.assembly)
        return {row.status,   row.description, row.quantity, row.form,
                row.revision, row.date,        row.issued,   attribute};
    return {row.status, row.description, row.form, row.revision, row.date, row.issued, ""};
}

void SortRegisterPage(TRegisterPage& page, int& sortColumn, int userAttribute) {
    // With fewer than two rows no comparison runs, so sortColumn is left as it was, even if it is
    // beyond the page's columns.
    if (!page.category || page.rows.size() < 2)
        return;
    // Row numbers are sorted instead of rows, which keeps them in step with the separately built
    // column texts. The stable sort leaves equal rows in their previous order.
    std::vector<std::size_t> order(page.rows.size());
    std::iota(order.begin(), order.end(), 0);
    if (sortColumn < 0) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return AlphaNumericCompare(page.rows[a].name, page.rows[b].name) < 0;
        });
    } else {
        std::vector<std::vector<std::string>> columns;
        columns.reserve(page.rows.size());
        for (const TRegisterRow& row : page.rows)
            columns.push_back(ColumnTexts(*page.category, row, userAttribute));
        // ListCompare may reset this copy to -1. Column 8 does so on an assembly page, whose
        // columns end at 7.
        int column = sortColumn;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return ListCompare(page.rows[a].name, columns[a], page.rows[b].name, columns[b],
                               column) < 0;
        });
        // A column beyond the page's columns falls back to the captions.
        if (column != sortColumn) {
            sortColumn = column;
            // sortColumn is now -1, so the repeated call takes the caption branch and cannot
            // recurse again.
            SortRegisterPage(page, sortColumn, userAttribute);
            return;
        }
    }
    std::vector<TRegisterRow> sorted;
    sorted.reserve(page.rows.size());
    // Each number occurs once in order, so no row is moved from twice.
    for (std::size_t i : order)
        sorted.push_back(std::move(page.rows[i]));
    page.rows = std::move(sorted);
}
