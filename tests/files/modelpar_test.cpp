/*
 * Checks how parameter text becomes user names and a flag, how that text is loaded from a model
 * folder, and how the file helpers match masks, walk folders and delete trees. Tests that touch
 * the disk build a small tree with TempFolder and WriteFile first. Loading fills the object that
 * ModPar() returns, so a second load has to clear what the first one left.
 */
#include "fileutils.h"
#include "modelpar.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// One folder for the program's tests; each test takes a sub-folder of its own.
fs::path TempFolder(const char* name) {
    // Static, so the parent folder is made on the first call and shared until the program ends;
    // the sub-folder is emptied on each call.
    static const TTempFolder folder("files-modelpar");
    fs::path dir = folder.path / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void WriteFile(const fs::path& path, const std::string& text) {
    // An output stream does not create missing folders, so they come first. Binary mode keeps the
    // line ends as given.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(FilesModelPar, ReadsUserNamesAndFelixFlag) {
    TModPar par;
    // Key and value are trimmed and the value stops at the first "*", so " Grade *comment" gives
    // "Grade".
    par.ReadText("%USERATT1 = Grade *comment\r\n"
                 "%USER=Finish*\n"
                 "%USERATT3=NoStar\n"  // no "*": ignored
                 "=Value*\n"           // "=" at the first character: ignored
                 "%USERX=*\n"          // empty value: "*" right after "=": ignored
                 "%user=lower*\n"      // keys are case-sensitive
                 "*%USER=Starfirst*\n" // first "*" before "=": ignored
                 "%FELIX=ON*\n");
    EXPECT_EQ(par.UserAttCount, 2);
    EXPECT_EQ(par.UserAtts, (std::vector<std::string>{"Grade", "Finish"}));
    EXPECT_TRUE(par.FelixCad);

    TModPar lower;
    lower.ReadText("%FELIX=on*");
    EXPECT_FALSE(lower.FelixCad);
}

TEST(FilesModelPar, KeepsAtMostFiftyNames) {
    std::string text;
    // Sixty names are offered, N0 to N59; the first fifty stay, so the last one kept is N49.
    for (int i = 0; i < 60; ++i)
        text += "%USER" + std::to_string(i) + "=N" + std::to_string(i) + "*\n";
    TModPar par;
    par.ReadText(text);
    EXPECT_EQ(par.UserAttCount, 50);
    EXPECT_EQ(par.UserAtts.back(), "N49");
}

TEST(FilesModelPar, LoadFindsFileIgnoringCaseAndClearsOldContent) {
    fs::path model = TempFolder("model");
    WriteFile(model / "PAR" / "Model.Par", "%USER=Grade*\n%FELIX=ON*\n");
    ASSERT_TRUE(LoadModelPar(model.string()));
    EXPECT_EQ(ModPar().ModelFolder, model.string());
    EXPECT_EQ(ModPar().UserAttCount, 1);
    EXPECT_TRUE(ModPar().FelixCad);

    // A failed load still sets the new model folder and drops the names and the flag of the load
    // before it.
    fs::path empty = TempFolder("empty");
    EXPECT_FALSE(LoadModelPar(empty.string()));
    EXPECT_EQ(ModPar().ModelFolder, empty.string());
    EXPECT_EQ(ModPar().UserAttCount, 0);
    EXPECT_FALSE(ModPar().FelixCad);
    EXPECT_FALSE(LoadModelPar(""));
}

TEST(FilesFileUtils, FlattenPath) {
    EXPECT_EQ(FlattenPath("C:\\models\\job/xref.dwg"), "C$_models_job_xref.dwg");
    EXPECT_EQ(FlattenPath("plain"), "plain");
}

TEST(FilesFileUtils, ForEachFileMatchesMaskAndRecurses) {
    fs::path root = TempFolder("walk");
    WriteFile(root / "a.kdw", "");
    WriteFile(root / "B.KDW", "");
    WriteFile(root / "c.dxf", "");
    WriteFile(root / "sub" / "d.kdw", "");
    WriteFile(root / "sub" / "deeper" / "e.kdw", "");
    fs::create_directories(root / "x.kdw"); // a folder matching the mask is not a file

    std::vector<std::string> seen;
    auto collect = [&](const std::string& path) {
        seen.push_back(fs::relative(path, root).generic_string());
    };
    ForEachFile((root / "*.kdw").string(), collect, false);
    // Capitals sort before small letters, hence "B.KDW" first; files of sub-folders follow those
    // of the folder itself.
    EXPECT_EQ(seen, (std::vector<std::string>{"B.KDW", "a.kdw"}));

    seen.clear();
    ForEachFile((root / "*.kdw").string(), collect, true);
    EXPECT_EQ(seen, (std::vector<std::string>{"B.KDW", "a.kdw", "sub/d.kdw", "sub/deeper/e.kdw"}));

    seen.clear();
    ForEachFile((root / "*.*").string(), collect, false);
    // Three are a.kdw, B.KDW and c.dxf; the folders "sub" and "x.kdw" do not count.
    EXPECT_EQ(seen.size(), 3u);

    EXPECT_TRUE(MatchesMask("drawing1.kdw", "drawing?.KDW"));
    EXPECT_FALSE(MatchesMask("drawing12.kdw", "drawing?.kdw"));
    EXPECT_TRUE(MatchesMask("abc", "*"));
    EXPECT_TRUE(MatchesMask("a.b.c", "*.c"));
}

TEST(FilesFileUtils, DeleteTreeRemovesEverythingButNotLinkTargets) {
    fs::path root = TempFolder("delete");
    fs::path outside = TempFolder("outside");
    WriteFile(outside / "keep.txt", "keep");
    WriteFile(root / "tree" / "a.txt", "a");
    WriteFile(root / "tree" / "sub" / "b.txt", "b");
    // Following this link while deleting would empty the outside folder; only the link itself may
    // go.
    fs::create_directory_symlink(outside, root / "tree" / "link");
    EXPECT_TRUE(DeleteTree((root / "tree").string()));
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_FALSE(DeleteTree((root / "missing").string()));
}
