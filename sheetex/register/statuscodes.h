#pragma once
// Drawing review status codes: two parallel lists (codes and descriptions), and the register
// operations that find, show and write the status of drawings.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TRegisterPage;
struct TRegisterSource;

struct TStatusCodes {
    std::vector<std::string> codes{"UnRead", "Read", "Approved", "Rejected"};
    std::vector<std::string> descriptions{"Drawing has not been displayed",
                                          "Drawing has been displayed", "Drawing is Approved",
                                          "Drawing is Rejected"};

    // The status shown for a record's field: the first code when the field is blank.
    std::string Shown(std::string_view field) const;
    // The number of a code (exact text), -1 when it is none.
    int IndexOf(std::string_view code) const;
};

// The codes editor's rules. A row may be deleted when it is the third or later and more than
// two rows exist (the first two stand for "UnRead" and "Read").
bool CanDeleteStatusRow(std::size_t rowCount, std::size_t row);
// The first other row whose code begins with the entered code (letter case ignored), or -1:
// the entered code is then refused as not unique.
int ConflictingStatusRow(const std::vector<std::string>& codes, std::string_view entered,
                         std::size_t row);

// The status of the first row whose caption begins with name (letter case ignored), searched
// on the given pages in order; empty when none is found.
std::string FindStatus(const std::vector<const TRegisterPage*>& pages, std::string_view name);
// The pages FindStatus searches after the current one.
const std::vector<std::string>& FindStatusPageKeys();

// Gives code n to the listed rows of the page. Rows that already show it are left alone. In
// modes 0 to 2 the rows show the new code; in mode 2 the status field of each row's record in
// the page's "draw.dat" is written (code 0 writes a blank field). Gives true when the file was
// changed, so the caller marks it for the package.
bool SetRowStatus(TRegisterPage& page, const std::vector<std::size_t>& rows, int n,
                  const TRegisterSource& source);

// Opening a drawing from the register: a row still showing the first code gets the second.
bool MarkAsRead(TRegisterPage& page, std::size_t row, const TRegisterSource& source);

// The "draw.dat" path of a page below the register folder.
std::string PageListFile(const TRegisterSource& source, const TRegisterPage& page);
