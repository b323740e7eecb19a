/*
 * Builds, reviews and updates drawing packages, which are zip archives with a model's files below
 * one root folder. A temporary folder mirrors the archive, so a file's path below it is also its
 * entry name. Drawings are read from a_, while b_ is the review copy that takes changes; when an
 * opened package has a parent, the parent becomes a_ and the package b_. Changed files are noted
 * in pending_ and reach b_ when the package is saved. Mode is 0 when closed, 1 while building, 2
 * in review and 3 in review with a parent. Entry lists are read again after a change.
 */
#include "ziptool.h"

#include "drawdat.h"
#include "drawkdw.h"
#include "fileutils.h"
#include "kdwformat.h"
#include "messages.h"
#include "stringutils.h"
#include "winpath.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

void Say(const std::string& text) {
    Messages().Message(text, "");
}

// Lower-cased before sorting, because the binary search in HasName needs the order of the
// lower-case text: "B" sorts before "a", but "b" after it.
std::vector<std::string> SortedLower(const std::vector<std::string>& names) {
    std::vector<std::string> lower;
    lower.reserve(names.size());
    for (const std::string& n : names)
        lower.push_back(LowerCase(n));
    std::sort(lower.begin(), lower.end());
    return lower;
}

bool HasName(const std::vector<std::string>& sortedLower, const std::string& name) {
    return std::binary_search(sortedLower.begin(), sortedLower.end(), LowerCase(name));
}

bool IsKdw(const std::string& path) {
    return LowerCase(path).ends_with(".kdw");
}

// The file of a model-relative path, found ignoring letter case.
std::string ModelFile(const std::string& modelFolder, const std::string& relative) {
    auto found = FindFile(relative, modelFolder);
    return found ? *found : std::string();
}

// The trailing slash has to go first: the filename of "/work/job/" is empty, that of "/work/job"
// is job.
std::string LastComponent(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return fs::path(folder).filename().string();
}

// With its trailing slash "/work/job/" would give "/work/job" as the parent instead of "/work".
std::string ParentOf(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return fs::path(folder).parent_path().string();
}

// Finds the files of a model ignoring letter case, listing each folder once, so that packing
// thousands of drawings does not scan a large folder for every companion that is missing.
class TFolderIndex {
public:
    explicit TFolderIndex(std::string base) : base_(std::move(base)) {}

    // The file of a relative path ('/' separators), or empty.
    std::string Find(const std::string& relative) {
        // "kdw/x/A1.kdw" splits into the folder "kdw/x" and the name "A1.kdw". Without a slash the
        // folder is empty and the base folder itself is searched.
        const std::size_t slash = relative.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : relative.substr(0, slash);
        const std::string name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
        // The record stays in the map even when the folder does not exist, so a missing folder is
        // looked for once. Files created after the first lookup in a folder are not seen.
        auto [it, added] = folders_.try_emplace(LowerCase(folder));
        if (added) {
            auto found = folder.empty() ? FindFolder(base_) : FindFolder(folder, base_);
            if (found) {
                it->second.path = *found;
                std::error_code ec;
                // The error_code overloads end the listing on an error instead of throwing.
                for (fs::directory_iterator d(*found, ec), end; !ec && d != end; d.increment(ec))
                    if (d->is_regular_file(ec)) {
                        std::string n = d->path().filename().string();
                        it->second.names.emplace(n, n);
                        it->second.names.emplace(LowerCase(n), n);
                    }
            }
        }
        const auto& names = it->second.names;
        auto hit = names.find(name);
        if (hit == names.end())
            hit = names.find(LowerCase(name));
        // Gives the spelling found on disk and not the one asked for, so the path also opens on a
        // case-sensitive file system.
        return hit == names.end() ? std::string() : it->second.path + "/" + hit->second;
    }

private:
    struct TFolder {
        std::string path;
        std::unordered_map<std::string, std::string> names; // exact and lower case to name
    };
    std::string base_;
    std::unordered_map<std::string, TFolder> folders_;
};

const char* const HeaderFileNames[] = {"par/model.par", "header.txt", "comments.txt",
                                       "log/version.txt"};
// Used when a package is opened, when a model is packed and when a review copy is made, so a name
// added here takes part in all three.
const char* const CamIndexFiles[] = {"cam/cammem.dat", "cam/camfit.dat"};

} // namespace

