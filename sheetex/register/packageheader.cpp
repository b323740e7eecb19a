#include "packageheader.h"

#include "kdwformat.h"
#include "messages.h"
#include "winpath.h"
#include "ziptool.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string TPackageHeader::Line(std::size_t number) const {
    return number >= 1 && number <= lines.size() ? lines[number - 1] : std::string();
}

std::string TPackageHeader::Version() const {
    return lines.size() >= 3 ? lines[2] : std::string("97");
}

// The old lines are dropped first, so a Missing result leaves the header empty. A trailing CR is
// cut, which makes CR LF and plain LF files give the same lines.
THeaderRead ReadHeaderFile(const std::string& path, TPackageHeader& header) {
    header.lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return THeaderRead::Missing;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        header.lines.push_back(line);
    }
    return header.lines.size() < 2 ? THeaderRead::Invalid : THeaderRead::Valid;
}

bool WriteHeaderFile(const std::string& path, const TPackageHeader& header) {
    std::string text;
    for (const std::string& line : header.lines)
        text += line + "\r\n";
    std::error_code ec;
    // The folder may not exist yet, as with "mod" for the dummy file of WritePackageHeader. The
    // result comes from the file steps below, not from this error code.
    fs::create_directories(fs::path(path).parent_path(), ec);
    TReplacingFile file;
    return file.Open(path) && file.Write(text) && file.Commit();
}

std::string FormatHeaderDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &local);
    return buffer;
}

std::string CreatorName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

TPackageHeader NewPackageHeader(std::time_t created, const std::string& creator,
                                const std::string& version, bool hideNotIncluded,
                                bool packagedXRefs) {
    return {{FormatHeaderDate(created), creator, version, "", hideNotIncluded ? "Yes" : "No",
             packagedXRefs ? "Yes" : "No"}};
}

// Only an exact "Yes" forces and locks a switch; other text turns it off and leaves it unlocked. A
// header of 5 lines sets hideMissing but leaves packagedXRefsView alone.
void ApplyPackageHeader(const TPackageHeader& header, TPackageOptions& options) {
    if (header.lines.size() >= 5) {
        options.hideMissing = header.lines[4] == "Yes";
        options.hideMissingLocked = options.hideMissing;
    }
    if (header.lines.size() >= 6) {
        options.packagedXRefsView = header.lines[5] == "Yes";
        options.packagedXRefsViewLocked = options.packagedXRefsView;
    }
}

void ReleasePackageHeader(TPackageOptions& options) {
    options.hideMissingLocked = false;
    options.packagedXRefsViewLocked = false;
}

bool WritePackageHeader(TZipTool& tool, const std::string& version, const std::string& creator,
                        const TPackageOptions& options, std::time_t now) {
    const std::string root = tool.RootFolder();
    TPackageHeader header = NewPackageHeader(now, creator, version, options.hideNotIncluded,
                                             options.packagedXRefsCreate);
    bool ok =
        WriteHeaderFile(root + "/header.txt", header) && tool.PutPackageFile(root + "/header.txt");
    if (ok && version == "98") {
        TPackageHeader dummy{{"SHEETEX dummy file"}};
        ok = WriteHeaderFile(root + "/mod/memsticks.fe", dummy) &&
             tool.PutPackageFile(root + "/mod/memsticks.fe");
    }
    if (!ok)
        Messages().Message("Cannot create package header file !", "");
    return ok;
}

bool SetParentPackage(TZipTool& tool, const std::string& packageFile, bool put) {
    const std::string path = tool.RootFolder() + "/header.txt";
    TPackageHeader header;
    ReadHeaderFile(path, header);
    if (header.lines.size() < 3) {
        Messages().Message("Package header.txt file is not in valid format!", "");
        return false;
    }
    const std::string name = ExtractFileName(packageFile);
    if (header.lines.size() == 3)
        header.lines.push_back(name);
    else
        header.lines[3] = name;
    bool ok = WriteHeaderFile(path, header) && (!put || tool.PutPackageFile(path));
    if (!ok)
        Messages().Message("Cannot create comment package header file !", "");
    return ok;
}
