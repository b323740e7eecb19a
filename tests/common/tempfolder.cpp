/*
 * Makes a randomly named folder when the object is built and deletes the whole tree when it is
 * destroyed; in between, Write puts files below it.
 */
#include "tempfolder.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

fs::path MakeUniqueFolder(std::string_view prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Sixteen hex digits of one 64-bit number, and the terminating null.
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        fs::path folder = base / (std::string(prefix) + "-" + suffix);
        // Only the call that made the folder gets true, so a folder is never shared.
        if (fs::create_directory(folder))
            return folder;
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

} // namespace

TTempFolder::TTempFolder(std::string_view prefix) : path(MakeUniqueFolder(prefix)) {}

TTempFolder::~TTempFolder() {
    // Given an error_code, remove_all stores a file system failure there instead of throwing it
    // out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

fs::path TTempFolder::Write(const fs::path& relative, std::string_view text) const {
    const fs::path file = path / relative;
    fs::create_directories(file.parent_path());
    // The unnamed stream is flushed and closed at the end of this statement, before the path is
    // returned.
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return file;
}
