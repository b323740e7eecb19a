// File > Print's commands, dialog and switches, and the window print of the armed window tool.
#include "app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The three print commands are checked for being both shown and enabled, before a drawing is open
// and again once one is. After the last window closes only the enabled state of FilePrint is
// checked.
TEST_F(AppTest, PrintCommandsShowWithADrawingWindowAndSwitchesFollowTheOptions) {
    TMainForm& main = Main();
    const TCommandContainer& commands = main.Commands();
    const char* printing[] = {"FilePrint", "FilePrintPreview", "FilePrintSetup"};
    for (const char* name : printing) {
        EXPECT_FALSE(commands.Action(name)->isVisible()) << name;
        EXPECT_FALSE(commands.Action(name)->isEnabled()) << name;
    }
    main.OpenDrawing(File("B1.kdw"));
    for (const char* name : printing) {
        EXPECT_TRUE(commands.Action(name)->isVisible()) << name;
        EXPECT_TRUE(commands.Action(name)->isEnabled()) << name;
    }
    main.CloseAllWindows();
    EXPECT_FALSE(commands.Action("FilePrint")->isEnabled());

    // A pointer to member ties each command to its option, so one loop can read the option through
    // main.Options.*s.field.
    struct Switch {
        const char* name;
        bool TSheetexOptions::*field;
        bool initially;
    } switches[] = {
        {"OptionsPrintColours", &TSheetexOptions::printColours, false},
        {"OptionsPrintCollated", &TSheetexOptions::printCollated, false},
        {"OptionsPrintBatched", &TSheetexOptions::printBatched, false},
        {"OptionsPrintToFit", &TSheetexOptions::printToFit, true},
    };
    // Each command is triggered once, so its check mark and its option must both end at the
    // opposite of the initial value: printToFit goes from true to false, the other three from
    // false to true.
    for (const Switch& s : switches) {
        QAction* action = commands.Action(s.name);
        EXPECT_EQ(action->isChecked(), s.initially) << s.name;
        action->trigger();
        EXPECT_EQ(main.Options.*s.field, !s.initially) << s.name;
        EXPECT_EQ(action->isChecked(), !s.initially) << s.name;
    }
}

// Opens B1 and directs the form's printer to a PDF file in the test folder, so whether anything
// was printed comes down to whether that file exists.
class WindowPrintTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        main = &Main();
        main->OpenDrawing(File("B1.kdw"));
        child = main->DrawingWindows().front();
        pdf = dir.filePath("window.pdf");
        main->Printer().setOutputFormat(QPrinter::PdfFormat);
        main->Printer().setOutputFileName(pdf);
    }
    // Calls the view's mouse handlers directly, with one move between press and release, so a drag
    // is finished when this returns and no events need processing.
    void Drag(int x1, int y1, int x2, int y2) {
        child->ScrollView()->OnMouseDown(Qt::LeftButton, {}, x1, y1);
        child->ScrollView()->OnMouseMove({}, x2, y2);
        child->ScrollView()->OnMouseUp(Qt::LeftButton, {}, x2, y2);
    }

    TMainForm* main = nullptr;
    TChildForm* child = nullptr;
    QString pdf;
};

TEST_F(WindowPrintTest, TheDraggedWindowPrintsAndThePreviousToolComesBack) {
    main->SetPanTool();
    main->ArmWindowPrint();
    EXPECT_EQ(main->CurrentTool(), main->WindowTool());
    // Taken before the first drag, since a window tool that is not armed would zoom and change it.
    const double scale = child->View()->XScale;
    Drag(100, 100, 102, 200); // too narrow: nothing, still armed
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(main->CurrentTool(), main->WindowTool());
    Drag(100, 100, 300, 200);
    EXPECT_EQ(main->CurrentTool(), main->PanTool());
    // The arming lasts for one print: the flag is cleared again when the previous tool returns.
    EXPECT_FALSE(main->WindowTool()->PrintWindow);
    EXPECT_DOUBLE_EQ(child->View()->XScale, scale); // printed, not zoomed
    // The test needs pdfinfo on the path; if it cannot be started, waitForFinished returns false
    // and the test stops here.
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression("Title:\\s+B1\\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
}

// Choosing the zoom tool has to clear the arming. The window tool is then chosen again without
// ArmWindowPrint, and the drag that printed in the test before now zooms in and leaves no PDF.
TEST_F(WindowPrintTest, AnotherToolDisarmsTheWindowPrint) {
    main->ArmWindowPrint();
    main->SetZoomTool();
    main->SetCurrentTool(main->WindowTool());
    const double scale = child->View()->XScale;
    Drag(100, 100, 300, 200);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_GT(child->View()->XScale, scale); // the window tool zoomed instead
}

// File > Print through the print dialog, accepted as it comes up: to a PDF file (a printer that
// makes no copies itself), three copies are three jobs, each a file titled with the drawing.
TEST_F(WindowPrintTest, FilePrintMakesAJobForEachCopyThePrinterDoesNotMake) {
    // With three copies the first job keeps the file name and the next ones get -2 and -3. That
    // window-4.pdf is absent shows the printer's own copy count did not add jobs.
    main->Printer().setCopyCount(3);
    // The command runs its dialog modally and returns only when that closes, so the answer is
    // queued first; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            static_cast<QDialog*>(dialog)->accept();
    });
    main->Commands().Action("FilePrint")->trigger();
    EXPECT_EQ(main->Printer().pageLayout().orientation(), QPageLayout::Landscape);
    for (const char* name : {"window.pdf", "window-2.pdf", "window-3.pdf"})
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name;
    EXPECT_FALSE(QFile::exists(dir.filePath("window-4.pdf")));
}

// The dialog's "Selection" range prints nothing yet: it arms the window tool.
TEST_F(WindowPrintTest, TheSelectionRangeArmsTheWindowTool) {
    // Makes the pan tool current, so that ReturnTool can be checked against a known tool below.
    main->SetPanTool();
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* selection = dialog->findChild<QRadioButton*>("printSelection");
        ASSERT_NE(selection, nullptr);
        EXPECT_TRUE(selection->isEnabled());
        selection->setChecked(true);
        // Accepting with this range chosen must leave the window tool current and armed, with the
        // pan tool remembered for afterwards, and no file written.
        static_cast<QDialog*>(dialog)->accept();
    });
    main->Commands().Action("FilePrint")->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(main->CurrentTool(), main->WindowTool());
    EXPECT_TRUE(main->WindowTool()->PrintWindow);
    EXPECT_EQ(main->WindowTool()->ReturnTool, main->PanTool());
}

// The preview draws the one page File > Print would print, and writes no file.
TEST_F(WindowPrintTest, PreviewShowsTheDrawingsPage) {
    // Stays at -1 if no preview widget is found, which tells that case from a preview with no
    // pages.
    int pages = -1;
    QTimer::singleShot(0, [&pages] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
            pages = preview->pageCount();
        // Closes the preview, without which trigger() below would not return.
        static_cast<QDialog*>(dialog)->reject();
    });
    main->Commands().Action("FilePrintPreview")->trigger();
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    // The pattern and the Hidden flag also catch hidden files and names that go on after ".pdf",
    // so a temporary file left behind fails the test too.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
