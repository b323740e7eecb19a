#include "ziparchive.h"

#include "stringutils.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

std::string NormalName(const char* name) {
    std::string n = name ? name : "";
    for (char& c : n)
        if (c == '\\')
            c = '/';
    return n;
}

std::string OpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct TArchiveCloser {
    void operator()(zip_t* za) const {
        if (za)
            zip_discard(za);
    }
};
using TArchivePtr = std::unique_ptr<zip_t, TArchiveCloser>;

TArchivePtr OpenArchive(const std::string& path, int flags, std::string& error) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), flags, &code);
    if (!za)
        error = OpenError(code);
    return TArchivePtr(za);
}

// Lower-case normalised entry name to index.
std::unordered_map<std::string, zip_uint64_t> EntryIndex(zip_t* za) {
    std::unordered_map<std::string, zip_uint64_t> index;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        if (name)
            index.emplace(LowerCase(NormalName(name)), static_cast<zip_uint64_t>(i));
    }
    return index;
}

void ProgressCallback(zip_t*, double fraction, void* state) {
    auto* progress = static_cast<std::function<void(double)>*>(state);
    if (progress && *progress)
        (*progress)(fraction);
}

// Writes the change and renames the new archive into place (libzip writes a temporary file
// beside the archive and renames it on success).
bool Commit(TArchivePtr& za, std::string& error) {
    if (zip_close(za.get()) != 0) {
        error = zip_strerror(za.get());
        return false;
    }
    za.release();
    return true;
}

bool IsSymbolicLink(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// Creates the folders of components [0, count) below folder, refusing any that is a symbolic
// link or not a folder.
bool MakeFolders(std::string& path, const std::vector<std::string>& parts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        path += "/" + parts[i];
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
        } else if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

bool WriteEntry(zip_t* za, zip_uint64_t index, const std::string& target, std::string& error) {
    std::string temporary = target + ".part-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = true;
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) {
        error = zip_strerror(za);
        ok = false;
    }
    char buffer[65536];
    while (ok) {
        zip_int64_t n = zip_fread(zf, buffer, sizeof buffer);
        if (n < 0) {
            error = zip_file_strerror(zf);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (::write(fd, buffer, static_cast<std::size_t>(n)) != n) {
            error = std::strerror(errno);
            ok = false;
        }
    }
    if (zf)
        zip_fclose(zf);
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

} // namespace

std::vector<std::string> SafeEntryComponents(const std::string& name) {
    std::vector<std::string> parts;
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return {};
    if (name.size() >= 2 && name[1] == ':')
        return {};
    std::string part;
    auto flush = [&]() {
        if (part.empty() || part == ".")
            ;
        else
            parts.push_back(part);
        part.clear();
    };
    for (char c : name) {
        if (c == '/' || c == '\\')
            flush();
        else if (c == '\0')
            return {};
        else
            part += c;
    }
    flush();
    for (const std::string& p : parts)
        if (p == ".." || p.find(':') != std::string::npos)
            return {};
    return parts;
}

bool TZipArchive::ReadEntries(std::vector<std::string>& names, std::string& error) const {
    names.clear();
    TArchivePtr za = OpenArchive(path_, ZIP_RDONLY, error);
    if (!za)
        return false;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0);
        if (name)
            names.push_back(NormalName(name));
    }
    return true;
}

int TZipArchive::Add(const std::vector<TZipAddItem>& items, std::string& error, bool truncate) {
    TArchivePtr za = OpenArchive(path_, ZIP_CREATE | (truncate ? ZIP_TRUNCATE : 0), error);
    if (!za)
        return -1;
    int added = 0;
    for (const TZipAddItem& item : items) {
        struct stat st {};
        if (::stat(item.source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        zip_source_t* source = zip_source_file(za.get(), item.source.c_str(), 0, 0);
        if (!source) {
            error = zip_strerror(za.get());
            return -1;
        }
        zip_int64_t index =
            zip_file_add(za.get(), item.entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            error = zip_strerror(za.get());
            return -1;
        }
        zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
        ++added;
    }
    if (progress)
        zip_register_progress_callback_with_state(za.get(), 0.01, ProgressCallback, nullptr,
                                                  &progress);
    if (!Commit(za, error))
        return -1;
    return added;
}

int TZipArchive::Delete(const std::vector<std::string>& entries, std::string& error) {
    TArchivePtr za = OpenArchive(path_, 0, error);
    if (!za)
        return -1;
    auto index = EntryIndex(za.get());
    int deleted = 0;
    for (const std::string& entry : entries) {
        auto it = index.find(LowerCase(NormalName(entry.c_str())));
        if (it != index.end() && zip_delete(za.get(), it->second) == 0) {
            index.erase(it);
            ++deleted;
        }
    }
    if (deleted == 0)
        return 0;
    if (!Commit(za, error))
        return -1;
    return deleted;
}

int TZipArchive::Extract(const std::string& folder, const std::vector<std::string>& entries,
                         std::string& error, std::vector<std::string>* refused) const {
    TArchivePtr za = OpenArchive(path_, ZIP_RDONLY, error);
    if (!za)
        return -1;
    const auto index = EntryIndex(za.get());
    int extracted = 0;
    for (const std::string& entry : entries) {
        auto it = index.find(LowerCase(NormalName(entry.c_str())));
        if (it == index.end())
            continue;
        const std::vector<std::string> parts = SafeEntryComponents(entry);
        const bool isFolder = !entry.empty() && (entry.back() == '/' || entry.back() == '\\');
        if (parts.empty() || IsSymbolicLink(za.get(), it->second)) {
            if (refused)
                refused->push_back(entry);
            continue;
        }
        std::string path = folder;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (!MakeFolders(path, parts, isFolder ? parts.size() : parts.size() - 1)) {
            if (refused)
                refused->push_back(entry);
            continue;
        }
        if (isFolder)
            continue;
        const std::string target = path + "/" + parts.back();
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (refused)
                refused->push_back(entry);
            continue;
        }
        std::string reason;
        if (!WriteEntry(za.get(), it->second, target, reason)) {
            error = reason;
            if (refused)
                refused->push_back(entry);
            continue;
        }
        ++extracted;
    }
    return extracted;
}