// "job/header.txt" gives job; a header at the top level has no slash before it and gives an empty
// root. With several matches the last in list order wins. The position found in the lower-case
// text is applied to the original, so LowerCase must keep the length.
std::string FindPackageRoot(const std::vector<std::string>& entries) {
    std::string root;
    for (const std::string& e : entries) {
        std::string lower = LowerCase(e);
        std::size_t at = lower.find("/header.txt");
        if (at != std::string::npos)
            root = e.substr(0, at);
    }
    return root;
}

// Without an argument a folder below the private temporary folder is used; if that is empty too,
// temp_ stays empty and ResetTempFolder refuses it. Otherwise temp_ ends in a slash, which
// RelativeToTemp and the path building rely on.
TZipTool::TZipTool(std::string temporaryFolder) : temp_(std::move(temporaryFolder)) {
    if (temp_.empty() && !PrivateTempFolder().empty())
        temp_ = PrivateTempFolder() + "package";
    if (!temp_.empty() && temp_.back() != '/')
        temp_ += '/';
    ResetTempFolder();
}

// The same length guard as in ResetTempFolder: "/t/" has three characters and is left alone.
TZipTool::~TZipTool() {
    if (temp_.size() > 3)
        DeleteTree(temp_.substr(0, temp_.size() - 1));
}

bool TZipTool::ResetTempFolder() {
    // A path of three characters or less is never deleted.
    if (temp_.size() <= 3)
        return false;
    // Without the closing slash symlink_status sees a symbolic link itself and not the folder it
    // leads to.
    const std::string folder = temp_.substr(0, temp_.size() - 1);
    bool ok = true;
    if (fs::exists(fs::symlink_status(folder)) && !DeleteTree(folder)) {
        Say("Warning - cannot remove temporary files !");
        ok = false;
    }
    // Mode 0700 keeps the unpacked files to their owner. If the old folder could not be removed it
    // is accepted here, but the result is still false.
    if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder))
        return false;
    return ok;
}

// With temp_ "/tmp/p/" the path "/tmp/p/job/header.txt" gives "job/header.txt". A path elsewhere
// gives an empty string, which callers take as a refusal. The comparison is exact, so the path
// must be spelled as temp_ is.
std::string TZipTool::RelativeToTemp(const std::string& path) const {
    if (temp_.empty() || path.compare(0, temp_.size(), temp_) != 0)
        return {};
    return path.substr(temp_.size());
}

namespace {

// Reads an archive's entry list sorted, with its lower-case twin for lookups.
bool ReadSortedEntries(const TZipArchive& archive, std::vector<std::string>& entries,
                       std::vector<std::string>& lower) {
    std::string error;
    bool ok = archive.HasFile() && archive.ReadEntries(entries, error);
    // An archive without a path, or one that cannot be read, leaves both lists empty, so no stale
    // names remain.
    if (!ok)
        entries.clear();
    std::sort(entries.begin(), entries.end());
    lower = SortedLower(entries);
    return ok;
}

} // namespace

bool TZipTool::ReadEntriesA() {
    return ReadSortedEntries(a_, entriesA_, lowerA_);
}

bool TZipTool::ReadEntriesB() {
    return ReadSortedEntries(b_, entriesB_, lowerB_);
}

// Refused entries are reported one by one. An entry that the archive lacks brings no message and
// shows just in a smaller result, which lets callers ask for optional files.
int TZipTool::ExtractFrom(const TZipArchive& archive, const std::vector<std::string>& entries,
                          const std::string& folder) {
    std::string error;
    std::vector<std::string> refused;
    int n = archive.Extract(folder, entries, error, &refused);
    for (const std::string& r : refused)
        Say("Error extracting file " + r);
    if (n < 0)
        Say("Error extracting file " + archive.Path());
    return n;
}

// Needs root_ to be set. Names the package does not hold are passed over on extraction, so
// optional files can be listed without a check.
std::vector<std::string> TZipTool::HeaderFiles() const {
    std::vector<std::string> names;
    for (const char* n : HeaderFileNames)
        names.push_back(root_ + "/" + n);
    for (const std::string& key : PackedCategoryKeys())
        names.push_back(root_ + "/kdw/" + key + "/draw.dat");
    for (const char* n : CamIndexFiles)
        names.push_back(root_ + "/" + n);
    names.push_back(root_ + "/dwgs/logo.kdw");
    return names;
}

