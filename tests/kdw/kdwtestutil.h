#pragma once
// Shared fixture of the KDW tests: a private copy of the fixture folders, recorded messages,
// and helpers that write small KDW files.

#include "drawkdw.h"
#include "messages.h"
#include "modelpar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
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

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        char pattern[] = "/tmp/kdwtest-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        fs::copy(KDW_FIXTURES, root, fs::copy_options::recursive);
        const char* quarmodel = std::getenv("QUARMODEL");
        savedQuarModel = quarmodel ? quarmodel : "";
        hadQuarModel = quarmodel != nullptr;
        ::unsetenv("QUARMODEL");
        ModPar().ModelFolder.clear();
    }

    void TearDown() override {
        ModPar().ModelFolder.clear();
        if (hadQuarModel)
            ::setenv("QUARMODEL", savedQuarModel.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    std::string Path(const std::string& relative) const { return (root / relative).string(); }

    std::string Write(const std::string& relative, const std::string& text) const {
        fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path root;
    std::string savedQuarModel;
    bool hadQuarModel = false;
    TRecordingMessages recorded;
    TMessagesGuard guard{recorded};
};

} // namespace kdwtest
