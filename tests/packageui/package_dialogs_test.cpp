// The package properties, package options and user attribute dialogs, and their settings.
#include "packageui_fixture.h"

#include "modelpar.h"
#include "packageprop.h"
#include "pkgoptions.h"
#include "userattributes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace pkgtest;

namespace {

// Accepts the next modal dialog once it shows, after letting the test change it.
void AcceptNextDialog(std::function<void(QDialog&)> change = {}) {
    // The zero-delay timer fires only once an event loop runs, which here is the modal dialog's
    // own loop. So this must be called before the command that shows the dialog: that command does
    // not return until the dialog is closed.
    QTimer::singleShot(0, [change] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT returns from this lambda only; the test itself goes on.
        ASSERT_NE(dialog, nullptr);
        if (change)
            change(*dialog);
        // Ends the dialog's modal loop; without it the command that opened the dialog would never
        // return to the test.
        dialog->accept();
    });
}

TEST_F(PackageUiTest, PackageOptionsRoundTripThroughTheSettings) {
    TMainForm& main = Main();
    // The cast is unchecked, so the next dialog shown has to be the package options dialog. The
    // fields are set in the widgets, and accepting carries them into the window's options.
    AcceptNextDialog([](QDialog& d) {
        auto& dialog = static_cast<TPkgOptDlg&>(d);
        dialog.createIn->setText("%MODEL%/packages");
        dialog.extractTo->setText("/srv/extract");
        for (QCheckBox* box :
             {dialog.hideNotIncluded, dialog.includeCam, dialog.xrefsCreate, dialog.hideMissing,
              dialog.xrefsView, dialog.overwrite, dialog.deleteCancelled})
            box->setChecked(true);
    });
    ASSERT_TRUE(ShowPackageOptions(main));
    main.SaveSettings();
    const std::map<std::string, std::string> expected{
        {"Create Packages In", "%MODEL%/packages"}, {"Extract Packages To", "/srv/extract"},
        {"Hide Drawings Not Included", "Yes"},      {"Include CAM Data", "Yes"},
        {"Use Packaged XRefs Create", "Yes"},       {"Hide Missing Drawings", "Yes"},
        {"Use Packaged XRefs View", "Yes"},         {"Overwrite Existing On Extract", "Yes"},
        {"Delete Cancelled On Extract", "Yes"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(settings[name], value) << name;

    // A new window reads them back into its controls; Cancel changes nothing. (The first window
    // writes the model path as it goes.)
    main_.reset();
    // The snapshot serves twice: starting a second window must leave it unchanged, and so must a
    // cancelled dialog followed by a save.
    auto values = settings;
    TMainForm& again = Main();
    EXPECT_EQ(settings, values);
    TPkgOptDlg dialog;
    dialog.Load(PackageOptions(again));
    EXPECT_EQ(dialog.createIn->text(), "%MODEL%/packages");
    // No package is open in this window, so no package header locks the hideMissing box.
    EXPECT_TRUE(dialog.deleteCancelled->isChecked() && dialog.hideMissing->isEnabled());
    // AcceptNextDialog would press OK, so Cancel needs its own timer. Closing a QDialog rejects
    // it.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(ShowPackageOptions(again));
    again.SaveSettings();
    EXPECT_EQ(settings, values);
}

TEST_F(PackageUiTest, UserAttributeChooser) {
    TMainForm& main = Main();
    // ModPar() is shared by the whole program, so what is set here outlives the window. The
    // attribute count is set to match the list.
    ModPar().UserAtts = {"Grade", "Finish", "Phase"};
    ModPar().UserAttCount = 3;
    // Attribute numbers count from 0: number 1 is "Finish", shown as "Finish[1]".
    main.Options.userAttributeNumber = 1;
    // No entry chosen: OK keeps the attribute.
    AcceptNextDialog([](QDialog& d) {
        auto& dialog = static_cast<TUserAttDlg&>(d);
        EXPECT_EQ(dialog.edit->text(), "Finish[1]");
        EXPECT_EQ(dialog.list->count(), 3);
    });
    // False although the dialog was accepted: the result tells whether an attribute was chosen,
    // not which button closed it.
    EXPECT_FALSE(ShowUserAttributeDialog(main));
    EXPECT_EQ(main.Options.userAttributeNumber, 1);

    AcceptNextDialog([](QDialog& d) {
        auto& dialog = static_cast<TUserAttDlg&>(d);
        QListWidgetItem* item = dialog.list->item(2);
        // The click goes to a position in the viewport, so the item must be scrolled into view
        // before its rectangle is taken.
        dialog.list->scrollToItem(item);
        // A real mouse click makes the list send its own signals, which fill the edit field. List
        // widgets take mouse input through their viewport.
        QTest::mouseClick(dialog.list->viewport(), Qt::LeftButton, {},
                          dialog.list->visualItemRect(item).center());
        EXPECT_EQ(dialog.edit->text(), "Phase[2]");
    });
    EXPECT_TRUE(ShowUserAttributeDialog(main));
    EXPECT_EQ(main.Options.userAttributeNumber, 2);
    EXPECT_EQ(main.Package().userAttributeName, "Phase");
    main.SaveSettings();
    EXPECT_EQ(settings["User Attribute Number"], "2");
    // Puts the shared model parameters back to their defaults, so that later tests do not see
    // these attributes.
    ModPar() = TModPar();
}

// A package without comments shows none; saving them makes the file and modifies the package.
TEST_F(PackageUiTest, PackagePropertiesShowTheHeaderAndSaveTheComments) {
    TMainForm& main = Main();
    const fs::path model = MakeModel("98");
    const fs::path file = CreatePackage(main, model, {"B1"}, "p.kdz");
    main.Commands().Action("FileClosePackage")->trigger();
    ASSERT_TRUE(OpenPackage(main, file.string()));
    // The reopened package starts unchanged, so the change seen after SaveComments comes from the
    // comments alone.
    EXPECT_FALSE(PackageChanged(main));

    TPackagePropForm form(main);
    form.Load(main.Package().Engine(), main.PackagePath);
    EXPECT_EQ(form.windowTitle().toStdString(), "Package Properties - " + file.string());
    EXPECT_EQ(form.Location()->text().toStdString(), file.string());
    EXPECT_EQ(form.Creator()->text().toStdString(), CreatorName());
    EXPECT_FALSE(form.CreationDate()->text().isEmpty());
    EXPECT_EQ(form.Version()->text(), "98");
    EXPECT_TRUE(form.Comments()->toPlainText().isEmpty());
    form.Comments()->setPlainText("Check B1\nthen B2");
    ASSERT_TRUE(form.SaveComments());
    const std::string comments = main.Package().Engine().RootFolder() + "/comments.txt";
    // Each line is written with a CR LF ending, the last one included, although the text typed had
    // only a line feed between its two lines.
    EXPECT_EQ(ReadAll(comments), "Check B1\r\nthen B2\r\n");
    EXPECT_TRUE(PackageChanged(main));
    // Has takes a vector, so the pending names are copied into one. They are archive names that
    // begin with the model's folder, not paths on disk.
    EXPECT_TRUE(Has(std::vector<std::string>(main.Package().Engine().Pending().begin(),
                                             main.Package().Engine().Pending().end()),
                    "M1/comments.txt"));

    TPackagePropForm again(main);
    again.Load(main.Package().Engine(), main.PackagePath);
    // Loading turns the line endings back and drops the final one, so saving and loading again
    // does not add an empty line.
    EXPECT_EQ(again.Comments()->toPlainText(), "Check B1\nthen B2");
}

} // namespace
