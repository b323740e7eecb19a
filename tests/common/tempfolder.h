#pragma once
// A fresh folder of its own under the system's temporary folder, removed with everything in it
// when the object goes. Its name is unique, so test programs running side by side never share
// one.

#include <filesystem>
#include <string>
#include <string_view>

class TTempFolder {
public:
    explicit TTempFolder(std::string_view prefix = "viewers-test");
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // Writes the bytes to a file below the folder, making the folders on its way; gives its path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) const;

    const std::filesystem::path path;
};
