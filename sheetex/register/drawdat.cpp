/*
 * Recognises model folders and reads or updates their fixed-size drawing records. A TDrawDat holds
 * one open file and one record buffer: Open and Next fill the buffer, the field methods cut their
 * texts out of it, and Index numbers the record in it. Version sets the record size, so it must be
 * chosen before Open and left alone while the file is open. Next leaves the file after the record
 * it read, so updating that record takes a Seek back to its number between SetStatus and Write.
 */
#include "drawdat.h"

#include "winpath.h"

#include <algorithm>
#include <cstring>

bool IsModelFolder(const std::string& folder) {
    // An empty folder is rejected first, because FindFile would take an empty base as the current
    // folder.
    return !folder.empty() && FindFile("par/model.par", folder).has_value();
}

std::string ModelVersion(const std::string& folder) {
    return !folder.empty() && FindFile("mod/memsticks.fe", folder) ? "98" : "97";
}

const std::vector<TCategory>& Categories() {
    // Built once and never changed, so the pointers FindCategory returns stay valid while the
    // program runs.
    static const std::vector<TCategory> categories{
        {"gas", "G.A.s", "General Arrangement Drawings", false, false, false, false},
        {"vwr", "Views", "Views and General Drawings", false, false, false, false},
        {"ass", "Assembly", "Multi-Member Assembly Drawings", false, true, false, false},
        {"fab", "Fabs", "Fabrication Drawings", true, false, true, false},
        {"shf", "Shaft", "Shaft Drawings", true, false, true, false},
        {"fit", "Fits", "Fitting Drawings", true, false, true, false},
        {"tem", "Templates", "Full-Size Templates", true, false, false, false},
        {"wrp", "Wrap-Around", "Wrap-Around Templates", true, false, false, false},
        {"nfab", "Nested Fabs", "Nested Fabrication Drawings", true, false, false, false},
        {"nshf", "Nested Shaft", "Nested Shaft Drawings", true, false, false, true},
        {"nfit", "Nested Fits", "Nested Fitting Drawings", true, false, false, true},
    };
    return categories;
}

// Keys match by exact letter case. "tmp" gives nullptr, as it appears only among the packed keys.
const TCategory* FindCategory(std::string_view key) {
    for (const TCategory& c : Categories())
        if (key == c.key)
            return &c;
    return nullptr;
}

const std::vector<std::string>& PackedCategoryKeys() {
    static const std::vector<std::string> keys{"gas", "vwr", "ass", "fab",  "fit",  "shf",
                                               "tmp", "tem", "wrp", "nfab", "nfit", "nshf"};
    return keys;
}

namespace {

bool IsTrimmed(unsigned char c) {
    return c <= ' ' || c == 0x7F;
}

} // namespace

std::string FormatDatDate(std::string_view field) {
    if (field.empty() || IsTrimmed(static_cast<unsigned char>(field[0])))
        return " ";
    std::string f(field.substr(0, 12));
    // Padding to 12 characters keeps every substr below in range. "202403151405" gives "15/03/2024
    // 14:05"; a field holding just the date gets blanks around the colon.
    f.resize(12, ' ');
    return f.substr(6, 2) + "/" + f.substr(4, 2) + "/" + f.substr(0, 4) + " " + f.substr(8, 2) +
           ":" + f.substr(10, 2);
}

TDrawDat::~TDrawDat() {
    Close();
}

bool TDrawDat::Open(const std::string& path, bool writable) {
    // An object can be reopened; if the new file fails to open, the old one is closed all the
    // same.
    Close();
    Index = -1;
    auto found = FindFile(path);
    if (!found)
        return false;
    // "r+b" updates in place without truncating the file.
    file_ = std::fopen(found->c_str(), writable ? "r+b" : "rb");
    if (!file_)
        return false;
    // A file too short for one full record is treated as not openable.
    if (!Rewind()) {
        Close();
        return false;
    }
    return true;
}