bool TZipTool::CreatePackageFile(const std::string& file, const std::string& modelFolder) {
    pending_.clear();
    Modified = false;
    b_ = TZipArchive();
    entriesB_.clear();
    lowerB_.clear();
    header_ = {};
    // A folder counts as a model when it has par/model.par. This is tested before the target is
    // truncated, so a wrong folder does not cost an existing package.
    const std::string parameters = ModelFile(modelFolder, "par/model.par");
    if (parameters.empty() || !ResetTempFolder())
        return false;
    a_ = TZipArchive(fs::absolute(file).string());
    const std::string name = LastComponent(modelFolder);
    std::string error;
    // Truncating replaces an existing file of that name. For the model folder "/work/job" the
    // first entry is "job/par/model.par".
    if (a_.Add({{parameters, name + "/par/model.par"}}, error, true) != 1) {
        if (!error.empty())
            Say(error);
        return false;
    }
    ReadEntriesA();
    root_ = name;
    version_ = ModelVersion(modelFolder);
    Mode = 1;
    // The entry name is built from root_, so this must come after root_ is set.
    ExtractPackageFile("par/model.par");
    return true;
}

bool TZipTool::ContinuePackageFile(const std::string& file) {
    Close();
    a_ = TZipArchive(fs::absolute(file).string());
    if (!ReadEntriesA())
        return false;
    root_ = FindPackageRoot(entriesA_);
    if (root_.empty()) {
        // A package just begun by CreatePackageFile has no header yet, so the folder above
        // par/model.par serves as the root: "job/par/model.par" gives job.
        for (const std::string& e : entriesA_)
            if (LowerCase(e).ends_with("/par/model.par"))
                root_ = e.substr(0, e.size() - std::string_view("/par/model.par").size());
    }
    if (root_.empty())
        return false;
    // The header may be absent here; version_ then keeps the value that Close gave it.
    ExtractFrom(a_, {root_ + "/header.txt", root_ + "/par/model.par"}, temp_);
    if (ReadHeaderFile(RootFolder() + "/header.txt", header_) == THeaderRead::Valid)
        version_ = header_.Version();
    Mode = 1;
    return true;
}

bool TZipTool::PackModel(const std::string& modelFolder) {
    TMessages& m = Messages();
    m.ProgressCaption("Adding Files to Package ...");
    m.ProgressShow();
    std::vector<TZipAddItem> items;
    // A file the model does not have is left out of the list and is no error.
    auto add = [&](const std::string& relative) {
        std::string source = ModelFile(modelFolder, relative);
        if (!source.empty())
            items.push_back({source, root_ + "/" + relative});
    };
    add("log/version.txt");
    for (const std::string& key : PackedCategoryKeys())
        add("kdw/" + key + "/draw.dat");
    for (const char* n : CamIndexFiles)
        add(n);
    add("dwgs/logo.kdw");
    if (auto dwgs = FindFolder("dwgs", modelFolder)) {
        for (const char* mask : {"/*.kdw", "/*.ctl"})
            ForEachFile(
                *dwgs + mask,
                [&](const std::string& path) {
                    std::string name = fs::path(path).filename().string();
                    // The logo was listed above under its lower-case name; taking it again could
                    // add a second entry with another spelling.
                    if (LowerCase(name) != "logo.kdw")
                        items.push_back({path, root_ + "/dwgs/" + name});
                },
                false);
    }
    std::string error;
    a_.progress = [&m](double f) { m.ProgressPosition(static_cast<long long>(f * 100)); };
    int n = a_.Add(items, error);
    // Cleared so that later changes to this archive do not move the progress window, and so that
    // copies of a_ do not carry the callback along.
    a_.progress = nullptr;
    m.ProgressHide();
    if (n < 0)
        Say(error);
    ReadEntriesA();
    return n >= 0;
}

