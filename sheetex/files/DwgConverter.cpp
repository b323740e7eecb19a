/*
 * Binds to the optional converter library at run time and forwards calls through function pointers
 * looked up in it. Load gathers the handle and the three pointers in locals and stores them
 * together, so the object is either fully bound or empty. In the empty state, which Release
 * restores, the forwarding methods return 0, false or an empty string instead of calling through a
 * null pointer.
 */
#include "DwgConverter.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

void* OpenLibrary(const std::string& name) {
#ifdef _WIN32
    // No system error box for a missing file during the attempt.
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(name.c_str());
    SetErrorMode(previous);
    return reinterpret_cast<void*>(module);
#else
    // RTLD_NOW resolves the library's own undefined symbols here, so an unmet dependency fails the
    // load instead of a later call.
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

void CloseLibrary(void* handle) {
#ifdef _WIN32
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

template <typename T> T Symbol(void* handle, const char* name) {
#ifdef _WIN32
    return reinterpret_cast<T>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    return reinterpret_cast<T>(dlsym(handle, name));
#endif
}

} // namespace

const char* TDwgConverter::DefaultLibraryName() {
#ifdef _WIN32
    return "DWGCONVERTER.DLL";
#else
    return "libdwgconverter.so";
#endif
}

TDwgConverter::~TDwgConverter() {
    Release();
}

bool TDwgConverter::Load(const std::string& libraryName) {
    // Released before the attempt, so a failed load leaves nothing bound, even where an earlier
    // library had worked.
    Release();
    void* handle = OpenLibrary(libraryName);
    if (!handle)
        return false;
    auto init = Symbol<TInitDwgConverter>(handle, "InitDwgConverter");
    auto convert = Symbol<TConvertDwgFile>(handle, "ConvertDwgFile");
    auto lastError = Symbol<TGetLastConvertError>(handle, "GetLastConvertError");
    if (!init || !convert || !lastError) {
        CloseLibrary(handle);
        return false;
    }
    handle_ = handle;
    init_ = init;
    convert_ = convert;
    lastError_ = lastError;
    return true;
}

void TDwgConverter::Release() {
    if (handle_)
        CloseLibrary(handle_);
    handle_ = nullptr;
    init_ = nullptr;
    convert_ = nullptr;
    lastError_ = nullptr;
}

int TDwgConverter::InitDwgConverter(const std::string& language) const {
    return init_ ? init_(language.c_str()) : 0;
}

bool TDwgConverter::ConvertDwgFile(const std::string& source, const std::string& target,
                                   int version) const {
    // False means either no library or a failed conversion; Loaded() tells them apart.
    return convert_ && convert_(source.c_str(), target.c_str(), version, 0, 0, -1) != 0;
}

std::string TDwgConverter::GetLastConvertError() const {
    if (!lastError_)
        return {};
    // One byte more than the converter is told about, so a full buffer still ends in a zero.
    std::vector<char> buffer(1025, '\0');
    int length = lastError_(buffer.data());
    if (length <= 0)
        return {};
    // The length is the converter's claim: 1500 is cut to 1024, so the copy stays inside the
    // buffer.
    if (length > 1024)
        length = 1024;
    return std::string(buffer.data(), static_cast<size_t>(length));
}

TDwgConverter& DwgConverter() {
    static TDwgConverter instance;
    return instance;
}
