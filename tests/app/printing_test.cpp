// File > Print's commands and switches, and the window print of the armed window tool.
#include "app_fixture.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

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
    for (const Switch& s : switches) {
        QAction* action = commands.Action(s.name);
        EXPECT_EQ(action->isChecked(), s.initially) << s.name;
        action->trigger();
        EXPECT_EQ(main.Options.*s.field, !s.initially) << s.name;
        EXPECT_EQ(action->isChecked(), !s.initially) << s.name;
    }
}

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
    const double scale = child->View()->XScale;
    Drag(100, 100, 102, 200); // too narrow: nothing, still armed
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(main->CurrentTool(), main->WindowTool());
    Drag(100, 100, 300, 200);
    EXPECT_EQ(main->CurrentTool(), main->PanTool());
    EXPECT_FALSE(main->WindowTool()->PrintWindow);
    EXPECT_DOUBLE_EQ(child->View()->XScale, scale); // printed, not zoomed
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression("Title:\\s+B1\\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
}

TEST_F(WindowPrintTest, AnotherToolDisarmsTheWindowPrint) {
    main->ArmWindowPrint();
    main->SetZoomTool();
    main->SetCurrentTool(main->WindowTool());
    const double scale = child->View()->XScale;
    Drag(100, 100, 300, 200);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_GT(child->View()->XScale, scale); // the window tool zoomed instead
}

} // namespace
