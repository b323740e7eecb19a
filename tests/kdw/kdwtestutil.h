/*
 * Runs each KDW test in a temporary folder filled from the fixtures and with QUARMODEL unset, so a
 * test can write files without changing the originals. Free functions put together file text and
 * pick entities of one class out of a drawing's list; the fixture class writes such text below its
 * root. SetUp saves the variable that TearDown puts back.
 */
#pragma once
// Shared fixture of the KDW tests: a private copy of the fixture folders, recorded messages,
// and helpers that write small KDW files.

#include "drawkdw.h"
#include "messagecollector.h"
#include "modelpar.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kdwtest {

namespace fs = std::filesystem;

// The lines joined with CR LF, each ended by it.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

// A complete file: the header naming no base drawing, then the body lines.
inline std::string KdwFile(std::initializer_list<std::string> body,
                           const std::string& base = "'null'") {
    std::string text = Lines({"999", "7.1", "' '", base, "0.000,0.000,100.000,100.000"});
    for (const auto& line : body)
        text += line + "\r\n";
    return text;
}

// Binary mode keeps CR LF as stored, so results can be compared byte for byte. A file that cannot
// be opened gives an empty text, not an error.
inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the list's order and also takes classes derived from T; the pointers are the list's own
// entities, not copies.
template <class T> std::vector<const T*> EntitiesOf(const TDLList<TDrawObj>& list) {
    std::vector<const T*> found;
    for (const TDrawObj* entity : list)
        if (auto* typed = dynamic_cast<const T*>(entity))
            found.push_back(typed);
    return found;
}

class KdwTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<TTempFolder>("kdw-test");
        root = folder_->path;
        fs::copy(KDW_FIXTURES, root, fs::copy_options::recursive);
        const char* quarmodel = std::getenv("QUARMODEL");
        savedQuarModel = quarmodel ? quarmodel : "";
        // Kept apart from the text: a variable set to an empty text is put back, an unset one
        // stays unset.
        hadQuarModel = quarmodel != nullptr;
        ::unsetenv("QUARMODEL");
        ModPar().ModelFolder.clear();
    }

    void TearDown() override {
        ModPar().ModelFolder.clear();
        if (hadQuarModel)
            ::setenv("QUARMODEL", savedQuarModel.c_str(), 1);
        folder_.reset();
    }

    std::string Path(const std::string& relative) const { return (root / relative).string(); }

    std::string Write(const std::string& relative, const std::string& text) const {
        fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path root;
    std::string savedQuarModel;
    bool hadQuarModel = false;
    TMessageCollector recorded;

private:
    std::unique_ptr<TTempFolder> folder_;
};

} // namespace kdwtest