int TZipTool::AddDrawings(const std::string& modelFolder, const std::vector<TDrawingRef>& drawings,
                          bool felixCad, bool includeCam) {
    TMessages& m = Messages();
    m.ProgressCaption("Adding Files to Package ...");
    m.ProgressText("Preparing file list ...");
    m.ProgressShow();
    const std::string model = fs::absolute(modelFolder).lexically_normal().string();
    // The closing slash keeps a file of "/work/job2" from passing as one of "/work/job".
    const std::string modelLower = LowerCase(model) + "/";
    std::vector<TZipAddItem> items;
    // Entry names already taken, in lower case, so a file shared by several drawings is packed
    // once; the first source listed wins.
    std::unordered_set<std::string> listed;
    TFolderIndex files(model);
    auto list = [&](const std::string& source, const std::string& entry) {
        if (!source.empty() && listed.insert(LowerCase(entry)).second)
            items.push_back({source, entry});
    };
    auto listRelative = [&](const std::string& relative) {
        list(files.Find(relative), root_ + "/" + relative);
    };
    // One reader serves every drawing: it only reads headers and reference lists.
    TKDWDrawing reader;
    // References inside the model keep their path below the model; others are stored under
    // xrf/ with their flat name, taken straight from where they lie.
    auto listReferences = [&](const std::string& drawing) {
        std::vector<std::string> references;
        reader.ReadXRefList(drawing, references);
        for (const std::string& reference : references) {
            // A reference whose file cannot be found is skipped without a message.
            auto found = FindFile(NormaliseSeparators(reference));
            if (!found)
                continue;
            std::string normal = fs::path(*found).lexically_normal().string();
            // Each pair holds a file on disk and the reference name it is stored by. A drawing
            // also brings its "_SAFE" companion, dropped below if it does not exist.
            std::vector<std::pair<std::string, std::string>> files{{normal, reference}};
            if (IsKdw(normal))
                files.push_back({CompanionPath(normal, "_SAFE.kdw"),
                                 ReplaceKdwExtension(reference, "_SAFE.kdw")});
            for (const auto& [source, name] : files) {
                if (!fs::is_regular_file(source))
                    continue;
                // With the model "/work/job", "/work/job/dwgs/x.kdw" becomes "job/dwgs/x.kdw". For
                // files elsewhere FlattenPath makes the name, and ExtractDrawing must use the same
                // function on the same reference to find them again.
                if (LowerCase(source).compare(0, modelLower.size(), modelLower) == 0)
                    list(source, root_ + "/" + source.substr(modelLower.size()));
                else
                    list(source, root_ + "/xrf/" + FlattenPath(name));
            }
        }
    };
    for (const TDrawingRef& d : drawings) {
        // Here the name already includes its extension, and no companion or cam files are looked
        // for.
        if (d.key == "rep") {
            listRelative("rep/" + d.name);
            continue;
        }
        const std::string folder = "kdw/" + d.key + "/";
        if (felixCad) {
            listRelative(folder + d.name + ".flx");
        } else {
            const std::string drawing = files.Find(folder + d.name + ".kdw");
            std::string base;
            if (!drawing.empty())
                base = Trim(reader.GetBaseDrawingName(drawing));
            // Companions that do not exist give an empty path, which list ignores, so they need no
            // check here.
            listRelative(folder + d.name + ".kdw");
            listRelative(folder + d.name + "_SAFE.kdw");
            listRelative(folder + d.name + ".xrf");
            // Only a drawing with a reference list has references to read.
            if (!drawing.empty() && !files.Find(folder + d.name + ".xrf").empty())
                listReferences(drawing);
            // A base named "null", in any letter case, counts as none. The .kdw and .ctl files of
            // dwgs are added by PackModel, so just the reference list is added here.
            if (!base.empty() && LowerCase(base) != "null") {
                listRelative("dwgs/" + base + ".xrf");
                const std::string baseDrawing = files.Find("dwgs/" + base + ".kdw");
                if (!baseDrawing.empty() && !files.Find("dwgs/" + base + ".xrf").empty())
                    listReferences(baseDrawing);
            }
        }
        if (includeCam) {
            listRelative("cam/" + d.name + ".cam");
            listRelative("cam/" + d.name + ".fit");
        }
    }
    std::string error;
    a_.progress = [&m](double f) { m.ProgressPosition(static_cast<long long>(f * 100)); };
    int n = a_.Add(items, error);
    a_.progress = nullptr;
    if (n < 0)
        Say(error);
    ReadEntriesA();
    m.ProgressHide();
    return n;
}

