/*
 * Checks that Windows-style paths, with backslashes, drive letters and the wrong case, can be
 * taken apart as text and found on the real disk. The text helpers need no files; the lookup test
 * builds a small tree in mixed case and asks for it in other spellings.
 */
#include "tempfolder.h"
#include "winpath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(FilesWinPath, NormalisesSeparators) {
    EXPECT_EQ(NormaliseSeparators("a\\b\\\\c/d"), "a/b/c/d");
    EXPECT_EQ(NormaliseSeparators("..\\..\\dwgs\\x.kdw"), "../../dwgs/x.kdw");
    EXPECT_EQ(ExtractFileName("c:\\a\\b\\stamp.kdw"), "stamp.kdw");
    EXPECT_EQ(ExtractFileName("c:stamp.kdw"), "stamp.kdw");
    // The path part keeps its last separator, so path and file name joined give the full text
    // again.
    EXPECT_EQ(ExtractFilePath("c:\\a\\b\\stamp.kdw"), "c:\\a\\b\\");
    EXPECT_EQ(ExtractFilePath("stamp.kdw"), "");
}

TEST(FilesWinPath, FindsFilesAndFoldersIgnoringCase) {
    const TTempFolder folder;
    const fs::path& root = folder.path;
    fs::create_directories(root / "Dwgs" / "Fab");
    std::ofstream(root / "Dwgs" / "Fab" / "B1.KDW") << "999\n";

    auto found = FindFile(root.string() + "\\dwgs\\FAB\\b1.kdw");
    ASSERT_TRUE(found);
    // The result carries the names as they are on disk, not as they were asked for.
    EXPECT_EQ(fs::path(*found), root / "Dwgs" / "Fab" / "B1.KDW");
    // Relative to a base folder, with a parent step.
    found = FindFile("..\\fab\\b1.kdw", (root / "Dwgs" / "Fab").string());
    ASSERT_TRUE(found);
    // Compared as files, not as text, so the result may spell the path in another way, such as
    // with the parent step left in.
    EXPECT_TRUE(fs::equivalent(*found, root / "Dwgs" / "Fab" / "B1.KDW"));

    EXPECT_TRUE(FindFolder(root.string() + "/DWGS/fab"));
    // The path exists but is a folder, so FindFile refuses it; FindFolder refuses a file in the
    // same way.
    EXPECT_FALSE(FindFile(root.string() + "/DWGS/fab"));
    EXPECT_FALSE(FindFolder(root.string() + "/dwgs/fab/b1.kdw"));
    EXPECT_FALSE(ResolvePath(root.string() + "/dwgs/missing.kdw"));
    EXPECT_FALSE(ResolvePath(""));
}
