// The side windows: a drawing's layers and external references, and report windows.
#include "app_fixture.h"

#include "layers.h"
#include "progress.h"
#include "reportform.h"
#include "xrefs.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Layers "0" (lines, visible), "DIM" (style 5, hidden) and "ODD" (style 12); the references
// are named in the drawing's name: "refs" gives three of them beside the drawing.
bool LayeredLoader(TDrawing& drawing, const std::string& path, bool) {
    // Only the path is looked at and nothing is read from the file, so each drawing gets the same
    // layers and lines whatever the file holds.
    const QFileInfo file(QString::fromStdString(path));
    // Kept because both lines are drawn with this layer's attributes; the other two layers stay
    // empty.
    TLayerDef* lines = drawing.AddLayer("0", 7, 0.25, 0);
    drawing.AddLayer("DIM", 1, 0.001, 5)->Visible = false;
    drawing.AddLayer("ODD", 3, 0.5, 12);
    drawing.SetCurrentAttrs(lines, RGBColor(255, 0, 0), 0.0, 0);
    drawing.AddLine({0, 0}, {1000, 1000});
    drawing.AddLine({0, 1000}, {1000, 0});
    if (file.completeBaseName() == "refs") {
        const QString folder = file.absolutePath() + "/";
        // The flags agree with what the references test does on disk: it calls File for the grid
        // and the notes, but not for "gone.kdw".
        drawing.XRefs.Add(
            std::make_unique<TXRefDef>("GRID", (folder + "grid.kdw").toStdString(), true));
        drawing.XRefs.Add(
            std::make_unique<TXRefDef>("GONE", (folder + "gone.kdw").toStdString(), false));
        drawing.XRefs.Add(
            std::make_unique<TXRefDef>("SPEC", (folder + "notes.pdf").toStdString(), true));
    }
    return true;
}

class SideWindowsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Comes after the base set-up so that this loader is the last one installed when a test
        // opens a drawing.
        SetDrawingLoader(LayeredLoader);
    }

    // Runs the action on the dialog of type D that the command shows modally, then triggers
    // the command; a dialog the action leaves open is cancelled.
    template <class D> void WithDialog(const char* command, std::function<void(D&)> act) {
        bool seen = false;
        // Queued before the trigger because a modal dialog holds up the trigger call until it
        // closes; the timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            // The cast gives null when no modal widget is up or it is of another type; seen then
            // stays false and the check at the end names the command.
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            act(*dialog);
            // A dialog left open would keep its modal loop running, and the trigger below would
            // not return.
            if (dialog->isVisible())
                dialog->reject();
        });
        main_->Commands().Action(command)->trigger();
        EXPECT_TRUE(seen) << command << " showed no dialog";
    }

    static QStringList Column(const QTreeWidget* list, int column) {
        QStringList cells;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            cells << list->topLevelItem(row)->text(column);
        return cells;
    }
    // Reads the drawing's own layers, not the dialog's list, so it shows what was really applied
    // after OK or Cancel.
    std::vector<bool> Visibility() const {
        std::vector<bool> visible;
        for (const auto& layer : main_->ActiveDrawingWindow()->Drawing()->Layers)
            visible.push_back(layer->Visible);
        return visible;
    }
    // Counts pixels with a grey value under 128. The loader's pure red counts as dark, since qGray
    // gives 255 * 11 / 32 = 87, while a white background gives 255.
    static int DarkPixels(const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    }
};

TEST(LayerStyles, NamesByNumber) {
    // Numbers outside 0 to 8 give an empty name instead of falling back to "Solid", which is why
    // layer "ODD" with style 12 has a blank style cell in the dialog.
    const std::vector<std::pair<int, std::string>> cases{
        {0, "Solid"}, {1, "Solid"}, {2, "Dash"},  {3, "Dot"}, {4, "DashDot"}, {5, "DashDotDot"},
        {6, "Dot"},   {7, "Dot"},   {8, "Solid"}, {9, ""},    {12, ""},       {-1, ""}};
    for (const auto& [style, name] : cases)
        EXPECT_EQ(LineStyleName(style), name) << style;
}

