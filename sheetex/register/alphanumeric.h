#pragma once
// The register's sort order: texts cut into runs of digits and runs of other characters; digit
// runs compare by value and sort before other runs, so "B2" comes before "B10".

#include <string>
#include <string_view>
#include <vector>

// Negative, zero or positive as a sorts before, with or after b.
int AlphaNumericCompare(std::string_view a, std::string_view b);

// Compares two register rows (caption and column texts) by the sort column: -1 the caption,
// 0 the "Status" column (plain character order), others in alphanumeric order. A sort column
// beyond a row's columns is reset to -1.
int ListCompare(std::string_view captionA, const std::vector<std::string>& columnsA,
                std::string_view captionB, const std::vector<std::string>& columnsB,
                int& sortColumn);
