/*
 * Drives a whole main window on the offscreen platform: opening and closing drawings, command
 * line, settings, menus, tool bar and hints. Tests call Main, which shows the window and handles
 * pending events, and then act through OpenDrawing, menu actions or window closes. Drawings come
 * from SquareLoader, so a file's name and not its content decides what is loaded, and a good one
 * holds two objects. Results are read from the window's state, the recorded dialogs and the
 * settings map, which must be filled before Main is called because it is read while the window
 * starts.
 */
#include "app_fixture.h"

#include "application.h"
#include "commandline.h"
#include "menus.h"
#include "splash.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QToolBar>

namespace {

TEST_F(AppTest, OpeningADrawingFitsItAndShowsTheObjectCount) {
    TMainForm& main = Main();
    const std::string path = File("fab/B1.kdw");
    ASSERT_TRUE(main.OpenDrawing(path));
    ASSERT_EQ(main.DrawingWindows().size(), 1u);
    TChildForm* child = main.DrawingWindows().front();
    EXPECT_EQ(child->windowTitle(), "B1");
    EXPECT_EQ(child->FilePath(), path);
    EXPECT_EQ(main.StatusText(1), "2 objects");
    EXPECT_EQ(main.CurrentTool(), main.ZoomTool());

    // The fitted view: 98 % of the client area, centred.
    const TDrawView& view = *child->View();
    // SquareLoader's drawing is 1000 units wide and high, hence the divisor and the centre (500,
    // 500). A client area of 800 by 600, for example, gives min(0.6, 0.8) x 0.98 = 0.588. The y
    // scale is negative because world y grows upwards and device y downwards.
    const int w = child->ScrollView()->ClientWidth();
    const int h = child->ScrollView()->ClientHeight();
    const double s = std::min(h / 1000.0, w / 1000.0) * 0.98;
    EXPECT_DOUBLE_EQ(view.XScale, s);
    EXPECT_DOUBLE_EQ(view.YScale, -s);
    const TDevPoint centre = view.WorldToDevice({500, 500});
    EXPECT_NEAR(centre.x, w / 2, 1);
    EXPECT_NEAR(centre.y, h / 2, 1);

    // Only the mark-up layer can be selected; the file's layers are locked.
    ASSERT_NE(child->MarkupLayer(), nullptr);
    // SquareLoader makes just the layer "0", so this layer was added after loading. That must not
    // count as a change to the drawing, which the check of Modified below makes sure of.
    EXPECT_EQ(child->MarkupLayer()->Name, "$REDLINE");
    EXPECT_FALSE(child->MarkupLayer()->Locked);
    EXPECT_TRUE(child->MarkupLayer()->ShowColor);
    EXPECT_TRUE(child->Drawing()->Layers.Find("0")->Locked);
    EXPECT_FALSE(child->Drawing()->Modified);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The program name shows once: in the main window's caption, never appended to every title.
TEST_F(AppTest, TitlesCarryTheProgramNameOnce) {
    SetUpApplication();
    // Qt gives back the application name when no separate display name is set, so the two are
    // equal as long as nobody sets one.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(QCoreApplication::applicationName(), "Sheetex");
    TMainForm& main = Main();
    main.OpenDrawing(File("GA1.kdw"));
    EXPECT_EQ(main.windowTitle(), "Quarrik Drawing Viewer");
    EXPECT_EQ(main.ActiveDrawingWindow()->windowTitle(), "GA1");
}

TEST_F(AppTest, FailuresGiveTheirMessages) {
    TMainForm& main = Main();
    const std::string missing = dir.filePath("none.kdw").toStdString();
    EXPECT_FALSE(main.OpenDrawing(missing));
    // File creates the file on disk, so this path passes the test for existence and it is the
    // loader that refuses it. That is why the result differs from the missing file above, which
    // opens no window.
    const std::string bad = File("bad.kdw");
    EXPECT_TRUE(main.OpenDrawing(bad)); // the window stays, empty
    EXPECT_EQ(main.StatusText(1), "0 objects");
    EXPECT_EQ(main.DrawingWindows().size(), 1u);
    EXPECT_EQ(main.DrawingWindows().front()->windowTitle(), " ");
    // An empty path keeps the failed window from being matched when the same file is opened again.
    EXPECT_EQ(main.DrawingWindows().front()->FilePath(), "");
    EXPECT_TRUE(main.OpenDrawing(bad)); // a failed file is tried again, not found open
    EXPECT_EQ(main.DrawingWindows().size(), 2u);
    // Back to one window, so that the count at the end shows that the .flx file opened none.
    main.DrawingWindows().back()->close();
    const std::string flx = File("old.flx");
    EXPECT_FALSE(main.OpenDrawing(flx));
    // Without a desktop handler the call fails with the message about FelixCad; with one it
    // succeeds and adds no message. The hand-over is recorded both times, so opened holds the path
    // twice.
    dialogs.desktopHandlerExists = true;
    EXPECT_TRUE(main.OpenDrawing(flx));
    EXPECT_EQ(dialogs.messages,
              (std::vector<std::string>{"File Not Found \"" + missing + "\"",
                                        "Cannot Load KDW File \"" + bad + "\"",
                                        "Cannot Load KDW File \"" + bad + "\"",
                                        "Please install FelixCad to view this drawing"}));
    EXPECT_EQ(dialogs.opened, (std::vector<std::string>{flx, flx})); // never loaded itself
    EXPECT_EQ(main.DrawingWindows().size(), 1u);
}

TEST_F(AppTest, ReopeningAnOpenDrawingActivatesItsWindow) {
    TMainForm& main = Main();
    const std::string first = File("B1.kdw");
    const std::string second = File("B2.kdw");
    main.OpenDrawing(first);
    main.OpenDrawing(second);
    ASSERT_EQ(main.DrawingWindows().size(), 2u);
    EXPECT_EQ(main.ActiveDrawingWindow()->FilePath(), second);
    // The path is compared without regard to case.
    QString upper = QString::fromStdString(first);
    // Where the file system tells case apart there is no file b1.KDW, so the open windows must be
    // searched before the file is looked for; otherwise this call would fail as a missing file
    // does.
    upper.replace("B1.kdw", "b1.KDW");
    EXPECT_TRUE(main.OpenDrawing(upper.toStdString()));
    EXPECT_EQ(main.DrawingWindows().size(), 2u);
    EXPECT_EQ(main.ActiveDrawingWindow()->FilePath(), first);
}

TEST_F(AppTest, CommandLineOpensAnUnquotedPathWithBlanksAndTiles) {
    const std::string path = File("My Drawings/B 101.kdw");
    // The path has two blanks of its own, so it arrives in at least three arguments, as a shell
    // would pass it without quotes. They have to be joined again before the file can be found.
    QStringList parts = QString::fromStdString(path).split(' ');
    std::vector<std::string> arguments;
    for (const QString& part : parts)
        arguments.push_back(part.toStdString());
    TMainForm& main = Main(arguments);
    ASSERT_EQ(main.DrawingWindows().size(), 1u);
    EXPECT_EQ(main.DrawingWindows().front()->FilePath(), path);
    // Tiled: the one window fills the area.
    EXPECT_EQ(main.DrawingWindows().front()->geometry(),
              QRect(QPoint(0, 0), main.MdiArea()->viewport()->size()));
    EXPECT_FALSE(main.Splash()->isVisible()); // any argument: no splash
}

TEST_F(AppTest, CommandLineIgnoresMissingDrawingsAndNoSplash) {
    // A missing drawing named here is dropped without a message, unlike one passed to OpenDrawing,
    // which reports it.
    TMainForm& main = Main({dir.filePath("missing.kdw").toStdString()});
    EXPECT_TRUE(main.DrawingWindows().empty());
    EXPECT_TRUE(dialogs.messages.empty());
    // Main builds the new window before its assignment destroys the old one, so the reset keeps
    // two main windows from being alive together. The reference to the old window must not be used
    // from here on.
    main_.reset();
    TMainForm& quiet = Main({"/NS"});
    EXPECT_FALSE(quiet.Splash()->isVisible());
    EXPECT_TRUE(quiet.DrawingWindows().empty());
    main_.reset();
    TMainForm& plain = Main();
    EXPECT_TRUE(plain.Splash()->isVisible()); // no arguments: the splash shows
}

// A folder on the command line is the model only when it is one ("par/model.par" in it).
TEST_F(AppTest, CommandLineFolderBecomesTheModelOnlyWhenItIsOne) {
    // Creating the file also creates the folders job and job/par, which make job a model; plain
    // stays an empty folder.
    File("job/par/model.par");
    QDir().mkpath(dir.filePath("plain"));
    for (const char* folder : {"job", "plain"}) {
        const std::string path = dir.filePath(folder).toStdString();
        // The comparison needs a std::string on one side, as two character pointers would be
        // compared by address.
        const bool model = folder == std::string("job");
        TMainForm& main = Main({path});
        EXPECT_EQ(main.ModelPath, model ? path : "") << folder;
        EXPECT_EQ(main.windowTitle().toStdString(),
                  model ? "Quarrik Drawing Viewer - " + path : "Quarrik Drawing Viewer");
        // An empty package also drops the model path and puts the plain caption back; for the
        // folder plain this must change nothing.
        main.SetPackage("");
        EXPECT_TRUE(main.ModelPath.empty());
        EXPECT_EQ(main.windowTitle(), "Quarrik Drawing Viewer");
        main_.reset();
    }
}

TEST_F(AppTest, SettingsAreReadAtFirstShowAndWrittenAtExit) {
    settings["Show Colours"] = "Yes";
    settings["Print To Fit"] = "yes"; // only "Yes" is on
    settings["Paper Colour"] = std::to_string(RGBColor(10, 20, 30));
    settings["ChildWindows"] = "2";
    // The last two numbers are the width and height. The saved 900 by 700 must win over the 1200
    // by 900 that Main sets before show, so the settings have to be applied after that resize.
    settings["MainWindow"] = "0,40,50,900,700";
    TMainForm& main = Main();
    EXPECT_TRUE(main.Options.showColours);
    EXPECT_TRUE(main.Commands().Action("OptionsShowColours")->isChecked());
    EXPECT_TRUE(main.Commands().Action("OptionsPaperColour")->isEnabled());
    EXPECT_FALSE(main.Options.printToFit);
    EXPECT_FALSE(main.Commands().Action("OptionsPrintToFit")->isChecked());
    EXPECT_EQ(main.ChildWindowState, 2);
    EXPECT_EQ(main.size(), QSize(900, 700));

    main.OpenDrawing(File("B1.kdw"));
    TChildForm* child = main.DrawingWindows().front();
    EXPECT_EQ(child->ScrollView()->Background(), QColor(10, 20, 30));
    // The saved child window state 2 opens the drawing maximized.
    EXPECT_TRUE(child->isMaximized());
    // Print Colours was not among the settings and starts switched off, so one trigger turns it on
    // and "Yes" is expected below.
    main.Commands().Action("OptionsPrintColours")->trigger();
    // The window's store points at this same map. Emptying it first proves that what is found
    // after close was written by the exit and is not left over from the start.
    settings.clear();
    main.close();
    // Indexing the map adds a missing name with an empty text, which the comparison then reports.
    // The loop at the end uses count, which adds nothing.
    EXPECT_EQ(settings["Print Colours"], "Yes");
    EXPECT_EQ(settings["Print To Fit"], "No");
    EXPECT_EQ(settings["Show Colours"], "Yes");
    EXPECT_EQ(settings["ChildWindows"], "2");
    EXPECT_EQ(settings["MainWindow"].substr(0, 2), "0,");
    for (const std::string& name : SavedSettingNames())
        EXPECT_TRUE(settings.count(name)) << name;
}

TEST_F(AppTest, MenuItemsFollowTheDrawingWindows) {
    TMainForm& main = Main();
    EXPECT_FALSE(main.Commands().Action("ViewZoomIn")->isEnabled());
    EXPECT_FALSE(main.Commands().Action("ToolPan")->isEnabled());
    EXPECT_FALSE(main.Commands().Action("FileClose")->isVisible());
    EXPECT_FALSE(main.Commands().Action("WindowCascade")->isEnabled());
    main.OpenDrawing(File("B1.kdw"));
    EXPECT_TRUE(main.Commands().Action("ViewZoomIn")->isEnabled());
    EXPECT_TRUE(main.Commands().Action("ToolPan")->isEnabled());
    EXPECT_TRUE(main.Commands().Action("FileClose")->isVisible());
    // A KDW drawing is open for mark-up (its annotations are kept beside it); DXF is not.
    EXPECT_TRUE(main.Commands().Action("ToolSelect")->isEnabled());
    // The new window becomes the active one and decides the state of the tools, although B1.kdw is
    // still open. SquareLoader draws the same two lines for both, so the difference comes from the
    // path.
    main.OpenDrawing(File("D1.dxf"));
    EXPECT_FALSE(main.Commands().Action("ToolSelect")->isEnabled());
    EXPECT_EQ(main.Commands().Action("ViewZoomIn")->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_EQ(main.Commands().Action("ToolPan")->shortcut(), QKeySequence("Ctrl+P"));
    main.CloseAllWindows();
    EXPECT_FALSE(main.Commands().Action("ViewFit")->isEnabled());
}

// Closing the last window, by its own close, by File > Close or by Close All, leaves nothing
// to act on.
TEST_F(AppTest, ClosingTheLastWindowDisablesItsCommandsAndClearsTheCount) {
    TMainForm& main = Main();
    const TCommandContainer& commands = main.Commands();
    // Each pass needs the one before it to have closed both windows; otherwise opening the same
    // files would just activate the old ones.
    for (const char* way : {"window", "FileClose", "WindowCloseAll"}) {
        main.OpenDrawing(File("B1.kdw"));
        main.OpenDrawing(File("B2.kdw"));
        // The count is that of the active drawing, so two open drawings of two objects give 2 and
        // not 4.
        ASSERT_EQ(main.StatusText(1), "2 objects");
        if (way == std::string("WindowCloseAll")) {
            commands.Action(way)->trigger();
        } else {
            // Here left is the number of windows expected after the close in this pass: 1, then 0.
            for (int left = 1; left >= 0; --left) {
                if (way == std::string("FileClose"))
                    commands.Action(way)->trigger();
                else
                    main.DrawingWindows().back()->close();
                // No events are handled between the close and this check, so the window must leave
                // the list during the close itself and not when it is deleted later.
                ASSERT_EQ(int(main.DrawingWindows().size()), left) << way;
                // With one window left, its commands stay.
                EXPECT_EQ(commands.Action("ViewZoomIn")->isEnabled(), left == 1) << way;
            }
        }
        EXPECT_TRUE(main.DrawingWindows().empty());
        EXPECT_FALSE(commands.Action("FileClose")->isVisible()) << way;
        for (const char* name :
             {"FileClose", "ViewZoomIn", "ViewZoomOut", "ViewFit", "ToolZoom", "ToolPan",
              "ToolSelect", "WindowCascade", "WindowTileHorizontal", "WindowTileVertical",
              "WindowArrangeIcons", "WindowMinimizeAll", "WindowCloseAll", "WindowFitAll"})
            EXPECT_FALSE(commands.Action(name)->isEnabled()) << name << " " << way;
        // The count panel is emptied, which differs from the "0 objects" of a window whose file
        // failed to load.
        EXPECT_EQ(main.StatusText(1), "") << way;
        EXPECT_EQ(main.ActiveDrawingWindow(), nullptr);
    }
}

// A tool chosen from the keyboard, a pop-up menu or the menu shows its hint in panel 0 at once,
// even over a hint the mouse left there, and every drawing window carries it.
TEST_F(AppTest, ChoosingAToolShowsItsHintOnEveryWindow) {
    TMainForm& main = Main();
    main.OpenDrawing(File("B1.kdw"));
    main.OpenDrawing(File("B2.kdw"));
    const QString zoomHint = "Click Left to Zoom In, Middle to Zoom Out, Drag to Zoom Window";
    const QString panHint = "Click and Drag to Pan";
    EXPECT_EQ(main.StatusText(0), zoomHint);
    // The mouse over a drawing shows the zoom tool's hint.
    QWidget* viewport = main.DrawingWindows().front()->ScrollView()->viewport();
    // No real mouse moves here, so the event that Qt sends when the pointer enters a widget with a
    // status tip is made by hand. It leaves the zoom hint in panel 0 as a hover text, which the
    // choice of a new tool must replace.
    QStatusTipEvent hover(viewport->statusTip());
    QApplication::sendEvent(viewport, &hover);
    ASSERT_EQ(main.StatusText(0), zoomHint);

    // Pan is the second item of the pop-up menu; the ASSERT on its text stops the test if the
    // order changes, before a different command is triggered.
    QAction* pan = main.DrawingWindows().front()->PopupMenu()->actions().at(1);
    ASSERT_EQ(pan->text(), "&Pan");
    pan->trigger();
    EXPECT_EQ(main.CurrentTool(), main.PanTool());
    EXPECT_EQ(main.StatusText(0), panHint);
    // The hint must change on both windows and not just on the one whose pop-up menu was used, or
    // the next hover over the other would bring back the old tool's text.
    for (TChildForm* child : main.DrawingWindows())
        EXPECT_EQ(child->ScrollView()->viewport()->statusTip(), panHint);

    main.Commands().Action("ToolZoom")->trigger(); // Ctrl+Z
    EXPECT_EQ(main.StatusText(0), zoomHint);
    for (TChildForm* child : main.DrawingWindows())
        EXPECT_EQ(child->ScrollView()->viewport()->statusTip(), zoomHint);

    main.CloseAllWindows(); // no drawing, no hint
    EXPECT_EQ(main.StatusText(0), "");
}

// The menus and the tool bar as the user sees them, each command in its place once.
TEST_F(AppTest, MenusAndToolBarHoldEachCommandOnce) {
    TMainForm& main = Main();
    QStringList seen;
    // Gives the texts of one menu with "-" for a separator, and as a side effect adds the object
    // names of its commands to seen. An action that opens a submenu is listed but not counted as a
    // command.
    auto texts = [&](const QList<QAction*>& actions) {
        QStringList items;
        for (QAction* action : actions) {
            items << (action->isSeparator() ? "-" : action->text());
            if (!action->isSeparator() && !action->menu())
                seen << action->objectName();
        }
        return items;
    };
    QStringList titles;
    std::vector<QStringList> menus;
    for (QAction* top : main.menuBar()->actions()) {
        titles << top->text();
        menus.push_back(texts(top->menu()->actions()));
    }
    EXPECT_EQ(titles,
              (QStringList{"&File", "&Edit", "&View", "&Tool", "&Options", "&Window", "&Help"}));
    // One list for each title above, in the same order. The ampersands mark the access keys and
    // are part of the comparison, so moving a key fails the test as well. With no drawing open,
    // the Window menu ends with its separator.
    const std::vector<QStringList> expected{
        {"&Open ...", "Open from &Model ...", "&Save", "&Close", "-", "Cr&eate Package ...",
         "&Add to Package ...", "E&xtract Package ...", "Save C&hanges ...", "C&lose Package", "-",
         "Send &Mail ...", "-", "&Print ...", "Print Pre&view ...", "P&rint Setup ...",
         "E&xport to Metafile", "-", "E&xit"},
        {"Cu&t", "&Copy", "&Paste", "&Select All", "Drawing S&tatus ..."},
        {"Zoom &In", "Zoom &Out", "&Fit", "&Layers ...", "&XRefs ...", "-", "&Drawing Register ...",
         "-", "&Package Properties"},
        {"&Zoom", "&Pan", "&Mark-Up", "&Select"},
        {"&Keep Register On Top", "Show &Nested Pieces", "-", "Show &Colours", "&Paper Colour ...",
         "&Font ...", "-", "Print C&olours", "Print Co&llated", "Print &Batches together",
         "Print to F&it Paper", "-", "Drawing S&tatus Codes ...", "&User Attribute ...",
         "P&ackage Options ...", "-", "&Save Settings"},
        {"&Cascade", "Tile &Horizontally", "&Tile Vertically", "&Arrange Icons", "&Minimize All",
         "C&lose All", "&Fit All", "-"},
        {"&Contents", "&Technical Support", "&About ..."}};
    EXPECT_EQ(menus, expected);
    QStringList names;
    for (const std::string& name : main.Commands().Names())
        names << QString::fromStdString(name);
    // Sorting removes the order of the menus but keeps duplicates, so a command placed in two
    // menus makes seen longer than names, and one left out makes it shorter.
    seen.sort();
    names.sort();
    EXPECT_EQ(seen, names); // every command is in one menu, and only once

    const QToolBar* bar = main.findChild<QToolBar*>("ToolBar");
    ASSERT_NE(bar, nullptr);
    QStringList buttons;
    for (QAction* action : bar->actions())
        buttons << (action->isSeparator() ? "-" : action->objectName());
    // Buttons are compared by object name and in order, separators included, because the tool bar
    // shares its commands with the menus.
    EXPECT_EQ(buttons, (QStringList{"FileOpen", "FileOpenFromModel", "FileCreatePackage",
                                    "FilePrint", "-", "ViewZoomIn", "ViewZoomOut", "ViewFit",
                                    "ViewLayers", "ViewDrawingRegister", "-", "ToolZoom", "ToolPan",
                                    "ToolMarkup", "ToolSelect", "-", "FileExit"}));
}

// The Open dialog offers every kind of file the program opens.
TEST_F(AppTest, OpenFilterOffersEveryKindTheProgramOpens) {
    for (const char* pattern : {"*.kdw", "*.flx", "*.dxf", "*.kdz"})
        EXPECT_TRUE(OpenFileFilter().contains(pattern)) << pattern;
}

TEST_F(AppTest, PopupMenuOfADrawingWindow) {
    TMainForm& main = Main();
    main.OpenDrawing(File("B1.kdw"));
    QStringList items;
    const auto actions = main.DrawingWindows().front()->PopupMenu()->actions();
    for (QAction* action : actions)
        items << action->text();
    EXPECT_EQ(items, (QStringList{"&Zoom", "&Pan", "Zoom &In", "Zoom &Out", "Zoom to &Fit"}));
    // Set before the second drawing is opened, since the mode at that moment decides what the new
    // window's menu holds: seven actions instead of the five above.
    main.ZipMode = 2; // a window made during package review has the status item
    main.OpenDrawing(File("B2.kdw"));
    EXPECT_EQ(main.ActiveDrawingWindow()->PopupMenu()->actions().size(), 7);
}

} // namespace
