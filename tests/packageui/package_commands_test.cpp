// The main window's package commands on a small model: creating a package, the review round
// trip through the review copy, extracting, failures and what mail attaches.
#include "packageui_fixture.h"

#include "childform.h"
#include "drawing.h"
#include "drawlist.h"
#include "drawreg.h"
#include "mailform.h"
#include "modelpar.h"
#include "pkgoptions.h"
#include "statuscodes.h"

#include <QCheckBox>

using namespace pkgtest;

namespace {

// The fabrication page of the open package, as the register reads it.
TRegisterPage FabPage(TMainForm& main, TRegisterSource& source) {
    source = PackageRegisterSource(main.Package().Engine());
    TRegisterPage page{FindCategory("fab")};
    LoadRegisterPage(source, page);
    return page;
}

TEST_F(PackageUiTest, CreatePackageStartsInTheModelsKdzFolderAndFillsMode1) {
    TMainForm& main = Main();
    const fs::path model = MakeModel("98");
    main.SetModel(model.string());
    EXPECT_TRUE(Visible(main, "FileCreatePackage"));
    EXPECT_FALSE(Visible(main, "FileClosePackage"));
    int shown = 0;
    main.Package().Register.show = [&] { ++shown; };

    const fs::path file = CreatePackage(main, model, {"B1"}, "p.kdz");
    ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs.saveDialogs[0], "Create Package from Quarrik Model \"M1\"|"
                                      "Quarrik Drawing Package (*.kdz)|kdz|" +
                                          (model / "kdz").string());
    EXPECT_TRUE(fs::is_directory(model / "kdz"));
    EXPECT_EQ(main.ZipMode, 1);
    EXPECT_EQ(main.PackagePath, file.string());
    EXPECT_EQ(main.ModelPath, model.string()); // the model stays current while filling
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Visible(main, "FileAddToPackage"));
    const auto& entries = main.Package().Engine().EntriesA();
    for (const char* name : {"M1/header.txt", "M1/par/model.par", "M1/kdw/fab/draw.dat",
                             "M1/dwgs/BASE1.kdw", "M1/mod/memsticks.fe", "M1/kdw/fab/B1.kdw"})
        EXPECT_TRUE(Has(entries, name)) << name;

    // "Create Packages In" with %MODEL%, and a file of the model added by hand.
    EXPECT_EQ(CreatePackageFolder("%MODEL%/out", "/m/M1"), "/m/M1/out");
    EXPECT_EQ(CreatePackageFolder("", "/m/M1"), "/m/M1/kdz");
    WriteFile(model / "rep/list.txt", "report");
    QTemporaryDir other;
    const fs::path elsewhere = fs::path(other.path().toStdString()) / "elsewhere.txt";
    WriteFile(elsewhere, "x");
    dialogs.openNames = {(model / "rep/list.txt").string(), elsewhere.string()};
    Run(main, "FileAddToPackage");
    EXPECT_TRUE(Has(main.Package().Engine().EntriesA(), "M1/rep/list.txt"));
    EXPECT_EQ(dialogs.openDialogs[0], "Add File to Package|All Files (*)|" + model.string());
    Run(main, "FileAddToPackage");
    EXPECT_TRUE(
        Has(dialogs.messages, "You can only add files from the currently selected model !"));

    // A package that cannot be made leaves the mode as it was.
    dialogs.messages.clear();
    EXPECT_FALSE(::CreatePackage(main, (root / "no/such/folder/q.kdz").string()));
    EXPECT_TRUE(Has(dialogs.messages,
                    "Cannot create package \"" + (root / "no/such/folder/q.kdz").string() + "\""));
}

