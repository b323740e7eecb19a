/*
 * Turns a folder or typed text into the current model selection. AcceptTyped settles the work
 * folder from the tree first, then tries the text as a model below it, as an absolute model path,
 * and last as a plain folder; SetModelPath fills or clears the model fields together.
 */
#include "selectmodel.h"

#include "drawdat.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool TModelSelection::SetModelPath(const std::string& folder) {
    std::error_code ec;
    // A trailing separator would make filename() empty: "/work/car/" must become "/work/car" to
    // give the name "car" and the work folder "/work/".
    const std::string full =
        folder.empty() ? std::string()
                       : WithoutTrailingSeparator(fs::absolute(folder, ec).lexically_normal());
    if (!full.empty() && fs::is_directory(full, ec) && IsModelFolder(full)) {
        fs::path p(full);
        modelFolder = full;
        modelName = p.filename().string();
        workFolder = WithoutTrailingSeparator(p.parent_path().string());
        if (workFolder.back() != '/')
            workFolder += '/';
        modelVersion = ModelVersion(full);
        return true;
    }
    modelFolder.clear();
    modelName.clear();
    modelVersion.clear();
    workFolder = "/";
    return false;
}

TModelSelection::TTyped TModelSelection::AcceptTyped(const std::string& treeFolder,
                                                     const std::string& text) {
    workFolder = WithoutTrailingSeparator(treeFolder);
    if (workFolder.back() != '/')
        workFolder += '/';
    const std::string joined = workFolder + text;
    // IsModelFolder is asked first because a failing SetModelPath clears the current model and
    // resets the work folder to the root.
    if (!text.empty() && IsModelFolder(joined) && SetModelPath(joined))
        return TTyped::Model;
    if (!text.empty() && fs::path(text).is_absolute() && IsModelFolder(text) && SetModelPath(text))
        return TTyped::Model;
    std::error_code ec;
    if (!text.empty() && fs::is_directory(text, ec)) {
        workFolder = WithoutTrailingSeparator(fs::absolute(text, ec).lexically_normal()) + "/";
        return TTyped::Moved;
    }
    return TTyped::Stay;
}
