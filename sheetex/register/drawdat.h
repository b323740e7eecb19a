#pragma once
// The model folder as the viewer sees it: what makes a folder a model, its version, the drawing
// categories, and the fixed-size record files ("draw.dat") that list each category's drawings.

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// "par/model.par" exists in the folder (letter case ignored).
bool IsModelFolder(const std::string& folder);
// "98" when the model holds "mod/memsticks.fe", else "97".
std::string ModelVersion(const std::string& folder);

// One drawing category: a sub-folder of "kdw" with its own "draw.dat".
struct TCategory {
    const char* key;
    const char* tab;   // register page caption
    const char* label; // register page label
    bool member;       // member and fitting columns ("Section Size", "Length", ...)
    bool assembly;     // assembly columns
    bool nestedFilter; // records flagged nested show only with Show Nested Pieces
    bool hidden;       // page tab hidden
};

// The listed categories in register page order ("tmp" is packed but never listed).
const std::vector<TCategory>& Categories();
// The category of a key, nullptr for any other key.
const TCategory* FindCategory(std::string_view key);
// The twelve category keys whose "draw.dat" goes into every package, "tmp" included.
const std::vector<std::string>& PackedCategoryKeys();

// A "YYYYMMDDhhmm" field shown as "DD/MM/YYYY hh:mm"; empty or blank-led fields show as " ".
std::string FormatDatDate(std::string_view field);

// Reader and updater of one "draw.dat". Records are 356 bytes for version "97" and 656 bytes
// for version "98"; record 0 is a header that is never listed.
class TDrawDat {
public:
    static constexpr std::size_t RecordSize97 = 356;
    static constexpr std::size_t RecordSize98 = 656;
    static constexpr int UserAttributes = 50;

    TDrawDat() = default;
    ~TDrawDat();
    TDrawDat(const TDrawDat&) = delete;
    TDrawDat& operator=(const TDrawDat&) = delete;

    // "97" or "98"; chosen before opening (any other text reads as "97").
    std::string Version = "97";
    // Number of the current record (0 = header); -1 before opening.
    int Index = -1;

    // Opens the file with the record size of the version and reads record 0.
    bool Open(const std::string& path, bool writable);
    // Reads record 0 of the open file again.
    bool Rewind();
    // Reads records until one whose name does not begin with "NULL"; false at the end.
    bool Next();
    // Positions the file before the record; the next Next reads it.
    bool Seek(int record);
    // Writes the buffer as the record at the current position.
    bool Write();
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // The current record's fields, trimmed of blanks and control characters.
    std::string Name() const;
    std::string Description() const;
    std::string Length() const;
    std::string Quantity() const;
    std::string Form() const;
    std::string Revision() const;
    std::string Date() const;      // as shown
    std::string IssueDate() const; // as shown
    std::string Status() const;
    bool Nested() const;
    // Attribute 0 to 49 (20 to 49 are empty in version "97").
    std::string UserAttribute(int number) const;
    // First 20 characters of the text, the rest of the field blanks.
    void SetStatus(std::string_view text);

    // The names of all records after the header.
    std::vector<std::string> ListNames();

    std::size_t RecordSize() const { return Version == "98" ? RecordSize98 : RecordSize97; }
    const char* Record() const { return record_.data(); }

private:
    std::string Field(std::size_t offset, std::size_t size) const;
    bool ReadRecord();

    std::FILE* file_ = nullptr;
    std::array<char, RecordSize98> record_{};
};