// Open a package, set statuses, save the review copy (asked for on the first save), reopen the
// review copy: its base package is found beside it and the statuses are back.
TEST_F(PackageUiTest, ReviewRoundTripThroughTheReviewCopy) {
    TMainForm& main = Main();
    const fs::path model = MakeModel("98");
    main.Options.hideNotIncluded = true; // header line 5 "Yes"
    const fs::path file = CreatePackage(main, model, {"B1", "B2"}, "p.kdz");
    Run(main, "FileClosePackage");
    EXPECT_EQ(main.ZipMode, 0);
    EXPECT_TRUE(main.PackagePath.empty());
    main.Options.hideNotIncluded = false;

    std::vector<int> modes;
    std::string folder;
    main.Package().Register.setZipMode = [&](int mode) { modes.push_back(mode); };
    main.Package().Register.setFolder = [&](const std::string& f, const std::string&) {
        folder = f;
    };
    ASSERT_TRUE(OpenPackage(main, file.string()));
    EXPECT_EQ(main.ZipMode, 2);
    EXPECT_EQ(modes.back(), 2);
    EXPECT_EQ(main.PackagePath, file.string());
    EXPECT_EQ(main.windowTitle().toStdString(), "Quarrik Drawing Viewer - " + file.string());
    EXPECT_EQ(folder, main.Package().Engine().RootFolder());
    EXPECT_EQ(ModPar().ModelFolder, folder);
    // The header forces hiding and greys out its box.
    EXPECT_TRUE(main.Options.hideMissing);
    TPkgOptDlg options;
    options.Load(PackageOptions(main));
    EXPECT_FALSE(options.hideMissing->isEnabled());
    EXPECT_TRUE(options.xrefsView->isEnabled());
    EXPECT_FALSE(Visible(main, "FileSaveChanges"));
    EXPECT_EQ(MailAttachments(main), std::vector<std::string>{file.string()});

    TStatusCodes codes;
    TRegisterSource source;
    TRegisterPage page = FabPage(main, source);
    source.codes = &codes;
    ASSERT_EQ(page.rows.size(), 2u);
    ASSERT_TRUE(SetRowStatus(page, {1}, 2, source));
    MarkPackageFile(main, PageListFile(source, page));
    EXPECT_TRUE(PackageChanged(main));
    EXPECT_TRUE(Visible(main, "FileSaveChanges"));

    // Closing asks to save; the first save asks for the review copy's name.
    const fs::path review = root / "review.kdz";
    dialogs.answers = {TAnswer::Yes};
    dialogs.saveNames = {review.string()};
    dialogs.messages.clear();
    Run(main, "FileClosePackage");
    EXPECT_TRUE(Has(dialogs.questions, "Save Changes to Package ?"));
    EXPECT_EQ(dialogs.saveDialogs.back(),
              "Save Changes to Package|Quarrik Drawing Package (*.kdz)|kdz|" + root.string());
    EXPECT_TRUE(Has(dialogs.messages, "Saving changes to package \"" + review.string() + "\""));
    ASSERT_TRUE(fs::exists(review));
    EXPECT_EQ(main.ZipMode, 0);
    EXPECT_FALSE(main.Package().hideMissingLocked); // closing frees the viewing boxes

    dialogs.messages.clear();
    ASSERT_TRUE(OpenPackage(main, review.string()));
    EXPECT_TRUE(dialogs.openDialogs.empty()); // the base package sits beside the copy
    EXPECT_TRUE(Has(dialogs.messages, "Parent package required \"p.kdz\""));
    EXPECT_EQ(main.ZipMode, 3);
    EXPECT_EQ(main.PackagePath, "p.kdz + review.kdz");
    page = FabPage(main, source);
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.rows[1].status, "Approved");
    EXPECT_EQ(page.rows[0].status, "UnRead");
    EXPECT_FALSE(Visible(main, "FileSaveChanges"));
    EXPECT_TRUE(MailAttachments(main).empty()); // a review copy with its base is not attached
    EXPECT_FALSE(SaveChangesCommand(main));
    EXPECT_TRUE(Has(dialogs.messages, "Package is being reviewed - cannot save changes!"));
    EXPECT_TRUE(AskSavePackage(main)); // mode 3 counts as unchanged

    // A model made current lets go of the package.
    main.SetModel(model.string());
    EXPECT_EQ(main.ZipMode, 0);
    EXPECT_TRUE(main.PackagePath.empty());
    EXPECT_TRUE(main.Package().Engine().EntriesA().empty());
}

// Mark-up made on a drawing of a package under review is saved into the review copy, and comes
// back when the copy is opened with its base and the drawing opened from the register.
TEST_F(PackageUiTest, AnnotationsComeBackWithTheReviewCopy) {
    TMainForm& main = Main();
    const fs::path model = MakeModel("98");
    const fs::path file = CreatePackage(main, model, {"B1", "B2"}, "p.kdz");
    Run(main, "FileClosePackage");
    ASSERT_TRUE(OpenPackage(main, file.string()));
    ASSERT_EQ(main.ZipMode, 2);

    TDrawRegForm& reg = *main.DrawRegister();
    ASSERT_TRUE(reg.SelectPage("fab"));
    ASSERT_TRUE(reg.OpenListedDrawing("B1"));
    TChildForm* window = main.ActiveDrawingWindow();
    ASSERT_TRUE(window && window->MarkupLayer());
    TDrawing& drawing = *window->Drawing();
    drawing.SetCurrentAttrs(window->MarkupLayer(), RGBColor(255, 0, 0), 0.0, 1);
    drawing.AddLine({10, 10}, {90, 40});
    drawing.Modified = true;

    // The first save of a package under review asks for the review copy's name.
    const fs::path review = root / "review.kdz";
    dialogs.saveNames = {review.string()};
    ASSERT_TRUE(window->SaveChanges());
    ASSERT_TRUE(fs::exists(review));
    EXPECT_FALSE(drawing.Modified);
    main.CloseAllWindows();
    dialogs.answers = {TAnswer::No};
    Run(main, "FileClosePackage");

    ASSERT_TRUE(OpenPackage(main, review.string()));
    ASSERT_EQ(main.ZipMode, 3);
    ASSERT_TRUE(reg.SelectPage("fab"));
    ASSERT_TRUE(reg.OpenListedDrawing("B1"));
    TChildForm* again = main.ActiveDrawingWindow();
    ASSERT_TRUE(again && again->MarkupLayer());
    EXPECT_EQ(again->Drawing()->CountOnLayer(again->MarkupLayer()), 1);
}

