/*
 * Reads, changes and extracts zip archives through libzip, opening the archive afresh for each
 * operation so that no handle outlives a call. Adding has two phases: worker threads deflate the
 * smaller files into memory, then libzip writes those streams, and compresses the large files
 * itself, while the archive is being closed. Source data is read during that close, so the
 * deflated results and the progress state must live until the commit. Deleting and extracting look
 * names up in a lower-case index. Extraction then checks the name, its folders and its target
 * before writing through a temporary file.
 */
#include "ziparchive.h"

#include "stringutils.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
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

// A failed zip_open leaves no handle to ask for a message, so its code goes through a temporary
// zip_error_t. The text is copied before zip_error_fini releases it.
std::string OpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Discards instead of closing: zip_close would write the pending changes, so an early return from
// a failed operation leaves the file on disk as it was.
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
    // The first of several entries wins when their names differ just in letter case or separators,
    // because emplace keeps an existing key.
    std::unordered_map<std::string, zip_uint64_t> index;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        if (name)
            index.emplace(LowerCase(NormalName(name)), static_cast<zip_uint64_t>(i));
    }
    return index;
}

// The writing phase of a change reports its fractions in [offset, offset + scale].
struct TProgressState {
    const std::function<void(double)>* progress = nullptr;
    double offset = 0;
    double scale = 1;
};

// libzip passes a fraction from 0 to 1. With the offset 0.9 and scale 0.1 that Add sets, half of
// the writing is reported as 0.95.
void ProgressCallback(zip_t*, double fraction, void* state) {
    auto* s = static_cast<TProgressState*>(state);
    if (s && s->progress && *s->progress)
        (*s->progress)(s->offset + s->scale * fraction);
}

// Files up to this size are deflated into memory on the worker threads.
constexpr off_t MaxDeflatedInMemory = 64 << 20;

// One file deflated at level 9 into memory, ready to be stored as it is.
struct TDeflated {
    std::string data; // raw deflate stream
    // Size before compression; the compressed size is data.size().
    zip_uint64_t size = 0;
    zip_uint32_t crc = 0;
    time_t mtime = 0;
    // Stays false when the file could not be read or deflated, and Add then skips it.
    bool ok = false;
};

// Deflates files one after another with one stream and reused buffers (no zero filling).
class TDeflater {
public:
    TDeflater() {
        // Negative window bits give a raw deflate stream without the zlib header and checksum,
        // which is the form a zip entry holds.
        ok_ = deflateInit2(&z_, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TDeflater() {
        if (ok_)
            deflateEnd(&z_);
    }
    // A copy would share zlib's internal state and end the same stream twice.
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // A failure just leaves out.ok false, so one bad file does not stop the rest. deflateReset
    // readies the stream for the next file without allocating its tables again.
    void Run(const std::string& path, TDeflated& out) {
        std::size_t size = 0;
        if (!ok_ || !Read(path, size, out.mtime) || deflateReset(&z_) != Z_OK)
            return;
        // With deflateBound bytes of room a single Z_FINISH call can complete the stream, so a
        // result other than Z_STREAM_END is a failure.
        const std::size_t bound = deflateBound(&z_, static_cast<uLong>(size));
        Reserve(output_, outputSize_, bound);
        z_.next_in = reinterpret_cast<Bytef*>(input_.get());
        z_.avail_in = static_cast<uInt>(size);
        z_.next_out = reinterpret_cast<Bytef*>(output_.get());
        z_.avail_out = static_cast<uInt>(bound);
        if (deflate(&z_, Z_FINISH) != Z_STREAM_END)
            return;
        out.data.assign(output_.get(), z_.total_out);
        out.size = size;
        // A zip entry carries the CRC of the original bytes, so it is taken over the input and not
        // the deflated data.
        out.crc = static_cast<zip_uint32_t>(
            crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(input_.get()), size));
        out.ok = true;
    }

private:
    // Grows at least twofold, so a run of slightly larger files does not reallocate each time:
    // capacity 100 and a request for 110 give 200. The old contents are lost, so call it before
    // filling the buffer.
    static void Reserve(std::unique_ptr<char[]>& buffer, std::size_t& capacity,
                        std::size_t wanted) {
        if (wanted <= capacity)
            return;
        capacity = std::max(wanted, capacity * 2);
        buffer.reset(new char[capacity]);
    }

    // The whole file into the input buffer; files that do not fit a stream call are refused.
    bool Read(const std::string& path, std::size_t& size, time_t& mtime) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st {};
        // The limit of about 2 GB keeps both the size and its deflateBound within zlib's 32-bit
        // avail_in and avail_out.
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                  std::uint64_t(st.st_size) <= UINT32_MAX / 2;
        if (ok) {
            mtime = st.st_mtime;
            size = static_cast<std::size_t>(st.st_size);
            Reserve(input_, inputSize_, std::max<std::size_t>(size, 1));
            std::size_t done = 0;
            while (ok && done < size) {
                ssize_t n = ::read(fd, input_.get() + done, size - done);
                if (n < 0 && errno == EINTR)
                    continue;
                // A read of 0 before the expected size means that the file shrank meanwhile, which
                // counts as a failure.
                if (n <= 0)
                    ok = false;
                else
                    done += static_cast<std::size_t>(n);
            }
        }
        ::close(fd);
        return ok;
    }

