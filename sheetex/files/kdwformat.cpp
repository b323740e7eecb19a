/*
 * Formats numbers and quoted strings, derives companion file names, and provides temporary storage
 * and file replacement. The Append functions add to the caller's string, so a record can be built
 * up in one buffer. A TReplacingFile goes through Open, any number of Write calls and then Commit;
 * without Commit, its destructor discards what was written and leaves the target alone.
 */
#include "kdwformat.h"

#include "stringutils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

void AppendFixed3(std::string& out, double value) {
    char buffer[400]; // room for the largest double written out in full
    // Infinity and NaN have no decimal form, so they are written as 0.000.
    if (!std::isfinite(value))
        value = 0.0;
    auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (ec != std::errc()) {
        out += "0.000";
        return;
    }
    out.append(buffer, ptr);
}

void AppendInt(std::string& out, long long value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, ptr);
}

// For example, it's becomes 'it''s'.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '\'';
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
}

std::string ReplaceKdwExtension(std::string_view path, std::string_view replacement) {
    std::string result;
    // The length test comes first because size() - 4 would wrap around for a shorter path.
    // "plan.KDW" with "_NOTES.kdw" gives "plan_NOTES.kdw".
    if (path.size() >= 4 && SameTextNoCase(path.substr(path.size() - 4), ".kdw"))
        result.assign(path.substr(0, path.size() - 4));
    else
        result.assign(path);
    result.append(replacement);
    return result;
}

std::string AnnotationFileName(std::string_view drawingPath) {
    if (PosNoCase("_NOTES.kdw", drawingPath) > 0)
        return std::string(drawingPath);
    return ReplaceKdwExtension(drawingPath, "_NOTES.kdw");
}

bool IsCompanionPath(std::string_view path) {
    return PosNoCase("_safe.kdw", path) > 0 || PosNoCase("_notes.kdw", path) > 0;
}

namespace {

struct TPrivateFolder {
    std::string path;
    TPrivateFolder() {
        // The per-user runtime folder is private already; else the usual temporary folder.
        // A fresh randomly named folder is made inside it either way, so no other user can
        // prepare or read the files we put there.
        const char* candidates[] = {std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), "/tmp"};
        for (const char* base : candidates) {
            if (!base || !*base)
                continue;
            std::string pattern = std::string(base);
            if (pattern.back() != '/')
                pattern += '/';
            pattern += "sheetex-XXXXXX";
            // mkdtemp replaces the X characters in place, so pattern then holds the real name. If
            // it fails, the next candidate is tried.
            if (::mkdtemp(pattern.data())) {
                ::chmod(pattern.c_str(), S_IRWXU);
                path = pattern + "/";
                return;
            }
        }
    }
    ~TPrivateFolder() {
        // An empty path means no folder was made, so there is nothing to remove.
        if (path.empty())
            return;
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

const std::string& PrivateTempFolder() {
    // Built on the first call and destroyed at normal exit, so the returned reference stays valid
    // until then.
    static TPrivateFolder folder;
    return folder.path;
}

TReplacingFile::~TReplacingFile() {
    Discard();
}

bool TReplacingFile::Open(const std::string& target) {
    Discard();
    target_ = target;
    failed_ = false;
    // The temporary file lies in the target's folder because rename cannot move a file across file
    // systems.
    temporary_ = target + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary_.data());
    if (fd < 0) {
        temporary_.clear();
        return false;
    }
    // Keep the permissions of the file being replaced, or those of a newly created file.
    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        // mkstemp creates the file for its owner only, so the mode has to be set explicitly; 07777
        // drops the file type bits.
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so the old value is put back at once. A mask of
        // 022 gives mode 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    return true;
}

bool TReplacingFile::Write(std::string_view data) {
    if (!file_ || failed_)
        return false;
    // A short write is remembered: later writes are refused and Commit will not replace the
    // target.
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file_) != data.size())
        failed_ = true;
    return !failed_;
}

bool TReplacingFile::Commit() {
    if (!file_)
        return false;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    bool ok = !failed_ && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    // fclose stands first so that the file is closed even when an earlier step failed; its own
    // failure counts too.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok)
        ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok)
        ::unlink(temporary_.c_str());
    temporary_.clear();
    return ok;
}

// Does nothing after a Commit or a failed Open, since both leave file_ null and temporary_ empty.
void TReplacingFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