bool TDrawDat::Rewind() {
    if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0)
        return false;
    Index = -1;
    if (!ReadRecord())
        return false;
    Index = 0;
    return true;
}

bool TDrawDat::ReadRecord() {
    const std::size_t size = RecordSize();
    // Clearing first removes the previous record's bytes after a short read, and keeps the buffer
    // beyond 356 bytes zero for version "97". An incomplete last record counts as the end.
    record_.fill(0);
    return std::fread(record_.data(), 1, size, file_) == size;
}

bool TDrawDat::Next() {
    if (!file_)
        return false;
    while (ReadRecord()) {
        // Skipped "NULL" records are counted too, so Index remains the record's true place in the
        // file and can be given to Seek.
        ++Index;
        if (std::memcmp(record_.data(), "NULL", 4) != 0)
            return true;
    }
    return false;
}

bool TDrawDat::Seek(int record) {
    if (!file_ || record < 0)
        return false;
    // Record 3 of a version "98" file starts at 3 * 656 = 1968.
    const long offset = static_cast<long>(record) * static_cast<long>(RecordSize());
    if (std::fseek(file_, offset, SEEK_SET) != 0)
        return false;
    // One less than the target, because Next increments before it returns.
    Index = record - 1;
    return true;
}

bool TDrawDat::Write() {
    if (!file_)
        return false;
    const std::size_t size = RecordSize();
    // Flushing here lets a failed write show in the result instead of going unnoticed until Close.
    // Index does not move.
    return std::fwrite(record_.data(), 1, size, file_) == size && std::fflush(file_) == 0;
}

void TDrawDat::Close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

std::string TDrawDat::Field(std::size_t offset, std::size_t size) const {
    std::size_t begin = offset;
    std::size_t end = offset + size;
    // The two loops share the limits begin and end, so an entirely blank field yields an empty
    // string.
    while (begin < end && IsTrimmed(static_cast<unsigned char>(record_[begin])))
        ++begin;
    while (end > begin && IsTrimmed(static_cast<unsigned char>(record_[end - 1])))
        --end;
    return std::string(record_.data() + begin, end - begin);
}

std::string TDrawDat::Name() const {
    return Field(0, 16);
}
std::string TDrawDat::Description() const {
    return Field(16, 30);
}
std::string TDrawDat::Length() const {
    return Field(46, 12);
}
std::string TDrawDat::Quantity() const {
    return Field(58, 6);
}
std::string TDrawDat::Form() const {
    return Field(64, 16);
}
std::string TDrawDat::Revision() const {
    return Field(80, 2);
}
std::string TDrawDat::Date() const {
    // The raw bytes are passed untrimmed because FormatDatDate picks out the parts by position.
    return FormatDatDate(std::string_view(record_.data() + 82, 12));
}
std::string TDrawDat::IssueDate() const {
    return FormatDatDate(std::string_view(record_.data() + 94, 12));
}
std::string TDrawDat::Status() const {
    return Field(128, 20);
}
bool TDrawDat::Nested() const {
    return record_[151] == 'N';
}

std::string TDrawDat::UserAttribute(int number) const {
    if (number < 0 || number >= UserAttributes)
        return {};
    const std::size_t offset = 156 + 10 * static_cast<std::size_t>(number);
    // Attribute 19 ends at 156 + 190 + 10 = 356, the last to fit version "97"; attribute 49 ends
    // at 656.
    if (offset + 10 > RecordSize())
        return {};
    return Field(offset, 10);
}

void TDrawDat::SetStatus(std::string_view text) {
    char* field = record_.data() + 128;
    // This changes the buffer alone; the file keeps its old status until Write.
    std::memset(field, ' ', 20);
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 20));
}

std::vector<std::string> TDrawDat::ListNames() {
    std::vector<std::string> names;
    // Rewind consumes the header, so the loop starts at record 1. Afterwards the file stands at
    // its end and any earlier position is lost.
    if (!Rewind())
        return names;
    while (Next())
        names.push_back(Name());
    return names;
}
