/*
 * Checks how the program's arguments are sorted into one rule and one path, and in which order the
 * possible places of the help file are tried. The argument tests compare text alone and create
 * none of the files they name. The help file test builds a folder tree in a temporary directory
 * and adds files step by step, each new one expected to become the file found, so its steps depend
 * on their order.
 */
#include "commandline.h"
#include "helpfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, RulesInOrder) {
    using R = TCommandLineRule;
    // The arguments come back joined with single blanks, so the three pieces of an unquoted path
    // give "D:\My Drawings\B 101.kdw" and the ending of the last piece decides the rule.
    struct Case {
        std::vector<std::string> args;
        R rule;
        std::string path;
        bool tile;
    } cases[] = {
        {{}, R::None, "", true},
        {{"/ns"}, R::NoSplash, "/ns", false},
        {{"/NS"}, R::NoSplash, "/NS", false}, // compared in lower case
        {{"D:\\My", "Drawings\\B", "101.kdw"}, R::Drawing, "D:\\My Drawings\\B 101.kdw", true},
        {{"/m/fab/B1.KDW"}, R::Drawing, "/m/fab/B1.KDW", true},
        {{"plan.dxf"}, R::Drawing, "plan.dxf", true},
        {{"old.flx"}, R::Drawing, "old.flx", true},
        {{"/models/job 12"}, R::ModelFolder, "/models/job 12", true},
        {{"review.KDZ"}, R::Package, "review.KDZ", true},
        {{"pack.zip"}, R::Package, "pack.zip", true},
        {{"a.kdz", "b.kdw"}, R::Drawing, "a.kdz b.kdw", true}, // the drawing rule comes first
    };
    for (const Case& c : cases) {
        TCommandLine line = ClassifyCommandLine(c.args);
        EXPECT_EQ(line.rule, c.rule) << c.path;
        EXPECT_EQ(line.path, c.path);
        EXPECT_EQ(line.tile, c.tile) << c.path;
    }
}

TEST(CommandLine, HelpAndVersionOnlyAlone) {
    EXPECT_EQ(InfoRequest({"--help"}), TInfoRequest::Help);
    EXPECT_EQ(InfoRequest({"--version"}), TInfoRequest::Version);
    EXPECT_EQ(InfoRequest({"--help", "x"}), TInfoRequest::None);
    EXPECT_EQ(InfoRequest({"b.kdw"}), TInfoRequest::None);
    EXPECT_NE(VersionText().find("Version 15"), std::string::npos);
}

// ASSERT_TRUE returns from the function it stands in, which must therefore be void; a failure here
// does not stop the calling test.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(HelpFile, SearchOrderOfPlacesAndNames) {
    QTemporaryDir root;
    const QString bin = root.filePath("inst/bin/x64");
    QDir().mkpath(bin);
    THelpPlaces places{bin.toStdString(), std::nullopt, "DEU"};

    bool found = true;
    std::string path = LocateHelpFile(places, &found);
    EXPECT_FALSE(found); // last candidate tried: quardoc two levels up, plain name
    EXPECT_EQ(path, QDir::cleanPath(root.filePath("inst/quardoc/sheetex.chm")).toStdString());

    Touch(root.filePath("inst/quardoc/DEsheetex.chm"));
    path = LocateHelpFile(places, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(path, QDir::cleanPath(root.filePath("inst/quardoc/DEsheetex.chm")).toStdString());

    Touch(bin + "/deusheetex.CHM"); // the program folder comes first; case does not matter
    path = LocateHelpFile(places, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(path, (bin + "/deusheetex.CHM").toStdString());

    // The German file in the program folder is still there, but with the language FRA it no longer
    // matches, so the search goes on to the plain name.
    places.quardoc = root.filePath("doc").toStdString(); // QUARDOC replaces the quardoc folder
    places.language = "FRA";
    Touch(root.filePath("doc/sheetex.chm"));
    path = LocateHelpFile(places, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(path, root.filePath("doc/sheetex.chm").toStdString());
}

} // namespace
