// The Modrover program's frame, headless: stored views become windows, splitter panes, the
// direction drop-down, recent files, window placement, the drawings folder rules, the language
// rule, the help file and the drawing launch through a stand-in "sheetex" that records its
// arguments. Views draw through OpenGL off screen, so an X display must be present (Xvfb).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "childframe.h"
#include "kelglfittings.h"
#include "keloffscreenview.h"
#include "kelviewparams.h"
#include "mainframe.h"
#include "modeldoc.h"
#include "modroverdoc.h"
#include "modroverplaces.h"
#include "modroverview.h"
#include "samplebuild.h"

namespace {

// Writes the sample frame model (two stored views) into the folder.
QString WriteSample(const QString& folder, const std::string& drawingFolder = "kdw") {
    // An empty string reports a failed write, and the callers here pass the result on without
    // testing it. The folder name goes into the model exactly as given, so the default stays
    // relative to the model's own folder.
    KelModelDoc doc;
    BuildSampleFrame(doc);
    doc.drawingFolder = drawingFolder;
    const QString path = folder + QStringLiteral("/sample.mrv");
    if (!doc.WriteModelFile(path.toStdString()))
        return {};
    return path;
}

// subWindowList() returns the windows in creation order by default, which lets the tests match
// window i with view record i. A sub-window holding some other widget would give a null entry, and
// the callers use the entries unchecked.
QList<CChildFrame*> Frames(const CMainFrame& main) {
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* w : main.MdiArea()->subWindowList())
        frames.append(qobject_cast<CChildFrame*>(w->widget()));
    return frames;
}

} // namespace

// Each test builds its own main window, and those that need files a temporary folder too. Settings
// are the one state the tests share, and they are emptied before each test. Commands are fired by
// their numeric ids through Action(), as a menu or button would.
class FrameTest : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls this before it creates the QApplication, early enough for the surface
    // format to apply to the OpenGL contexts made later. The folder is static so that it lasts
    // until the program ends.
    static void initMain() {
        // Settings of the tests go to a folder of their own.
        static QTemporaryDir config;
        // Qt works out its settings folders once, at the first QSettings, so this must come
        // earlier. Without it, the clear() in init() would empty the real settings of whoever runs
        // the tests.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("MODROVER_MACHINE_SETTINGS", QByteArray());
        KelSetDefaultSurfaceFormat();
    }