    // Zeroed so that zalloc, zfree and opaque are null and zlib uses its own allocator.
    z_stream z_{};
    bool ok_ = false;
    std::unique_ptr<char[]> input_;
    std::size_t inputSize_ = 0;
    std::unique_ptr<char[]> output_;
    std::size_t outputSize_ = 0;
};

// Deflates the files on worker threads (the calling thread works too and reports progress).
std::vector<TDeflated> DeflateAll(const std::vector<std::string>& paths,
                                  const std::function<void(double)>& progress) {
    // Sized before the threads start and not resized afterwards, so each worker can fill its own
    // element without a lock.
    std::vector<TDeflated> results(paths.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    auto work = [&](bool report) {
        TDeflater deflater;
        // Workers draw the next index from a shared counter, so one with small files goes on while
        // another is busy with a big one. Results keep the order of paths.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            deflater.Run(paths[i], results[i]);
            const std::size_t finished = ++done;
            // Deflating fills the first 90 percent: 5 of 10 files give 0.45. The helpers do not
            // report, so the callback runs on the calling thread alone.
            if (report && progress)
                progress(0.9 * double(finished) / double(paths.size()));
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread is one worker itself, so at most seven helpers start. With 4 cores and 3
    // files the result is min(3, 2) = 2; with one file or none it is 0.
    const std::size_t helpers =
        std::min<std::size_t>(std::min(cores, 8u) - 1, paths.size() > 1 ? paths.size() - 1 : 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work, false);
    work(true);
    // The helpers use this function's locals by reference, so they must end before it returns.
    for (std::thread& t : threads)
        t.join();
    return results;
}

// The state of one source. It points at the deflated file without owning it, so that file must
// outlive the writing of the archive.
struct TDeflatedReader {
    const TDeflated* file;
    zip_uint64_t offset = 0;
    zip_error_t error{};
};

// A source that hands libzip the deflated data as it is, so that it is not compressed again.
zip_int64_t DeflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* reader = static_cast<TDeflatedReader*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        reader->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Once everything has been handed over n is 0, which libzip takes as the end of the data.
        const zip_uint64_t left = reader->file->data.size() - reader->offset;
        const zip_uint64_t n = std::min(length, left);
        std::memcpy(data, reader->file->data.data() + reader->offset, n);
        reader->offset += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t))
            return -1;
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        // The mask tells libzip which fields are filled in. It does not see the original bytes, so
        // the size and CRC for the entry come from here.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                    ZIP_STAT_MTIME;
        st->size = reader->file->size;
        st->comp_size = reader->file->data.size();
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = reader->file->crc;
        st->mtime = reader->file->mtime;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&reader->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&reader->error);
        delete reader;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. It offers no seek command, so libzip reads the source from start
        // to end.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return -1;
    }
}

// The source owns the reader and deletes it on ZIP_SOURCE_FREE. If no source is created that
// command does not come, so the reader is freed here.
zip_source_t* MakeDeflatedSource(zip_t* za, const TDeflated& file) {
    auto* reader = new TDeflatedReader{&file};
    zip_error_init(&reader->error);
    zip_source_t* source = zip_source_function(za, DeflatedSource, reader);
    if (!source) {
        zip_error_fini(&reader->error);
        delete reader;
    }
    return source;
}