// Builds the entry names from the drawings alone and lets Delete pass over those the package
// lacks. Referenced files and base drawings stay, since another drawing may use them.
int TZipTool::RemoveDrawings(const std::vector<TDrawingRef>& drawings, bool felixCad,
                             bool includeCam) {
    TMessages& m = Messages();
    m.ProgressCaption("Removing Files from Package ...");
    m.ProgressText("Preparing file list ...");
    m.ProgressShow();
    std::vector<std::string> names;
    for (const TDrawingRef& d : drawings) {
        if (d.key == "rep") {
            names.push_back(root_ + "/rep/" + d.name);
            continue;
        }
        const std::string folder = root_ + "/kdw/" + d.key + "/" + d.name;
        names.push_back(folder + (felixCad ? ".flx" : ".kdw"));
        names.push_back(folder + ".xrf");
        if (includeCam) {
            names.push_back(root_ + "/cam/" + d.name + ".cam");
            names.push_back(root_ + "/cam/" + d.name + ".fit");
        }
    }
    std::string error;
    int n = a_.Delete(names, error);
    if (n < 0)
        Say(error);
    ReadEntriesA();
    m.ProgressHide();
    return n;
}

bool TZipTool::OpenPackageFile(
    const std::string& file,
    const std::function<std::string(const std::string&, const std::string&)>& locateBase) {
    ResetTempFolder();
    pending_.clear();
    Modified = false;
    header_ = {};
    version_ = "97";
    a_ = TZipArchive(fs::absolute(file).string());
    b_ = TZipArchive();
    entriesB_.clear();
    lowerB_.clear();
    if (!ReadEntriesA())
        return false;
    root_ = FindPackageRoot(entriesA_);
    if (entriesA_.empty()) {
        Say("Package is empty !");
    } else if (!root_.empty()) {
        // One extracted file is enough to go on, because several of these names are optional.
        if (ExtractFrom(a_, HeaderFiles(), temp_) <= 0) {
            Say("Cannot extract package header files !");
            return false;
        }
    }
    if (root_.empty())
        return true; // no header: nothing is applied and the mode stays as it was
    // An invalid header refuses the package. A missing one leaves the archive open with Mode
    // unchanged, so review does not begin.
    THeaderRead read = ReadHeaderFile(RootFolder() + "/header.txt", header_);
    if (read == THeaderRead::Invalid) {
        Say("Package header is not in valid format!");
        return false;
    }
    if (read == THeaderRead::Missing)
        return true;
    version_ = header_.Version();
    // Review begins here, before the parent is looked for: if the parent is missing or unreadable,
    // the package stays open in mode 2.
    Mode = 2;
    const std::string base = header_.BasePackage();
    if (base.empty())
        return true;
    Say("Parent package required " + Quote(base));
    const std::string folder = fs::path(a_.Path()).parent_path().string();
    std::string basePath;
    // The folder of the opened package is searched first, by file name alone. Only then is
    // locateBase asked, and it may be empty or give no path.
    if (auto found = FindFile(ExtractFileName(base), folder))
        basePath = *found;
    else if (locateBase)
        basePath = locateBase(folder, base);
    if (basePath.empty() || !fs::is_regular_file(basePath))
        return true;
    TZipArchive baseArchive(fs::absolute(basePath).string());
    std::vector<std::string> baseEntries;
    std::string error;
    if (!baseArchive.ReadEntries(baseEntries, error))
        return true;
    Mode = 3;
    // The opened package moves to b_ before a_ is overwritten with the parent; in the other order
    // it would be lost. Both entry lists are read again to match.
    b_ = a_;
    ReadEntriesB();
    a_ = baseArchive;
    ReadEntriesA();
    std::string baseRoot = FindPackageRoot(entriesA_);
    if (!baseRoot.empty())
        root_ = baseRoot;
    // A review copy made by SaveChangesAs does not include par/model.par, so it is taken from the
    // parent, which is a_ by now.
    ExtractPackageFile("par/model.par");
    return true;
}

// Fetches the file afresh, overwriting a copy in the temporary folder. The result is its path
// there, or empty when the package does not hold it.
std::string TZipTool::ExtractPackageFile(const std::string& name) {
    if (!a_.HasFile())
        return {};
    if (ExtractFrom(a_, {root_ + "/" + name}, temp_) > 0)
        return RootFolder() + "/" + name;
    return {};
}