private slots:
    // Runs before each test, so that recent files and window placement left by one test cannot
    // change the result of the next.
    void init() { QSettings(kOrganisation, kApplication).clear(); }

    // The file is read twice, by a bare document for the expected values and by the main window
    // for the result. Later steps build on the windows opened here, so their order matters.
    void storedViewsBecomeWindows() {
        QTemporaryDir dir;
        const QString path = WriteSample(dir.path());
        KelModelDoc stored;
        QVERIFY(stored.Open(path.toStdString()));
        QCOMPARE(stored.viewRecords.size(), std::size_t(2));

        CMainFrame main(QStringLiteral("Eng"));
        main.resize(1000, 800);
        main.show();
        QVERIFY(main.OpenDocumentFile(path));
        const QList<CChildFrame*> frames = Frames(main);
        QCOMPARE(frames.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const KelViewParams& r = *stored.viewRecords[std::size_t(i)];
            CModroverView* view = frames[i]->Views().front();
            // The expected eye comes from the same Restore() the program has, so this checks that
            // the window took up the record, not the arithmetic behind it.
            KelCamera restored;
            restored.Restore(r);
            QCOMPARE(view->Camera().eye, restored.eye);
            QCOMPARE(view->Camera().target, r.target);
            QCOMPARE(view->Camera().halfExtent, r.halfExtent);
            QCOMPARE(view->Settings().background, r.backgroundColour);
            QMdiSubWindow* window = qobject_cast<QMdiSubWindow*>(frames[i]->parentWidget());
            // Right and bottom are exclusive: left 10 and right 410 mean a width of 400. A record
            // without a positive width and height carries no rectangle to compare.
            if (r.left < r.right && r.top < r.bottom)
                QCOMPARE(window->geometry(),
                         QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        }
        // A view saved maximised (all four values 0) opens maximised.
        QCOMPARE(stored.viewRecords[0]->right, 0);
        {
            // The first record is tested in a model of its own, so that no second window can
            // affect its maximised state.
            KelModelDoc one;
            QVERIFY(one.Open(path.toStdString()));
            // The list holds plain pointers, so the record is deleted before resize() drops the
            // last reference to it.
            delete one.viewRecords[1];
            one.viewRecords.resize(1);
            QVERIFY(one.WriteModelFile((dir.path() + QStringLiteral("/one.mrv")).toStdString()));
            CMainFrame single(QStringLiteral("Eng"));
            single.show();
            QVERIFY(single.OpenDocumentFile(dir.path() + QStringLiteral("/one.mrv")));
            QCOMPARE(Frames(single).size(), 1);
            QVERIFY(Frames(single).front()->parentWidget()->isMaximized());
        }
        // Opening it again brings the open model forward instead of a second copy.
        QVERIFY(main.OpenDocumentFile(path));
        QCOMPARE(Frames(main).size(), 2);

        // A third window, saved: the model opens in three windows, each with its own camera.
        main.MdiArea()->setActiveSubWindow(main.MdiArea()->subWindowList().front());
        // The command opens another window on the active window's model, which is why a sub-window
        // is activated first.
        main.Action(57648)->trigger();
        QCOMPARE(Frames(main).size(), 3);
        // Only the third window gets a new direction, so its camera can be told from the others
        // after reloading.
        Frames(main)[2]->Views().front()->SetDirection(5011);
        const KelVector planEye = Frames(main)[2]->Views().front()->Camera().eye;
        QString error;
        const QString copy = dir.path() + QStringLiteral("/copy.mrv");
        // The save goes through the first window's document but must include the third window's
        // camera: the windows share one document, and saving collects the views of them all.
        QVERIFY2(Frames(main)[0]->Document()->Save(copy, error), qPrintable(error));
        CMainFrame again(QStringLiteral("Eng"));
        again.show();
        QVERIFY(again.OpenDocumentFile(copy));
        QCOMPARE(Frames(again).size(), 3);
        QCOMPARE(Frames(again)[2]->Views().front()->Camera().eye, planEye);
    }

    // Command 5420 is a toggle: the frame goes from one view to four and back to one.
    void splitterPanesHaveTheirOwnCameras() {
        QTemporaryDir dir;
        const QString path = WriteSample(dir.path());
        CMainFrame main(QStringLiteral("Eng"));
        main.show();
        QVERIFY(main.OpenDocumentFile(path));
        CChildFrame* frame = Frames(main).front();
        // Activated explicitly, since opening the model leaves more than one window and the
        // command has to reach this one.
        main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame->parentWidget()));
        main.Action(5420)->trigger();
        QCOMPARE(frame->Views().size(), 4);
        QList<CModroverView*> views = frame->Views();
        // Zooming a single pane shows the independence from both sides: its extent must differ
        // from that of pane 0, while pane 2 must still equal pane 0.
        views[1]->Camera().Zoom(-60, 600);
        QVERIFY(views[1]->Camera().halfExtent != views[0]->Camera().halfExtent);
        QCOMPARE(views[2]->Camera().halfExtent, views[0]->Camera().halfExtent);
        // Each pane draws its own frame.
        QVERIFY(!views[3]->Frame().isNull());
        main.Action(5420)->trigger();
        QCOMPARE(frame->Views().size(), 1);
    }

    void directionDropDown() {
        QTemporaryDir dir;
        const QString path = WriteSample(dir.path());
        CMainFrame main(QStringLiteral("Eng"));
        main.show();
        QVERIFY(main.OpenDocumentFile(path));
        // Looked up by object name, so renaming the button in the main window breaks this test.
        auto* button = main.findChild<QToolButton*>(QStringLiteral("directionButton"));
        QVERIFY(button != nullptr);
        QVERIFY(button->menu() != nullptr);
        QStringList names;
        // Separators have no direction, so they are skipped; what remains is compared in menu
        // order.
        for (QAction* a : button->menu()->actions())
            if (!a->isSeparator())
                names.append(a->text());
        QCOMPARE(names,
                 (QStringList{"XY", "ZY", "XZ", "iso1", "iso2", "YX", "YZ", "ZX", "iso3", "iso4"}));
        CModroverView* view = main.ActiveView();
        QVERIFY(view != nullptr);
        // Copied before the change: choosing a direction must turn the camera about the same
        // target and move only the eye.
        const KelVector target = view->Camera().target;
        // Relies on XY being the first entry, which the comparison above has just established.
        button->menu()->actions().front()->trigger(); // XY: the plan from above
        QCOMPARE(view->Camera().right, KelVector(1, 0, 0));
        QCOMPARE(view->Camera().up, KelVector(0, 1, 0));
        QCOMPARE(view->Camera().target, target);
        QVERIFY(view->Camera().eye.z > target.z);
        // During fly-through the iso1 command is disabled.
        view->ToggleFly();
        QVERIFY(!main.Action(5405)->isEnabled());
        view->ToggleFly();
        QVERIFY(main.Action(5405)->isEnabled());
        QVERIFY(view->Camera().perspective); // fly-through leaves perspective on
    }

    void viewKeysWheelAndModes() {
        QTemporaryDir dir;
        const QString path = WriteSample(dir.path());
        CMainFrame main(QStringLiteral("Eng"));
        main.resize(900, 700);
        main.show();
        QVERIFY(main.OpenDocumentFile(path));
        CModroverView* view = main.ActiveView();
        view->setFocus();
        // The expected zoom factors divide by the view's height, so wait until the layout has
        // given the view a real size.
        QTRY_VERIFY(view->height() > 200);
        const double h = view->Camera().halfExtent;
        QTest::keyClick(view, Qt::Key_PageUp);
        // At a height of 600 the factor is 1 - 30 / 600 = 0.95.
        QCOMPARE(view->Camera().halfExtent, (1.0 - 30.0 / view->height()) * h);
        // Space starts and stops the automatic rotation; Escape stops it and clears highlights.
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(view->Mode(), int(kelcmd::kAutoRotate));
        const KelVector eye = view->Camera().eye;
        // The rotation advances only while events are processed; the retrying check runs the event
        // loop until the eye has moved.
        QTRY_VERIFY(view->Camera().eye != eye);
        KelGLBody* body = view->Document()->Model().bodies.front();
        // Highlighted by hand so that Escape has something to clear.
        body->SetHighlight(true);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(view->Mode(), int(kelcmd::kRotate));
        QVERIFY(!body->GetHighlight());
        // The wheel zooms in by 20 % a notch, about the cursor.
        const double before = view->Camera().halfExtent;
        // One wheel notch is 120 units and the factor depends on the height: 1 - 120 / 600 = 0.8
        // is the 20 % at 600 pixels, while at 400 pixels a notch gives 0.7.
        const QPoint at(view->width() / 3, view->height() / 3);
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QCOMPARE(view->Camera().halfExtent, before * (1.0 - 120.0 / view->height()));
        // Window Zoom over 5 pixels or less zooms nothing but returns to the previous mode.
        view->SetMode(kelcmd::kPan);
        // Pan is set just before, so the return to the previous mode can be told from a fall back
        // to rotation.
        view->SetMode(kelcmd::kWindowZoom);
        const double h2 = view->Camera().halfExtent;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        // The band is 4 by 3 pixels, inside the limit of 5.
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(104, 103));
        QCOMPARE(view->Mode(), int(kelcmd::kPan));
        QCOMPARE(view->Camera().halfExtent, h2);
        // A larger band zooms by the larger of its two proportions.
        view->SetMode(kelcmd::kWindowZoom);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        // Built by hand so that the move carries the left button as held, which marks it as part
        // of the drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + view->width() / 4, 110),
                         view->mapToGlobal(QPointF(100 + view->width() / 4, 110)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier,
                            QPoint(100 + view->width() / 4, 110));
        QCOMPARE(view->Mode(), int(kelcmd::kPan));
        // The band covers about a quarter of the width but only 10 pixels of a height above 200,
        // under 5 %, so the width decides. The integer width / 4 is repeated here because it is
        // rounded down: 830 / 4 is 207, not 207.5.
        QVERIFY(std::abs(view->Camera().halfExtent - h2 * (view->width() / 4) / view->width()) <
                1e-6 * h2);
    }

    void printImageSizeAndPlacement() {
        // Printing renders at the page's resolution in the window's proportions; a preview at
        // the window's size; either is stretched into the area keeping its proportions, centred
        // and 100 pixels in from the page's corner.
        struct Case {
            // The area is the page without its margins, the client is the window's size, and the
            // last two fields are the expected results.
            QSize area, client;
            bool preview;
            QSize image;
            QRect target;
        };
        // In the first case 4000 / 800 = 5 is less than 6000 / 600 = 10, so the image is 4000 by
        // 3000 and its top is 100 + (6000 - 3000) / 2 = 1600. In the last, 8192 by 4096 is halved
        // for rendering, yet the target keeps the full size.
        const Case cases[] = {
            {{4000, 6000}, {800, 600}, false, {4000, 3000}, {100, 1600, 4000, 3000}},
            {{6000, 2000}, {800, 400}, false, {4000, 2000}, {1100, 100, 4000, 2000}},
            {{4000, 6000}, {800, 600}, true, {800, 600}, {100, 1600, 4000, 3000}},
            // Larger than the renderer makes: halved.
            {{8192, 8192}, {1000, 500}, false, {4096, 2048}, {100, 2148, 8192, 4096}},
        };
        for (const Case& c : cases) {
            const QSize image = CMainFrame::PrintImageSize(c.area, c.client, c.preview);
            QCOMPARE(image, c.image);
            // The target is worked out from the image, not the window; only the proportions count,
            // so a halved or preview-sized image lands in the same place.
            QCOMPARE(CMainFrame::PrintTarget(c.area, image), c.target);
        }
    }

    void printsThroughAnOffScreenFrame() {
        QTemporaryDir dir;
        const QString path = WriteSample(dir.path());
        CMainFrame main(QStringLiteral("Eng"));
        main.resize(900, 700);
        main.show();
        QVERIFY(main.OpenDocumentFile(path));
        CModroverView* view = main.ActiveView();
        QTRY_VERIFY(view->height() > 200);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.path() + QStringLiteral("/view.pdf");
        printer.setOutputFileName(pdf);
        QVERIFY(CMainFrame::PrintView(view, &printer, false));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The printer object still exists at this point, so PrintView must have finished the job
        // for the file to be complete.
        const QByteArray bytes = file.readAll();
        // One page holding one image, of the size the page area and the window give.
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        // The 200 pixels are the margin of 100 on both sides.
        const QSize image = CMainFrame::PrintImageSize(
            QSize(page.width() - 200, page.height() - 200), view->size(), false);
        // Object dictionaries in a PDF are plain text even where the data is compressed, so they
        // can be searched. A transparency mask is stored as a further image object and would be
        // counted too.
        QCOMPARE(bytes.count("/Subtype /Image"), 1);
        QVERIFY(bytes.contains("/Width " + QByteArray::number(image.width())));
        QVERIFY(bytes.contains("/Height " + QByteArray::number(image.height())));
    }

    void printPreviewPaintsTheFrame() {
        QTemporaryDir dir;
        const QString path = WriteSample(dir.path());
        CMainFrame main(QStringLiteral("Eng"));
        main.resize(900, 700);
        main.show();
        QVERIFY(main.OpenDocumentFile(path));
        QTRY_VERIFY(main.ActiveView()->height() > 200);
        // Static because the message handler is a plain function pointer: its lambda cannot
        // capture a local list.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
                // Only OpenGL's complaints count (the off-screen platform has its own).
                if (type != QtDebugMsg &&
                    (m.contains(QLatin1String("GL")) ||
                     m.contains(QLatin1String("context"), Qt::CaseInsensitive)))
                    warnings.append(m);
            });
        // Stays -1 if the callback is never called or finds no preview widget, so the page check
        // below fails in both cases.
        int pages = -1;
        QImage shown;
        // The callback fills local variables by reference, so it has to run before PrintPreview
        // returns. Rejecting the dialog at its end lets the preview close without a user.
        main.PrintPreview([&](QDialog& dialog) {
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            if (preview != nullptr) {
                pages = preview->pageCount();
                shown = preview->grab().toImage();
            }
            dialog.reject();
        });
        // The old handler goes back before the first check, because a failing check leaves the
        // function at once and the local handler would stay installed.
        qInstallMessageHandler(previous);
        QCOMPARE(pages, 1);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        // The page shows the frame: the stored view's background colour, RGB(20, 30, 180).
        int background = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // Each channel may be up to 7 off, which allows for scaling of the page. More than
                // 1000 such pixels, about a 32 by 32 patch, are required, and an empty grab has
                // none.
                const QRgb c = shown.pixel(x, y);
                if (std::abs(qRed(c) - 20) < 8 && std::abs(qGreen(c) - 30) < 8 &&
                    std::abs(qBlue(c) - 180) < 8)
                    ++background;
            }
        QVERIFY2(background > 1000, qPrintable(QString::number(background)));
    }

    void arrangeIconsLinesUpMinimisedWindows() {
        QTemporaryDir dir;
        const QString path = WriteSample(dir.path());
        CMainFrame main(QStringLiteral("Eng"));
        main.resize(1000, 800);
        main.show();
        QVERIFY(main.OpenDocumentFile(path));
        main.Action(57648)->trigger(); // a third window
        // Creation order is requested explicitly, so that the indices do not shift when windows
        // are activated.
        QList<QMdiSubWindow*> windows = main.MdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(windows.size(), 3);
        windows[0]->showMinimized();
        windows[2]->showMinimized();
        // Put out of line on purpose, so that the later positions can only come from the arrange
        // command; the check that follows confirms the move took effect.
        windows[0]->move(300, 40);
        windows[2]->move(20, 200);
        QCOMPARE(windows[0]->pos(), QPoint(300, 40));
        const QRect normal = windows[1]->geometry();
        main.Action(57649)->trigger();
        // Both bottoms are the last pixel row inside their rectangle, so they compare directly
        // without an offset.
        const int bottom = main.MdiArea()->viewport()->rect().bottom();
        QCOMPARE(windows[0]->geometry().bottom(), bottom);
        QCOMPARE(windows[2]->geometry().bottom(), bottom);
        QCOMPARE(windows[0]->x(), 0);
        // right() is the last column inside the window: a window 160 wide at x 0 ends at 159, and
        // its neighbour starts at 160.
        QCOMPARE(windows[2]->x(), windows[0]->geometry().right() + 1);
        QCOMPARE(windows[1]->geometry(), normal);
        QVERIFY(windows[0]->isMinimized() && windows[2]->isMinimized());
    }

    void recentFilesKeepFour() {
        QTemporaryDir dir;
        CMainFrame main(QStringLiteral("Eng"));
        main.show();
        QStringList paths;
        for (int i = 0; i < 5; ++i) {
            // WriteSample uses one fixed file name, so every copy needs a folder of its own to
            // count as a different file.
            QDir(dir.path()).mkdir(QString::number(i));
            paths.append(WriteSample(dir.path() + '/' + QString::number(i)));
            QVERIFY(main.OpenDocumentFile(paths.back()));
        }
        // Newest first; with five files opened, the oldest, paths[0], has dropped out.
        QCOMPARE(main.RecentFiles(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
        // The first window is still open, so the list must have been saved as files were opened,
        // not at exit. Reopening paths[2] moves it to the front instead of listing it twice.
        CMainFrame next(QStringLiteral("Eng"));
        next.show();
        QVERIFY(next.OpenDocumentFile(paths[2]));
        QCOMPARE(next.RecentFiles(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));
        QVERIFY(!main.OpenDocumentFile(dir.path() + QStringLiteral("/missing.mrv"), true));
    }

    void windowPlacementIsWrittenAtExit() {
        {
            CMainFrame main(QStringLiteral("Eng"));
            main.PlaceFromSettings();
            // With the settings just cleared there is no stored placement, and the default size
            // applies.
            QCOMPARE(main.geometry().size(), QSize(500, 500));
            main.setGeometry(40, 50, 700, 600);
            main.show();
            // Closing is what writes the placement; the block then ends the window before the
            // settings are read.
            main.close();
        }
        QSettings user(kOrganisation, kApplication);
        // The stored size may be larger than the one set, so these are lower bounds, and the next
        // window is compared with the stored width instead of 700.
        QVERIFY(user.value("Window/XDim").toInt() >= 700);
        QVERIFY(user.value("Window/YDim").toInt() >= 600);
        CMainFrame next(QStringLiteral("Eng"));
        next.PlaceFromSettings();
        QCOMPARE(next.geometry().width(), user.value("Window/XDim").toInt());
    }

    void drawingLaunchPassesThePathAsOneArgument() {
        QTemporaryDir dir;
        // A stand-in sheetex on the PATH records its arguments, one a line.
        const QString bin = dir.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        const QString record = dir.path() + QStringLiteral("/args.txt");
        QFile script(bin + QStringLiteral("/sheetex"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The quoted "$@" keeps each argument whole and writes it on its own line, so a path split
        // at its blank would appear as two lines. Lines are appended, so an additional launch
        // would show up too.
        script.write(
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n")
                .arg(record)
                .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + oldPath);

        // A drawings folder with a blank and a shell character in its name.
        const QString model = WriteSample(dir.path(), "my drawings;x");
        CMainFrame main(QStringLiteral("Eng"));
        main.show();
        QVERIFY(main.OpenDocumentFile(model));
        CModroverView* view = main.ActiveView();
        KelGLBody* plate = nullptr;
        // Takes the first plate that has a mark; plates with an empty mark are passed over.
        for (KelGLBody* b : view->Document()->Model().bodies)
            if (b->IsPlate() && !KelMarkText(*b).empty()) {
                plate = b;
                break;
            }
        QVERIFY(plate != nullptr);
        QString path;
        // The drawing does not exist, so the result is false, but the path is filled in all the
        // same and serves as the expected argument.
        QVERIFY(!view->DrawingOf(plate, QStringLiteral("fit"), path));
        // The fitting drawing is shown whether it exists or not.
        view->ShowDrawing(plate, QStringLiteral("fit"));
        // The launched program runs on its own, so the record is polled; a file that does not
        // exist yet has size 0.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 5000);
        // Gives the script time to write any further lines; otherwise a split path could pass on
        // its first part.
        QTest::qWait(200);
        QFile args(record);
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, QStringList{path});
        QVERIFY(path.contains(QStringLiteral("my drawings;x")));
        qputenv("PATH", oldPath);
    }

    void drawingsFolderRules() {
        struct Case {
            const char* modelFolder;
            const char* stored;
            const char* absolute;
        };
        // The result follows the model folder's separators, while the stored folder may use either
        // kind: "..\..\dwg" climbs two levels from /jobs/a/model to /jobs/dwg. A stored folder
        // with a root or drive of its own replaces the model folder.
        const Case absolute[] = {
            {"/jobs/a/model", "../dwg", "/jobs/a/dwg"},
            {"/jobs/a/model", "..\\..\\dwg", "/jobs/dwg"},
            {"/jobs/a/model", "kdw", "/jobs/a/model/kdw"},
            {"/jobs/a/model", "/other/dwg", "/other/dwg"},
            {"c:\\jobs\\a\\model", "..\\dwg", "c:\\jobs\\a\\dwg"},
            {"c:\\jobs\\a\\model", "d:\\other", "d:\\other"},
        };
        for (const Case& k : absolute)
            QCOMPARE(KelAbsoluteFolder(k.modelFolder, k.stored), QString(k.absolute));
        struct Choice {
            const char* modelFolder;
            const char* chosen;
            const char* stored;
        };
        // The reverse direction: a folder beside the model's is stored with a backslash, the model
        // folder itself as an empty string, and letter case is ignored in matching. Folders on
        // different drives have no relative form and stay absolute.
        const Choice relative[] = {
            {"/jobs/a/model", "/jobs/a/dwg", "..\\dwg"},
            {"/jobs/a/model", "/jobs/a/model/kdw", "kdw"},
            {"/jobs/a/model", "/jobs/a/model", ""},
            {"/jobs/a/model", "/Jobs/A/Model/kdw", "kdw"},
            {"c:\\jobs\\a\\model", "d:\\other\\dwg", "d:\\other\\dwg"},
            {"c:\\jobs\\a\\model", "c:\\jobs\\a\\dwg", "..\\dwg"},
        };
        for (const Choice& k : relative)
            QCOMPARE(KelRelativeFolder(k.modelFolder, k.chosen), QString(k.stored));
    }

    void languageAndHelp() {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/machine.conf");
        struct Case {
            const char* line;
            const char* code;
        };
        // Nine characters and the closing zero make exactly 10 bytes and are accepted; ten
        // characters need 11, so the default Eng is returned. An empty value also gives Eng.
        const Case cases[] = {
            {"", "Eng"},
            {"LANGUAGE_DLL=Fra", "Fra"},
            {"LANGUAGE_DLL=", "Eng"},
            {"LANGUAGE_DLL=123456789", "123456789"},
            {"LANGUAGE_DLL=1234567890", "Eng"}, // does not fit 10 bytes with its zero
        };
        for (const Case& k : cases) {
            // Rewritten on each pass, so that only the line under test is in the file, and closed
            // before QSettings reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("[Language]\n") + k.line + "\n");
            f.close();
            QSettings machine(file, QSettings::IniFormat);
            QCOMPARE(KelLanguageCode(&machine), QString(k.code));
        }
        QCOMPARE(KelLanguageCode(nullptr), QStringLiteral("Eng"));
        // Fra is accepted as a language code, yet its resources come from Eng.
        QCOMPARE(KelResourceLanguage(QStringLiteral("Fra")), QStringLiteral("Eng"));

        // These stand in for the test whether a file exists, so no help files are needed on disk.
        auto none = [](const QString&) { return false; };
        auto all = [](const QString&) { return true; };
        // A given help folder is used even though the existence test says no. Without one, the
        // language's own file is chosen only if it exists, otherwise the plain name.
        QCOMPARE(KelHelpPath("/doc", "/opt/m", "", none), QStringLiteral("/doc/Modrover.chm"));
        QCOMPARE(KelHelpPath("", "/opt/m", "", none), QStringLiteral("/opt/m/modrover.chm"));
        QCOMPARE(KelHelpPath("", "/opt/m", "Fra", none), QStringLiteral("/opt/m/modrover.chm"));
        QCOMPARE(KelHelpPath("", "/opt/m", "Fra", all), QStringLiteral("/opt/m/Fra_modrover.chm"));
    }

    void machineSettingsComeBeforeTheProfile() {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/machine.conf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // QSettings writes a blank in a group name as %20, so this is the group "3D Environment".
        // The number 16711680 is 0xFF0000.
        f.write("[3D%20Environment]\nSolidBackgroundColor=16711680\nGradientFillEnabled=2\n"
                "GradTopBackgroundColor=text\n");
        f.close();
        QSettings machine(file, QSettings::IniFormat);
        KelViewSettings s;
        s.Load(&machine, nullptr);
        QCOMPARE(s.background, KelRgb(255, 0, 0));  // 0x00RRGGBB there
        QVERIFY(!s.graded);                         // only 1 switches it on
        QCOMPARE(s.gradedTop, KelRgb(20, 30, 180)); // not a number: ignored
        QSettings user(kOrganisation, kApplication);
        // The same number means another colour here: COLORREF keeps red in the lowest byte, so
        // 0xFF0000 is pure blue. The differing results also show that the user's value replaced
        // the machine's.
        user.setValue("Settings/SolidBackgroundColor", 16711680); // COLORREF here: blue
        user.setValue("Settings/GroundPlane", 1);
        s.Load(&machine, &user);
        QCOMPARE(s.background, KelRgb(0, 0, 255));
        QVERIFY(s.ground);
    }
};

// The generated moc code has to be included after the class, because the class is declared in this
// source file and not in a header.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