TEST_F(SideWindowsTest, LayersDialogListsTheLayersInOrder) {
    TMainForm& main = Main();
    main.OpenDrawing(File("A1.kdw"));
    WithDialog<TLayerDlg>("ViewLayers", [&](TLayerDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Drawing Layers");
        const QTreeWidget* list = dialog.List();
        // The loader adds three layers; "$REDLINE" comes after them as a fourth, so the expected
        // columns and visibility lists in these tests have four entries.
        EXPECT_EQ(Column(list, TLayerDlg::NameColumn),
                  (QStringList{"0", "DIM", "ODD", "$REDLINE"}));
        EXPECT_EQ(list->topLevelItem(0)->text(TLayerDlg::ColourColumn),
                  QString::fromStdString(main.ColorMap.GetColorName(7)));
        EXPECT_EQ(Column(list, TLayerDlg::StyleColumn),
                  (QStringList{"Solid", "DashDotDot", "", "Solid"}));
        EXPECT_EQ(Column(list, TLayerDlg::WidthColumn),
                  (QStringList{"0.250000", "0.001000", "0.500000", "0.001000"}));
        EXPECT_EQ(Column(list, TLayerDlg::VisibleColumn), (QStringList{"Yes", "No", "Yes", "Yes"}));
        // A button that cannot take the focus leaves the space key to the list, where it toggles
        // the selected layer.
        EXPECT_EQ(dialog.ShowAllButton()->focusPolicy(), Qt::NoFocus);
    });
}

// Each gesture of the dialog, then OK or Cancel: the layers' visibility afterwards.
TEST_F(SideWindowsTest, LayersDialogGesturesSetVisibility) {
    struct Case {
        const char* name;
        std::function<void(TLayerDlg&)> act;
        // In layer order: "0", "DIM", "ODD", "$REDLINE". The drawing starts as true, false, true,
        // true, so toggling rows 1 and 2 in the first case gives true, true, false, true.
        std::vector<bool> visible;
    };
    auto selectRow = [](TLayerDlg& d, int row) {
        d.List()->setCurrentItem(d.List()->topLevelItem(row));
    };
    auto ok = [](TLayerDlg& d) { d.accept(); };
    const std::vector<Case> cases{
        {"space toggles the selected row",
         [&](TLayerDlg& d) {
             selectRow(d, 1);
             QTest::keyClick(d.List(), Qt::Key_Space); // "No" -> "Yes"
             selectRow(d, 2);
             QTest::keyClick(d.List(), Qt::Key_Space); // "Yes" -> "No"
             ok(d);
         },
         {true, true, false, true}},
        {"double-click on the selected row toggles it",
         [&](TLayerDlg& d) {
             selectRow(d, 0);
             // The item's rectangle is in viewport coordinates, so the mouse event has to go to
             // the viewport and not to the list itself.
             const QPoint centre = d.List()->visualItemRect(d.List()->topLevelItem(0)).center();
             QTest::mouseDClick(d.List()->viewport(), Qt::LeftButton, {}, centre);
             ok(d);
         },
         {false, false, true, true}},
        {"Hide All hides every layer, the mark-up layer too",
         [&](TLayerDlg& d) {
             QTest::mouseClick(d.HideAllButton(), Qt::LeftButton);
             ok(d);
         },
         {false, false, false, false}},
        {"Show All",
         [&](TLayerDlg& d) {
             QTest::mouseClick(d.ShowAllButton(), Qt::LeftButton);
             ok(d);
         },
         {true, true, true, true}},
        {"a click on the Visible header shows all",
         [&](TLayerDlg& d) {
             QHeaderView* header = d.List()->header();
             // Takes the column's left edge from the header and goes 10 pixels in, so the click
             // hits the Visible section whatever the widths of the columns before it.
             const int x = header->sectionViewportPosition(TLayerDlg::VisibleColumn) + 10;
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
             ok(d);
         },
         {true, true, true, true}},
        {"Cancel changes nothing",
         [&](TLayerDlg& d) {
             // Hiding changes only what the dialog holds until it is accepted, so the rejected
             // dialog leaves the loader's visibility in place.
             d.HideAll();
             d.reject();
         },
         {true, false, true, true}},
    };
    // The cases do not build on each other: the first leaves "DIM" shown, yet the second expects
    // it hidden again, so each round needs the visibility the loader sets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm& main = Main();
        main.OpenDrawing(File("A1.kdw"));
        WithDialog<TLayerDlg>("ViewLayers", c.act);
        EXPECT_EQ(Visibility(), c.visible);
    }
}