TEST_F(PackageUiTest, MissingBasePackageIsAskedForAndCancellingKeepsTheCopyAlone) {
    TMainForm& main = Main();
    const fs::path model = MakeModel("97");
    const fs::path file = CreatePackage(main, model, {"B1"}, "p.kdz");
    Run(main, "FileClosePackage");
    ASSERT_TRUE(OpenPackage(main, file.string()));
    TRegisterSource source;
    TRegisterPage page = FabPage(main, source);
    ASSERT_TRUE(SetRowStatus(page, {0}, 3, source));
    MarkPackageFile(main, PageListFile(source, page));
    // Annotations changed before the review copy was named go into it with the lists.
    const std::string notes = main.Package().Engine().RootFolder() + "/kdw/fab/B1_NOTES.kdw";
    WriteFile(notes, KdwText());
    MarkPackageFile(main, notes);
    fs::create_directories(root / "sent");
    dialogs.saveNames = {(root / "sent/copy.kdz").string()};
    ASSERT_TRUE(SaveChangesCommand(main));
    EXPECT_FALSE(PackageChanged(main));
    EXPECT_TRUE(Has(main.Package().Engine().EntriesB(), "M1/kdw/fab/B1_NOTES.kdw"));
    EXPECT_TRUE(Has(main.Package().Engine().EntriesB(), "M1/kdw/fab/draw.dat"));
    Run(main, "FileClosePackage");
    EXPECT_TRUE(dialogs.questions.empty()); // saved: nothing to ask

    ASSERT_TRUE(OpenPackage(main, (root / "sent/copy.kdz").string()));
    ASSERT_EQ(dialogs.openDialogs.size(), 1u);
    EXPECT_EQ(dialogs.openDialogs[0], "Locate Original Package|Quarrik Drawing Package (*.kdz)|" +
                                          (root / "sent").string());
    EXPECT_EQ(main.ZipMode, 2);
    EXPECT_EQ(main.PackagePath, (root / "sent/copy.kdz").string());
}

TEST_F(PackageUiTest, ExtractAsksBeforeReplacingAndReportsTheResult) {
    TMainForm& main = Main();
    const fs::path model = MakeModel("97");
    const fs::path file = CreatePackage(main, model, {"B1"}, "p.kdz");
    Run(main, "FileClosePackage");
    ASSERT_TRUE(OpenPackage(main, file.string()));
    const fs::path target = root / "out";
    WriteFile(target / "M1/par/model.par", "old");
    main.Options.extractPackagesTo = (root / "start").string();
    dialogs.folderNames = {target.string()};
    dialogs.answers = {TAnswer::All};
    Run(main, "FileExtractPackage");
    EXPECT_EQ(dialogs.folderDialogs[0], "Extract Package|" + (root / "start").string());
    EXPECT_TRUE(fs::is_directory(root / "start"));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0],
              "File exists - Replace ? \"" + (target / "M1/par/model.par").string() + "\"");
    EXPECT_EQ(ReadAll(target / "M1/par/model.par"), "MODEL PARAMETERS\r\n");
    EXPECT_TRUE(fs::exists(target / "M1/kdw/fab/B1.kdw"));
    EXPECT_TRUE(Has(dialogs.messages, "Package extracted successfully!"));
}

TEST_F(PackageUiTest, AFileThatIsNoPackageIsNotOpened) {
    TMainForm& main = Main();
    WriteFile(root / "bad.kdz", "not a zip archive");
    EXPECT_FALSE(OpenPackage(main, (root / "bad.kdz").string()));
    EXPECT_TRUE(
        Has(dialogs.messages, "Cannot open package \"" + (root / "bad.kdz").string() + "\""));
    EXPECT_EQ(main.ZipMode, 0);
    EXPECT_TRUE(main.PackagePath.empty());
    EXPECT_FALSE(Visible(main, "FileClosePackage"));

    // Without a package the active drawing is what mail attaches.
    main.OpenDrawing(File("B7.kdw"));
    EXPECT_EQ(MailAttachments(main),
              std::vector<std::string>{dir.filePath("B7.kdw").toStdString()});
}

TEST_F(PackageUiTest, CommandLinePackageOpensForReview) {
    const fs::path model = MakeModel("97");
    {
        TMainForm& first = Main();
        CreatePackage(first, model, {"B1"}, "p.kdz");
    }
    TMainForm& main = Main({(root / "p.kdz").string()});
    EXPECT_EQ(main.ZipMode, 2);
    EXPECT_EQ(main.PackagePath, (root / "p.kdz").string());
    EXPECT_TRUE(main.ModelPath.empty());
}

} // namespace
