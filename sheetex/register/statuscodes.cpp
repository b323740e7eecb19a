/*
 * Handles the status codes of register rows: their display, their search and their change in the
 * list file. The first code is special: it is stored as an empty field and shown by its text, so
 * Shown links file and screen. MarkAsRead is a guarded call of SetRowStatus, which updates the
 * rows in memory and, depending on zipMode, the file.
 */
#include "statuscodes.h"

#include "drawlist.h"
#include "stringutils.h"

std::string TStatusCodes::Shown(std::string_view field) const {
    if (field.empty() && !codes.empty())
        return codes.front();
    return std::string(field);
}

int TStatusCodes::IndexOf(std::string_view code) const {
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

// Rows 0 and 1 cannot go, because SetRowStatus and MarkAsRead rely on those two positions.
bool CanDeleteStatusRow(std::size_t rowCount, std::size_t row) {
    return row >= 2 && row < rowCount && rowCount > 2;
}

int ConflictingStatusRow(const std::vector<std::string>& codes, std::string_view entered,
                         std::size_t row) {
    const std::string wanted = LowerCase(entered);
    // The entered text conflicts when it begins another code, letter case ignored: "re" clashes
    // with "Read", but "Reader" does not. Empty text clashes with the first other row.
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (i != row && LowerCase(codes[i]).compare(0, wanted.size(), wanted) == 0)
            return static_cast<int>(i);
    return -1;
}

const std::vector<std::string>& FindStatusPageKeys() {
    static const std::vector<std::string> keys{"gas", "vwr", "tem", "fit", "shf", "wrp"};
    return keys;
}

std::string FindStatus(const std::vector<const TRegisterPage*>& pages, std::string_view name) {
    const std::string wanted = LowerCase(name);
    for (const TRegisterPage* page : pages) {
        if (!page)
            continue;
        // A beginning of the name is enough, and the first match in page order wins. An empty
        // result can also be the status of a found row.
        for (const TRegisterRow& row : page->rows)
            if (LowerCase(row.name).compare(0, wanted.size(), wanted) == 0)
                return row.status;
    }
    return {};
}

std::string PageListFile(const TRegisterSource& source, const TRegisterPage& page) {
    return source.folder + "/kdw/" + (page.category ? page.category->key : "") + "/draw.dat";
}

bool SetRowStatus(TRegisterPage& page, const std::vector<std::size_t>& rows, int n,
                  const TRegisterSource& source) {
    static const TStatusCodes builtIn;
    const TStatusCodes& codes = source.codes ? *source.codes : builtIn;
    if (n < 0 || static_cast<std::size_t>(n) >= codes.codes.size() || !page.category)
        return false;
    const std::string text = n == 0 ? std::string() : codes.codes[static_cast<std::size_t>(n)];
    const std::string shown = codes.Shown(text);
    std::vector<std::size_t> affected;
    for (std::size_t r : rows)
        if (r < page.rows.size() && page.rows[r].status != shown)
            affected.push_back(r);
    // Rows already showing the code were left out above, so the file is not opened when nothing
    // would change.
    if (affected.empty() || source.zipMode == 3)
        return false;

    TDrawDat dat;
    dat.Version = source.version;
    if (!dat.Open(PageListFile(source, page), true))
        return false;
    bool written = false;
    for (std::size_t r : affected) {
        TRegisterRow& row = page.rows[r];
        // Only mode 2 writes to the file; in other modes the rows change on screen and the result
        // stays false.
        if (source.zipMode == 2) {
            // The index check makes sure the record read is the row's own. A record that fails is
            // passed over and its row keeps the old status, while the others go on.
            if (!dat.Seek(row.record) || !dat.Next() || dat.Index != row.record)
                continue;
            dat.SetStatus(text);
            if (!dat.Seek(row.record) || !dat.Write())
                continue;
            written = true;
        }
        row.status = shown;
    }
    dat.Close();
    return written;
}

bool MarkAsRead(TRegisterPage& page, std::size_t row, const TRegisterSource& source) {
    static const TStatusCodes builtIn;
    const TStatusCodes& codes = source.codes ? *source.codes : builtIn;
    // Only a row still showing the first code moves on to the second, so a status set later is not
    // overwritten.
    if (row >= page.rows.size() || codes.codes.size() < 2 ||
        page.rows[row].status != codes.codes.front())
        return false;
    return SetRowStatus(page, {row}, 1, source);
}
