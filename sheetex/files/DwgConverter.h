#pragma once
// Binding of the optional DWG-to-DXF converter library, looked for by name on the platform's
// library search path at start-up. It counts as loaded only when it offers all three entry
// points.

#include <string>

// Entry points of the converter library (C linkage).
extern "C" {
// language: "ENG".
typedef int (*TInitDwgConverter)(const char* language);
// Returns non-zero on success.
typedef int (*TConvertDwgFile)(const char* source, const char* target, int version, int a, int b,
                               int c);
// Writes the last error text into buffer (1024 bytes) and returns its length.
typedef int (*TGetLastConvertError)(char* buffer);
}

class TDwgConverter {
public:
    // The name searched for on this platform.
    static const char* DefaultLibraryName();

    TDwgConverter() = default;
    ~TDwgConverter();
    TDwgConverter(const TDwgConverter&) = delete;
    TDwgConverter& operator=(const TDwgConverter&) = delete;

    // Loads the library (a bare name is looked for on the search path; a name with a separator
    // is taken as a path). Any library loaded before is released first. Returns Loaded().
    bool Load(const std::string& libraryName = DefaultLibraryName());
    void Release();
    bool Loaded() const { return handle_ != nullptr; }

    int InitDwgConverter(const std::string& language) const;
    // Returns true when the converter reports success.
    bool ConvertDwgFile(const std::string& source, const std::string& target, int version) const;
    // The converter's last error text, empty when it gives none.
    std::string GetLastConvertError() const;

private:
    void* handle_ = nullptr;
    TInitDwgConverter init_ = nullptr;
    TConvertDwgFile convert_ = nullptr;
    TGetLastConvertError lastError_ = nullptr;
};

// The one process-wide binding; released when the program ends.
TDwgConverter& DwgConverter();