// Leaves a file that is already in the temporary folder as it is, so repeated calls do not unpack
// it again or overwrite changes made there.
void TZipTool::ExtractMissing(const TZipArchive& archive, const std::string& relative) {
    if (!fs::exists(RootFolder() + "/" + relative))
        ExtractFrom(archive, {root_ + "/" + relative}, temp_);
}

// Unpacks a drawing together with what it needs to be displayed: its base drawing, its companions
// and the files that both drawings refer to. A missing companion does not fail the call; the
// result depends on the drawing itself.
std::string TZipTool::ExtractDrawing(const std::string& relative) {
    std::string path = ExtractPackageFile(relative);
    if (path.empty())
        return {};
    if (!IsKdw(relative))
        return path;
    TKDWDrawing reader;
    std::string base = Trim(reader.GetBaseDrawingName(path));
    std::string basePath;
    if (!base.empty() && LowerCase(base) != "null") {
        for (const char* extension : {".xrf", ".ctl", ".kdw"})
            ExtractMissing(a_, "dwgs/" + base + extension);
        basePath = RootFolder() + "/dwgs/" + base + ".kdw";
    }
    ExtractMissing(a_, ReplaceKdwExtension(relative, "_SAFE.kdw"));
    ExtractMissing(a_, ReplaceKdwExtension(relative, ".xrf"));
    // Notes come from b_, the archive that takes the changes of a review, and not from a_.
    if (b_.HasFile())
        ExtractFrom(b_, {root_ + "/" + ReplaceKdwExtension(relative, "_NOTES.kdw")}, temp_);
    const std::string rootFolder = RootFolder() + "/";
    // References may hold folders of the place where the package was made, so the root name is
    // searched for between slashes. With the root job, "/old/JOB/dwgs/x.kdw" leads to
    // "dwgs/x.kdw".
    const std::string marker = "/" + LowerCase(root_) + "/";
    // The base path is empty when the drawing has no base, and the file may be missing from the
    // package; both cases are skipped.
    for (const std::string& drawing : {basePath, path}) {
        if (drawing.empty() || !fs::exists(drawing))
            continue;
        std::vector<std::string> references;
        reader.ReadXRefList(drawing, references);
        for (const std::string& reference : references) {
            std::string normal = NormaliseSeparators(reference);
            if (normal.compare(0, rootFolder.size(), rootFolder) == 0) {
                ExtractMissing(a_, normal.substr(rootFolder.size()));
                continue;
            }
            // A reference into the model folder the package was made from.
            std::size_t at = LowerCase(normal).find(marker);
            if (at != std::string::npos)
                ExtractMissing(a_, normal.substr(at + marker.size()));
            // Tried as well, because AddDrawings stores files from outside the model under this
            // name. Whichever name the archive lacks is passed over.
            ExtractMissing(a_, "xrf/" + FlattenPath(reference));
        }
    }
    return path;
}

// Notes the name and reads nothing yet: the contents are taken when the package is saved, so later
// edits to the file are included. Files outside the temporary folder are ignored.
void TZipTool::UpdatePackageFile(const std::string& path) {
    std::string relative = RelativeToTemp(path);
    if (relative.empty())
        return;
    pending_.insert(relative);
    Modified = true;
}

TSaveResult TZipTool::SavePackage() {
    if (pending_.empty()) {
        Modified = false;
        return TSaveResult::Saved;
    }
    // Without a review copy nothing is written and pending_ is kept. The caller can make a copy
    // with SaveChangesAs and then save again.
    if (!b_.HasFile())
        return TSaveResult::NeedsReviewCopy;
    std::vector<TZipAddItem> items;
    for (const std::string& p : pending_)
        items.push_back({temp_ + p, p});
    std::string error;
    int n = b_.Add(items, error);
    TSaveResult result = TSaveResult::Saved;
    // Add skips files it cannot read, so with three files pending a result of 2 is a failure
    // although two were written. All names stay pending, and the next save writes them again. An
    // error result of -1 is shown as 0 added files.
    if (n < static_cast<int>(items.size())) {
        Say("Cannot update drawing package !\rAdded Files: " + std::to_string(std::max(n, 0)) +
            " Total Files: " + std::to_string(items.size()));
        result = TSaveResult::Failed;
    }
    ReadEntriesB();
    if (result == TSaveResult::Saved)
        pending_.clear();
    Modified = result != TSaveResult::Saved;
    return result;
}