TEST_F(SideWindowsTest, HiddenLayersLeaveTheRepaintedViewEmpty) {
    TMainForm& main = Main();
    main.OpenDrawing(File("A1.kdw"));
    TScrollView* view = main.ActiveDrawingWindow()->ScrollView();
    // Proves that the lines were painted to begin with; without it the zero after hiding would
    // also pass for a view that never drew anything.
    ASSERT_GT(DarkPixels(view->Cache()), 100);
    WithDialog<TLayerDlg>("ViewLayers", [](TLayerDlg& d) {
        d.HideAll();
        d.accept();
    });
    EXPECT_EQ(DarkPixels(view->Cache()), 0);
    // This also shows "DIM" and "ODD", but they hold no lines, so the picture that comes back is
    // the two lines of layer "0".
    WithDialog<TLayerDlg>("ViewLayers", [](TLayerDlg& d) {
        d.ShowAll();
        d.accept();
    });
    EXPECT_GT(DarkPixels(view->Cache()), 100);
}

TEST(XRefPaths, PackageFolderShowsAsThePackageName) {
    struct Case {
        int mode;
        std::string stored, shown;
    };
    const std::string temp = "/tmp/kdz1/";
    // Modes 0 and 1 leave the path as stored. Modes 2 and 3 replace the folder, with its closing
    // slash, by the package's file name in angle brackets. The match ignores case and may start
    // inside the path, but only the first one is replaced: "/x/tmp/kdz1/a/tmp/kdz1/b.kdw" becomes
    // "/x", "<job.kdz>" and "a/tmp/kdz1/b.kdw".
    const std::vector<Case> cases{
        {0, "/tmp/kdz1/grid.kdw", "/tmp/kdz1/grid.kdw"},
        {1, "/tmp/kdz1/grid.kdw", "/tmp/kdz1/grid.kdw"},
        {2, "/TMP/Kdz1/grid.kdw", "<job.kdz>grid.kdw"},
        {3, "/x/tmp/kdz1/a/tmp/kdz1/b.kdw", "/x<job.kdz>a/tmp/kdz1/b.kdw"},
        {2, "/models/grid.kdw", "/models/grid.kdw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XRefShownPath(c.stored, c.mode, temp, "/home/u/pkgs/job.kdz"), c.shown)
            << c.mode << " " << c.stored;
}

TEST_F(SideWindowsTest, XRefsDialogOpensTheSelectedReferences) {
    TMainForm& main = Main();
    main.OpenDrawing(File("refs.kdw"));
    File("grid.kdw");
    const std::string pdf = File("notes.pdf");
    WithDialog<TXRefDlg>("ViewXRefs", [&](TXRefDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "External References");
        QTreeWidget* list = dialog.List();
        EXPECT_EQ(Column(list, 0), (QStringList{"GRID", "GONE", "SPEC"}));
        EXPECT_EQ(Column(list, 1), (QStringList{dir.filePath("grid.kdw"), dir.filePath("gone.kdw"),
                                                dir.filePath("notes.pdf")}));
        // The image number of a row is kept as user data in its first column: 1 for the two
        // references flagged true in the loader, 0 for the missing one.
        std::vector<int> images;
        for (int row = 0; row < 3; ++row)
            images.push_back(list->topLevelItem(row)->data(0, Qt::UserRole).toInt());
        EXPECT_EQ(images, (std::vector<int>{1, 0, 1}));
        EXPECT_FALSE(dialog.OpenButton()->isEnabled());
        list->selectAll();
        EXPECT_TRUE(dialog.OpenButton()->isEnabled());
        // The button has to follow the selection both ways, so it is checked after selecting and
        // again after clearing.
        list->clearSelection();
        EXPECT_FALSE(dialog.OpenButton()->isEnabled());
        list->selectAll();
        QTest::mouseClick(dialog.OpenButton(), Qt::LeftButton);
    });
    // The drawing opens in a window, the missing one is skipped silently, the other file goes
    // to the desktop.
    ASSERT_EQ(main.DrawingWindows().size(), 2u);
    // The two windows are the drawing with the references and the grid, which ends up in front;
    // the notes file got no window.
    EXPECT_EQ(main.ActiveDrawingWindow()->FilePath(), dir.filePath("grid.kdw").toStdString());
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{pdf}));
    EXPECT_TRUE(dialogs.messages.empty());

    // A double-click with a selection opens too; Cancel opens nothing.
    main.OpenDrawing(File("refs.kdw"));
    WithDialog<TXRefDlg>("ViewXRefs", [](TXRefDlg& d) {
        const QPoint at = d.List()->visualItemRect(d.List()->topLevelItem(2)).center();
        // The single click selects the row first, because the double-click opens what is selected.
        // Row 2 is the notes file, so the desktop list grows from one to two and no window is
        // added.
        QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d.List()->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(dialogs.opened.size(), 2u);
    WithDialog<TXRefDlg>("ViewXRefs", [](TXRefDlg& d) {
        d.List()->selectAll();
        d.reject();
    });
    EXPECT_EQ(dialogs.opened.size(), 2u);
    // Opening "refs.kdw" a second time did not add a window either, so the count is still two.
    EXPECT_EQ(main.DrawingWindows().size(), 2u);
}

TEST_F(SideWindowsTest, ReportWindowShowsTheFileOncePerPath) {
    TMainForm& main = Main();
    const QString path = dir.filePath("members.txt");
    {
        // The inner scope closes the file, so its text is on disk before the report is opened.
        // Without the text flag the line ends are written as given, and the window must show them
        // as plain newlines.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MARK   LENGTH\r\nB1     6000\r\n");
    }
    ASSERT_TRUE(main.OpenReport(path.toStdString()));
    ASSERT_EQ(main.ReportWindows().size(), 1u);
    TReportForm* report = main.ReportWindows().front();
    EXPECT_EQ(report->windowTitle(), "members.txt");
    EXPECT_EQ(report->FilePath(), path.toStdString());
    const QPlainTextEdit* text = report->Text();
    EXPECT_EQ(text->toPlainText(), "MARK   LENGTH\nB1     6000\n");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(text->font().family(), "Courier New");
    EXPECT_EQ(text->font().pixelSize(), 13);
    // The progress window keeps its last caption and text after it is hidden, which is what lets
    // the test read them once loading is over.
    EXPECT_EQ(main.Progress()->windowTitle(), "Loading Quarrik Report ...");
    EXPECT_EQ(main.Progress()->Text(), "Reading \"" + path + "\"");
    EXPECT_FALSE(main.Progress()->isVisible());

    // A drawing in front, then the same report again: its window comes to the front, no second
    // one; no drawing command applies to a report.
    main.OpenDrawing(File("A1.kdw"));
    // The same file spelled with "./" must find the open window, so paths cannot be compared just
    // as they are typed.
    ASSERT_TRUE(main.OpenReport(dir.filePath("./members.txt").toStdString()));
    EXPECT_EQ(main.ReportWindows().size(), 1u);
    EXPECT_EQ(main.MdiArea()->activeSubWindow(), report);
    EXPECT_FALSE(main.Commands().Action("ViewLayers")->isEnabled());
    EXPECT_FALSE(main.Commands().Action("FileExportMetafile")->isVisible());
    EXPECT_TRUE(main.Commands().Action("FileClose")->isVisible());

    EXPECT_FALSE(main.OpenReport(dir.filePath("none.txt").toStdString()));
    EXPECT_EQ(dialogs.messages,
              (std::vector<std::string>{"File Not Found \"" +
                                        dir.filePath("none.txt").toStdString() + "\""}));
    EXPECT_EQ(main.ReportWindows().size(), 1u);
    report->close();
    // Closing leaves the deletion of the window to a deferred event, which is not handled here
    // without a running event loop, so it is sent by hand. The report pointer must not be used
    // after this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.ReportWindows().empty());
}

} // namespace