// Writes the change and renames the new archive into place (libzip writes a temporary file
// beside the archive and renames it on success).
bool Commit(TArchivePtr& za, std::string& error) {
    // A failed zip_close leaves the handle open, so its message can be read and the deleter
    // discards it later. A successful one has freed the handle, and release keeps the deleter from
    // touching it again.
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
    // For entries made on Unix the upper 16 bits of the attributes hold the file mode. Entries
    // from other systems count as no link.
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// Creates the folders of components [0, count) below folder, refusing any that is a symbolic
// link or not a folder.
bool MakeFolders(std::string& path, const std::vector<std::string>& parts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        path += "/" + parts[i];
        struct stat st {};
        // lstat looks at a link itself; stat would follow it and accept a folder that lies
        // elsewhere.
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
        } else if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// Fills a uniquely named file beside the target and renames it over the target at the end, so an
// existing file stays whole when extraction fails part way. The ok flag replaces early returns so
// that both handles are closed and a failed temporary file is removed.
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
    // mkstemp creates the file with mode 0600. Setting the umask is how it is read, so it is put
    // back at once; a umask of 022 gives the file 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // Some file systems report a failed write at close, so such a file is not renamed into place.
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

// For example "a/./b//c.txt" gives a, b and c.txt, while "a/../b" gives an empty list and is not
// resolved to b.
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
    // Whole components are compared, so a name such as "a..b" passes.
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
    // Regular files only; each is deflated at level 9 on the worker threads, and libzip stores
    // the deflated data without compressing it again. The data stays until the archive is
    // written.
    std::vector<const TZipAddItem*> files;
    std::vector<std::string> paths;
    std::vector<const TZipAddItem*> large;
    for (const TZipAddItem& item : items) {
        struct stat st {};
        // stat follows links, so a link to a regular file is packed with that file's contents.
        // Skipped items make the result smaller than items.size(), which callers can compare.
        if (::stat(item.source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (st.st_size > MaxDeflatedInMemory) {
            large.push_back(&item);
            continue;
        }
        files.push_back(&item);
        paths.push_back(item.source);
    }
    // The sources made below point into this vector, so it must stay unchanged until Commit has
    // run.
    const std::vector<TDeflated> deflated = DeflateAll(paths, progress);
    int added = 0;
    auto addSource = [&](const std::string& entry, zip_source_t* source) {
        if (!source) {
            error = zip_strerror(za.get());
            return zip_int64_t(-1);
        }
        // On success the archive takes ownership of the source; on failure it still belongs to
        // this function and is freed below.
        zip_int64_t index =
            zip_file_add(za.get(), entry.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            error = zip_strerror(za.get());
        } else {
            ++added;
        }
        return index;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!deflated[i].ok)
            continue; // gone or unreadable since it was listed: skipped as a missing file
        if (addSource(files[i]->entry, MakeDeflatedSource(za.get(), deflated[i])) < 0)
            return -1;
    }
    // Large files are deflated by libzip itself while the archive is written.
    for (const TZipAddItem* item : large) {
        zip_int64_t index =
            addSource(item->entry, zip_source_file(za.get(), item->source.c_str(), 0, 0));
        if (index < 0)
            return -1;
        zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    // Commit is where libzip calls back, so this state must still exist then. The 0.01 asks for
    // reports in steps of about one percent.
    TProgressState state{&progress, 0.9, 0.1};
    if (progress)
        zip_register_progress_callback_with_state(za.get(), 0.01, ProgressCallback, nullptr,
                                                  &state);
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
            // Removing the name makes a repeated entry in the list count once.
            index.erase(it);
            ++deleted;
        }
    }
    // Nothing matched, so the archive is discarded unwritten and the file stays untouched.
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
        // A name the archive does not hold is passed over without being counted or added to
        // refused.
        auto it = index.find(LowerCase(NormalName(entry.c_str())));
        if (it == index.end())
            continue;
        // The path is built from the caller's spelling, so asking for "A/x.txt" writes that name
        // even if the archive holds "a/X.TXT".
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
        // A folder entry makes all its components, a file entry all but the last: "a/b/c.txt"
        // makes a and a/b.
        if (!MakeFolders(path, parts, isFolder ? parts.size() : parts.size() - 1)) {
            if (refused)
                refused->push_back(entry);
            continue;
        }
        if (isFolder)
            continue;
        const std::string target = path + "/" + parts.back();
        struct stat st {};
        // A file cannot be renamed over a folder, so this is refused before writing. A symbolic
        // link at the target is not followed; the rename replaces the link itself.
        if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (refused)
                refused->push_back(entry);
            continue;
        }
        std::string reason;
        // One failed file does not stop the others; error keeps the latest reason and the result
        // is still the count.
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