bool TZipTool::SaveChangesAs(const std::string& file) {
    if (Mode == 3) {
        Say("Package is being reviewed - cannot save changes!");
        return false;
    }
    const std::string target = fs::absolute(file).string();
    // The copy is written with truncation, so using the package's own path would replace the
    // package under review.
    if (target == a_.Path()) {
        Say("Cannot save new package !");
        return false;
    }
    if (!SetParentPackage(*this, a_.Path(), false))
        return false;
    std::vector<TZipAddItem> items;
    // The copy takes the header, the comments and the lists from the temporary folder, but no
    // drawings. Files that are not there are skipped by Add, so fewer added files than items is
    // normal here.
    auto add = [&](const std::string& relative) {
        items.push_back({RootFolder() + "/" + relative, root_ + "/" + relative});
    };
    add("header.txt");
    add("comments.txt");
    for (const std::string& key : PackedCategoryKeys())
        add("kdw/" + key + "/draw.dat");
    for (const char* n : CamIndexFiles)
        add(n);
    TZipArchive copy(target);
    std::string error;
    int n = copy.Add(items, error, true);
    if (n <= 0) {
        Say("Cannot save new package !");
        return false;
    }
    // From here SavePackage writes to the copy.
    b_ = copy;
    ReadEntriesB();
    // These files are in the copy now. Other pending files, such as notes, still wait for
    // SavePackage.
    for (const TZipAddItem& item : items)
        pending_.erase(item.entry);
    Say("Saving changes to package " + Quote(target));
    return true;
}

// Writes the file into the archive at once, where UpdatePackageFile just notes it. The one
// exception is a review without a copy: there true means that the file was noted.
bool TZipTool::PutPackageFile(const std::string& path) {
    const std::string relative = RelativeToTemp(path);
    if (relative.empty())
        return false;
    if (Mode == 2 && !b_.HasFile()) {
        // The package under review is never written; the file waits for the review copy.
        UpdatePackageFile(path);
        return true;
    }
    TZipArchive& archive = Mode == 2 ? b_ : a_;
    std::string error;
    int n = archive.Add({{path, relative}}, error);
    if (n <= 0)
        Say("Cannot update package with file " + Quote(relative) + " !");
    if (&archive == &b_)
        ReadEntriesB();
    else
        ReadEntriesA();
    return n > 0;
}

bool TZipTool::RemovePackageFile(const std::string& path) {
    const std::string relative = RelativeToTemp(path);
    if (relative.empty())
        return false;
    // Taken off the pending list first, or the next SavePackage would put the file back. This
    // happens even when there is no archive to delete from.
    pending_.erase(relative);
    TZipArchive& archive = Mode == 2 ? b_ : a_;
    if (!archive.HasFile())
        return false;
    std::string error;
    int n = archive.Delete({relative}, error);
    if (&archive == &b_)
        ReadEntriesB();
    else
        ReadEntriesA();
    return n > 0;
}

bool TZipTool::AddFileToPackage(const std::string& path, const std::string& modelFolder) {
    if (root_.empty())
        return false;
    // Entry names start at the model's parent folder, so the model folder's own name comes first:
    // "/work/job/cam/x.cam" gives "job/cam/x.cam".
    const std::string parent = ParentOf(fs::absolute(modelFolder).lexically_normal().string());
    const std::string full = fs::absolute(path).lexically_normal().string();
    const std::string prefix = UpperCase(parent) + "/";
    if (UpperCase(full).compare(0, prefix.size(), prefix) != 0) {
        Say("You can only add files from the currently selected model !");
        return false;
    }
    const std::string relative = full.substr(prefix.size());
    std::string error;
    int n = a_.Add({{full, relative}}, error);
    ReadEntriesA();
    if (n <= 0) {
        Say("Cannot add file to the package ! " + Quote(relative));
        return false;
    }
    return true;
}

namespace {

// A drawing file's name without its extension and without a "_SAFE" or "_NOTES" ending, in
// lower case: the drawing it belongs to.
std::string DrawingOfFile(const std::string& fileName) {
    // "A1_SAFE.kdw" and "A1_NOTES.kdw" both give "a1". A name without a dot is taken whole, since
    // substr then runs to the end.
    std::string stem = LowerCase(fileName.substr(0, fileName.rfind('.')));
    for (const char* suffix : {"_safe", "_notes"})
        if (stem.ends_with(suffix))
            return stem.substr(0, stem.size() - std::string_view(suffix).size());
    return stem;
}

} // namespace

bool TZipTool::ExtractPackage(const std::string& folder, bool overwrite, bool deleteCancelled,
                              const std::function<TReplaceAnswer(const std::string&)>& ask) {
    std::string target = folder;
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    std::vector<std::string> chosen;
    // Also set when the answer is All, after which the remaining files are taken without asking.
    bool all = overwrite;
    for (const std::string& entry : entriesA_) {
        const std::string path = target + "/" + entry;
        // symlink_status makes a link with a missing target count as existing. Folder entries are
        // not asked about, since unpacking them replaces nothing.
        if (!all && fs::exists(fs::symlink_status(path)) && !entry.ends_with("/")) {
            // Without an ask function an existing file is kept.
            TReplaceAnswer answer = ask ? ask(path) : TReplaceAnswer::No;
            if (answer == TReplaceAnswer::No)
                continue;
            if (answer == TReplaceAnswer::All)
                all = true;
        }
        chosen.push_back(entry);
    }
    std::error_code ec;
    fs::create_directories(target, ec);
    std::string error;
    std::vector<std::string> refused;
    int n = a_.Extract(target, chosen, error, &refused);
    if (n < 0) {
        Say("Error extracting files from package ! " + error);
        return false;
    }
    for (const std::string& r : refused)
        Say("Error extracting file " + r);
    // Each draw.dat just unpacked names the drawings of its folder; drawing files there that it
    // does not name are deleted, including ones that were in the folder before.
    if (deleteCancelled) {
        const std::unordered_set<std::string> refusedSet(refused.begin(), refused.end());
        for (const std::string& entry : chosen) {
            // A refused list was not written, so the file on disk may be another one and must not
            // decide what is deleted. A list the user chose to keep is not in chosen at all.
            if (refusedSet.count(entry) || LowerCase(ExtractFileName(entry)) != "draw.dat")
                continue;
            std::vector<std::string> parts = SafeEntryComponents(entry);
            std::string dat = target;
            for (const std::string& p : parts)
                dat += "/" + p;
            TDrawDat list;
            list.Version = version_;
            // A list that cannot be opened must not go further: its empty set of names would
            // delete all the drawings in the folder.
            if (!list.Open(dat, false))
                continue;
            std::unordered_set<std::string> names;
            for (const std::string& name : list.ListNames())
                names.insert(LowerCase(name));
            list.Close();
            const std::string datFolder = fs::path(dat).parent_path().string();
            for (const char* mask : {"/*.kdw", "/*.flx"})
                ForEachFile(
                    datFolder + mask,
                    [&](const std::string& file) {
                        // Companions follow their drawing: "A1_SAFE.kdw" stays as long as the list
                        // names A1 in any letter case.
                        if (!names.count(DrawingOfFile(fs::path(file).filename().string())))
                            fs::remove(file, ec);
                    },
                    false);
        }
    }
    // Files that the user chose to keep do not count against the result.
    return refused.empty();
}

// An entry held by both archives is passed on twice, once from each list. The action must not
// cause the lists to be read again while they are being walked.
void TZipTool::ForEachEntry(const std::string& fragment,
                            const std::function<void(const std::string&)>& action) const {
    const std::string wanted = LowerCase(fragment);
    for (const auto* list : {&entriesA_, &entriesB_})
        for (const std::string& e : *list)
            if (LowerCase(e).find(wanted) != std::string::npos)
                action(e);
}

// Compares whole entry names, so relative has to include the root folder. The second list counts
// in the review modes alone.
bool TZipTool::Contains(const std::string& relative) const {
    if (HasName(lowerA_, relative))
        return true;
    return Mode >= 2 && HasName(lowerB_, relative);
}

void TZipTool::Close() {
    a_ = TZipArchive();
    b_ = TZipArchive();
    entriesA_.clear();
    entriesB_.clear();
    lowerA_.clear();
    lowerB_.clear();
    pending_.clear();
    root_.clear();
    header_ = {};
    version_ = "97";
    Mode = 0;
    Modified = false;
    // Clears the unpacked files too, so changes not yet saved to an archive are lost here.
    ResetTempFolder();
}
