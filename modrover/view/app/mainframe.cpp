/*
 * Runs the main window: it turns menu, toolbar and drop input into calls on the active view, its
 * child frame or its document. Commands are kept in a table by number, made once and then shared
 * by menus and toolbar. After a command or a window change, UpdateActions reads the active view
 * and sets the check marks, the enabled states and the browser's document from it. Documents are
 * opened once, may have several windows and are deleted after their last one closes. Printing
 * renders the view off screen and scales the image onto the page. Recent files and the window's
 * place are kept in the user's settings.
 */
#include "mainframe.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <memory>

#include "childframe.h"
#include "keloffscreenview.h"
#include "kelviewparams.h"
#include "modelbrowser.h"
#include "modroverdoc.h"
#include "modroverplaces.h"
#include "modroverview.h"

namespace {
// Used for the settings keys, File1 to File4, as well as for the menu entries, so both stay in
// step.
constexpr int kRecentCount = 4;
const char* const kRecentSection = "Recent File List";

// One printer for page setup, preview and printing, so that what is chosen in one holds for the
// others until the program ends. It is made at first use, when the application object already
// exists.
QPrinter& SharedPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}
} // namespace

CMainFrame::CMainFrame(const QString& language, QWidget* parent)
    : QMainWindow(parent), language_(language) {
    setWindowTitle(QStringLiteral("Modrover"));
    mdi_ = new QMdiArea(this);
    browser_ = new CModelBrowser(this);
    mdi_->setViewMode(QMdiArea::SubWindowView);
    // Each window keeps the state its stored view gives it.
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(mdi_);
    setAcceptDrops(true);
    // The order matters: the actions need the browser dock, the menus need the actions, and the
    // toolbar uses both the actions and the direction menu that MakeMenus builds.
    MakeActions();
    MakeMenus();
    MakeToolBar();
    statusBar()->showMessage(QStringLiteral("Ready"));
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { UpdateActions(); });
    addDockWidget(Qt::LeftDockWidgetArea, browser_);
    browser_->hide();
    UpdateRecentMenu();
    UpdateActions();
}

CMainFrame::~CMainFrame() {
    // The windows go with the MDI area; this frame no longer follows them.
    mdi_->disconnect(this);
    // The child windows are destroyed by the QWidget base, after this class's own members are
    // gone. If the frames were still connected, their destroyed signal would run the handler from
    // NewFrame on those dead members.
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->widget() != nullptr)
            w->widget()->disconnect(this);
}

// Enters the action under its number, which is how the rest of the class finds it. The frame owns
// it. Using a number twice would leave the table with the later action.
QAction* CMainFrame::AddCommand(int id, const QString& text, const QString& tip) {
    auto* a = new QAction(text, this);
    if (!tip.isEmpty())
        a->setStatusTip(tip);
    actions_[id] = a;
    return a;
}

// Gives null for a number that has not been added. The callers here use the result directly, so an
// action must be added before a menu, the toolbar or UpdateActions asks for it.
QAction* CMainFrame::Action(int id) const {
    return actions_.value(id, nullptr);
}

void CMainFrame::MakeActions() {
    using namespace kelcmd;
    AddCommand(57601, QStringLiteral("&Open..."))->setShortcut(QKeySequence::Open);
    connect(Action(57601), &QAction::triggered, this, &CMainFrame::Open);
    // Closing the window deletes it, and the handler set in NewFrame then tidies up the document.
    connect(AddCommand(57602, QStringLiteral("&Close")), &QAction::triggered, this, [this] {
        if (QMdiSubWindow* w = mdi_->activeSubWindow())
            w->close();
    });
    AddCommand(57603, QStringLiteral("&Save"))->setShortcut(QKeySequence::Save);
    connect(Action(57603), &QAction::triggered, this, [this] { Save(false); });
    connect(AddCommand(57604, QStringLiteral("Save &As...")), &QAction::triggered, this,
            [this] { Save(true); });
    AddCommand(57607, QStringLiteral("&Print..."))->setShortcut(QKeySequence::Print);
    connect(Action(57607), &QAction::triggered, this, [this] { Print(false); });
    connect(AddCommand(57609, QStringLiteral("Print Pre&view")), &QAction::triggered, this,
            [this] { Print(true); });
    connect(AddCommand(57606, QStringLiteral("P&rint Setup...")), &QAction::triggered, this,
            [this] {
                QPageSetupDialog dialog(&SharedPrinter(), this);
                dialog.exec();
            });
    AddCommand(57665, QStringLiteral("E&xit"))->setShortcut(QKeySequence::Quit);
    connect(Action(57665), &QAction::triggered, this, &QWidget::close);
    connect(AddCommand(5409, QStringLiteral("Help...")), &QAction::triggered, this,
            &CMainFrame::Help);
    connect(AddCommand(57664, QStringLiteral("&About Modrover...")), &QAction::triggered, this,
            &CMainFrame::About);
    // The lambda drops the signal's bool; ChooseDrawingsFolder takes an optional folder instead,
    // and without one it asks the user.
    connect(AddCommand(5116, QStringLiteral("Drawings...")), &QAction::triggered, this,
            [this] { ChooseDrawingsFolder(); });

    // Makes a command that acts on the active view and needs an open document. A checkable action
    // flips its own mark when clicked, so UpdateActions follows each call to set the mark to the
    // view's real state, for example when the mode already on is chosen again.
    auto viewCommand = [this](int id, const QString& text, auto fn, bool checkable = false) {
        QAction* a = AddCommand(id, text);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, fn] {
            if (CModroverView* v = ActiveView())
                fn(v);
            UpdateActions();
        });
        documentActions_.append(a);
        return a;
    };
    viewCommand(kFit, QStringLiteral("Fit"), [](CModroverView* v) { v->FitToModel(); });
    for (const auto& [id, text] : {std::pair{kZoom, "Zoom"}, std::pair{kRotate, "Rotate"},
                                   std::pair{kPan, "Pan"}, std::pair{kWindowZoom, "Window Zoom"},
                                   std::pair{kCentreView, "Centre View"}, std::pair{kClip, "Clip"}})
        viewCommand(
            id, QString::fromLatin1(text), [id](CModroverView* v) { v->SetMode(id); }, true);
    viewCommand(
        kEnquire, QStringLiteral("Enquire..."), [](CModroverView* v) { v->SetMode(kEnquire); },
        true);
    // Measuring is switched on and off by itself, not through SetMode, so its mark is worked out
    // separately in UpdateActions.
    viewCommand(
        kMeasure, QStringLiteral("Measure"), [](CModroverView* v) { v->ToggleMeasure(); }, true);
    QAction* browser = AddCommand(kBrowser, QStringLiteral("Model Browser"));
    browser->setCheckable(true);
    // The dock hides while the frame is destroyed: these take the dock itself, not the frame.
    QDockWidget* dock = browser_;
    connect(browser, &QAction::toggled, dock, [dock](bool on) { dock->setVisible(on); });
    // Keeps the mark right when the dock is closed by its own button. The two connections do not
    // chase each other, because setChecked with an unchanged value emits nothing.
    connect(dock, &QDockWidget::visibilityChanged, browser,
            [dock, browser] { browser->setChecked(dock->isVisible()); });
    viewCommand(
        kXray, QStringLiteral("X-Ray"), [](CModroverView* v) { v->ToggleXray(); }, true)
        ->setStatusTip(QStringLiteral("Draw everything but the highlighted items faint"));
    viewCommand(
        kPerspective, QStringLiteral("Perspective"),
        [](CModroverView* v) { v->TogglePerspective(); }, true)
        ->setStatusTip(QStringLiteral("Toggle perspective / orthographic view"));
    viewCommand(
        kFly, QStringLiteral("Fly"), [](CModroverView* v) { v->ToggleFly(); }, true);
    // The drop-down's order: XY, ZY, XZ, iso1, iso2, then YX, YZ, ZX, iso3, iso4.
    for (int id : {5011, 5016, 5012, 5405, 5406, 5013, 5014, 5015, 5407, 5408}) {
        // The name is read without a test, so each number in the list must be known to
        // KelFindViewDirection.
        const KelViewDirection* d = KelFindViewDirection(id);
        directionActions_.append(viewCommand(id, QString::fromLatin1(d->name),
                                             [id](CModroverView* v) { v->SetDirection(id); }));
    }
    // Split and New Window go through viewCommand to be enabled and disabled with the document.
    // Their empty handler is then disconnected and replaced: Split needs the checked state and
    // works on the child frame, and New Window needs this frame.
    QAction* split = viewCommand(
        5420, QStringLiteral("Split"), [](CModroverView*) {}, true);
    disconnect(split, &QAction::triggered, nullptr, nullptr);
    connect(split, &QAction::triggered, this, [this](bool on) {
        if (CChildFrame* f = ActiveFrame())
            f->Split(on);
        UpdateActions();
    });
    QAction* newWindow = viewCommand(57648, QStringLiteral("&New Window"), [](CModroverView*) {});
    disconnect(newWindow, &QAction::triggered, nullptr, nullptr);
    connect(newWindow, &QAction::triggered, this, [this] {
        if (CModroverView* v = ActiveView()) {
            KelViewParams record;
            v->StoreRecord(record);
            // An empty rectangle makes NewFrame maximize the new window instead of laying it
            // exactly over the old one; the rest of the stored view is passed on.
            record.left = record.top = record.right = record.bottom = 0;
            NewFrame(v->Document(), &record);
        }
    });
    // These were made with AddCommand but also need a document, so they join the list that
    // UpdateActions switches.
    documentActions_.append(
        {Action(57602), Action(57603), Action(57604), Action(57607), Action(57609), Action(5116)});
}

void CMainFrame::MakeMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(Action(57601));
    file->addAction(Action(57602));
    file->addAction(Action(57603));
    file->addAction(Action(57604));
    file->addSeparator();
    file->addAction(Action(57607));
    file->addAction(Action(57609));
    file->addAction(Action(57606));
    file->addSeparator();
    recentMenu_ = file->addMenu(QStringLiteral("Recent File"));
    // The entries are made once, without text; UpdateRecentMenu fills or hides them. The path is
    // read from the action's data at the click, so a later change of the list needs no new
    // connection.
    for (int i = 0; i < kRecentCount; ++i) {
        auto* a = new QAction(this);
        connect(a, &QAction::triggered, this,
                [this, a] { OpenDocumentFile(a->data().toString()); });
        recentActions_.append(a);
        recentMenu_->addAction(a);
    }
    file->addSeparator();
    file->addAction(Action(57665));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* toolbar = view->addAction(QStringLiteral("&Toolbar"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    // MakeToolBar finds the action by this name, since the toolbar does not exist yet.
    toolbar->setObjectName(QStringLiteral("toggleToolbar"));
    QAction* status = view->addAction(QStringLiteral("&Status Bar"));
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, statusBar(), &QWidget::setVisible);
    view->addSeparator();
    view->addAction(Action(5116));
    view->addAction(Action(kelcmd::kFit));
    view->addAction(Action(kelcmd::kEnquire));
    for (int id : {kelcmd::kZoom, kelcmd::kRotate, kelcmd::kPan, kelcmd::kWindowZoom,
                   kelcmd::kCentreView, kelcmd::kClip, kelcmd::kMeasure, kelcmd::kXray})
        view->addAction(Action(id));
    view->addAction(Action(kelcmd::kBrowser));
    // Not part of the View menu: it is kept for the toolbar's direction button. The split at 5
    // follows the order in which MakeActions appended the directions, so a change to that list
    // must be matched here.
    viewsMenu_ = new QMenu(QStringLiteral("Views"), this);
    viewsMenu_->addActions(directionActions_.mid(0, 5));
    viewsMenu_->addSeparator();
    viewsMenu_->addActions(directionActions_.mid(5));

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->addAction(Action(57648));
    window->addAction(QStringLiteral("&Cascade"), mdi_, &QMdiArea::cascadeSubWindows);
    window->addAction(QStringLiteral("&Tile"), mdi_, &QMdiArea::tileSubWindows);
    // Added here and not through viewCommand, so it stays enabled when no document is open.
    window->addAction(AddCommand(57649, QStringLiteral("&Arrange Icons")));
    connect(Action(57649), &QAction::triggered, this, &CMainFrame::ArrangeIcons);
    window->addAction(Action(5420));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(Action(5409));
    help->addAction(Action(57664));
}

void CMainFrame::MakeToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(Action(57601));
    bar->addAction(Action(57607));
    bar->addAction(Action(57664));
    bar->addSeparator();
    for (int id : {kelcmd::kFit, kelcmd::kZoom, kelcmd::kRotate, kelcmd::kPan, kelcmd::kWindowZoom,
                   kelcmd::kCentreView, kelcmd::kClip, kelcmd::kEnquire, kelcmd::kMeasure})
        bar->addAction(Action(id));
    auto* iso = new QToolButton(bar);
    iso->setObjectName(QStringLiteral("directionButton"));
    // A click on the button runs direction 5405, while its arrow opens the menu with all ten.
    iso->setDefaultAction(Action(5405));
    iso->setMenu(viewsMenu_);
    iso->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addWidget(iso);
    bar->addAction(Action(kelcmd::kPerspective));
    bar->addAction(Action(kelcmd::kFly));
    if (QAction* t = findChild<QAction*>(QStringLiteral("toggleToolbar")))
        connect(t, &QAction::toggled, bar, &QWidget::setVisible);
}

// The MDI area may report no active window although some are open, for instance when the focus is
// outside it. The last window of the list then stands in, so commands still have a target; null
// means that there is no window at all or that it holds no child frame.
CChildFrame* CMainFrame::ActiveFrame() const {
    QMdiSubWindow* w = mdi_->activeSubWindow();
    if (w == nullptr && !mdi_->subWindowList().isEmpty())
        w = mdi_->subWindowList().back();
    return w ? qobject_cast<CChildFrame*>(w->widget()) : nullptr;
}

CModroverView* CMainFrame::ActiveView() const {
    CChildFrame* f = ActiveFrame();
    return f ? f->ActiveView() : nullptr;
}

// Brings the browser, the actions and the status bar in line with the active view. It may be
// called at any time and as often as wanted. Without a view it disables the document commands and
// stops there, leaving check marks and status text as they were.
void CMainFrame::UpdateActions() {
    CModroverView* v = ActiveView();
    browser_->SetDocument(v != nullptr ? v->Document() : nullptr);
    for (QAction* a : documentActions_)
        a->setEnabled(v != nullptr);
    if (v == nullptr)
        return;
    const bool fly = v->FlyThrough();
    for (int id : {kelcmd::kZoom, kelcmd::kRotate, kelcmd::kPan, kelcmd::kWindowZoom,
                   kelcmd::kCentreView, kelcmd::kClip, kelcmd::kEnquire}) {
        // setChecked emits toggled but not triggered, and these commands listen to triggered, so
        // setting a mark does not run the command or come back here.
        Action(id)->setChecked(v->Mode() == id);
        // Flying takes these commands away until it is switched off; the Fly action itself stays
        // enabled so that it can be.
        Action(id)->setEnabled(!fly);
    }
    // While measuring, the status bar shows the snap mode's prompt.
    const bool measuring = v->Measure().Active();
    Action(kelcmd::kMeasure)->setChecked(measuring);
    Action(kelcmd::kMeasure)->setEnabled(!fly);
    Action(kelcmd::kXray)->setChecked(v->Settings().xray);
    statusBar()->showMessage(measuring ? QString::fromLatin1(v->Measure().Prompt())
                                       : QStringLiteral("Ready"));
    Action(kelcmd::kFit)->setEnabled(!fly);
    Action(5405)->setEnabled(!fly);
    Action(kelcmd::kPerspective)->setChecked(v->Camera().perspective);
    Action(kelcmd::kPerspective)->setEnabled(!fly);
    Action(kelcmd::kFly)->setChecked(fly);
    // The frame cannot be null here, because the view was found through it.
    Action(5420)->setChecked(ActiveFrame()->IsSplit());
}

// Reads the keys in order, newest first, and skips empty ones, so a gap closes up: with only File1
// and File3 set, the list has two entries.
QStringList CMainFrame::RecentFiles() const {
    QSettings user(kOrganisation, kApplication);
    QStringList files;
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString f =
            user.value(QStringLiteral("%1/File%2").arg(kRecentSection).arg(i)).toString();
        if (!f.isEmpty())
            files.append(f);
    }
    return files;
}

// Moves the path to the front and stores the first four. With A, B, C, D stored, opening C gives
// C, A, B, D, and opening E gives E, A, B, C. The path is made absolute first, so that the same
// file given as a relative path is not listed twice.
void CMainFrame::AddRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files.removeAll(absolute);
    files.prepend(absolute);
    QSettings user(kOrganisation, kApplication);
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString key = QStringLiteral("%1/File%2").arg(kRecentSection).arg(i);
        // Keys beyond a short list are removed, so that no old entry comes back on the next
        // reading.
        if (i <= files.size())
            user.setValue(key, files[i - 1]);
        else
            user.remove(key);
    }
    UpdateRecentMenu();
}

void CMainFrame::UpdateRecentMenu() {
    const QStringList files = RecentFiles();
    for (int i = 0; i < kRecentCount; ++i) {
        QAction* a = recentActions_[i];
        a->setVisible(i < files.size());
        if (i < files.size()) {
            // The number doubles as the keyboard mnemonic: the first entry for plan.mrv reads "&1
            // plan.mrv". Only the file name is shown, and the full path goes into the data.
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
            a->setData(files[i]);
        }
    }
    recentMenu_->setEnabled(!files.isEmpty());
}

// Opens one more window on a document, placed and set up from the record if there is one. The
// document must already be in docs_, since the handler below takes it out again when its last
// window goes.
CChildFrame* CMainFrame::NewFrame(CModroverDoc* doc, const KelViewParams* record) {
    auto* frame = new CChildFrame(doc);
    QMdiSubWindow* sub = mdi_->addSubWindow(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(doc->Title());
    doc->frames.append(frame);
    connect(frame, &CChildFrame::ViewStateChanged, this, &CMainFrame::UpdateActions);
    // Qt clears the guarded pointers to an object before it emits destroyed, so the closed frame
    // is the null entry in the list. Once no frame is left, the document leaves docs_ at once, but
    // its deletion waits for the event loop, after the frame's own destruction has finished.
    connect(frame, &QObject::destroyed, this, [this, doc] {
        for (auto it = doc->frames.begin(); it != doc->frames.end();) {
            if (it->isNull())
                it = doc->frames.erase(it);
            else
                ++it;
        }
        if (doc->frames.isEmpty()) {
            docs_.removeAll(doc);
            doc->deleteLater();
        }
        UpdateActions();
    });
    // Only a rectangle with a positive width and height is used. A record with left 10, right 10
    // fails the test and the window is maximized, as it is without a record.
    if (record != nullptr && record->left < record->right && record->top < record->bottom) {
        sub->setGeometry(record->left, record->top, record->right - record->left,
                         record->bottom - record->top);
        sub->show();
    } else {
        sub->showMaximized();
    }
    // Called after the window is shown, so the window's geometry has been set before the view
    // takes its state from the record.
    frame->InitialUpdate(record);
    UpdateActions();
    return frame;
}

// Returns true if the document is open at the end, whether newly read or already there. With quiet
// set, a failure is told by the result alone, without a message box.
bool CMainFrame::OpenDocumentFile(const QString& path, bool quiet) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (CModroverDoc* doc : docs_) {
        if (QFileInfo(doc->Path()).absoluteFilePath() == absolute && !doc->frames.isEmpty()) {
            // A file that is already open is not read again; the window of its first frame comes
            // to the front. The frame's parent is the MDI window that addSubWindow put around it.
            if (QWidget* w = doc->frames.front()->parentWidget())
                mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w));
            return true;
        }
    }
    auto* doc = new CModroverDoc;
    QString error;
    if (!doc->Open(absolute, error)) {
        // Until opening succeeds the document has no parent, so it must be deleted by hand here.
        // Afterwards this frame owns it.
        delete doc;
        if (!quiet)
            QMessageBox::warning(this, QStringLiteral("Modrover"), error);
        return false;
    }
    doc->setParent(this);
    docs_.append(doc);
    const auto& records = doc->Model().viewRecords;
    if (records.empty()) {
        NewFrame(doc, nullptr);
    } else {
        // Each stored view gets its own window, so a model saved with three views opens three.
        for (const KelViewParams* record : records)
            NewFrame(doc, record);
    }
    AddRecentFile(absolute);
    return true;
}

void CMainFrame::Open() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                      QStringLiteral("Modrover Files (*.mrv)"));
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

// Works on the document of the active frame. The file enters the recent list only after it was
// written; a cancelled dialog changes nothing.
void CMainFrame::Save(bool as) {
    CChildFrame* frame = ActiveFrame();
    if (frame == nullptr)
        return;
    CModroverDoc* doc = frame->Document();
    QString path = doc->Path();
    if (as) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), path,
                                            QStringLiteral("Modrover Files (*.mrv)"));
        if (path.isEmpty())
            return;
        // The test ignores case: "plan" becomes "plan.mrv", while "PLAN.MRV" stays as it is.
        if (!path.endsWith(QLatin1String(".mrv"), Qt::CaseInsensitive))
            path += QStringLiteral(".mrv");
    }
    QString error;
    if (!doc->Save(path, error))
        QMessageBox::warning(this, QStringLiteral("Modrover"), error);
    else
        AddRecentFile(path);
}

// Finds the pixel size to render: the window's proportions, as large as fits the area. A window of
// 1000 by 500 gives q = 0.5; on an area of 4000 by 6000 the height 6000 exceeds 2000, so the width
// decides and the image is 4000 by 2000. A preview uses the window's own size, which is quicker to
// draw. Sizes below 1 are raised to 1, which also keeps the divisions valid.
QSize CMainFrame::PrintImageSize(const QSize& area, const QSize& client, bool preview) {
    const int cw = std::max(1, client.width());
    const int ch = std::max(1, client.height());
    if (preview)
        return {cw, ch};
    const int pageW = std::max(1, area.width());
    const int pageH = std::max(1, area.height());
    const float q = float(ch) / float(cw);
    int w, h;
    if (pageH > pageW * q) {
        w = pageW;
        h = int(pageW * q);
    } else {
        h = pageH;
        w = int(pageH / q);
    }
    // The off-screen frame stays within what the renderer can make.
    const double shrink = std::min(1.0, 4096.0 / std::max(w, h));
    return {std::max(1, int(w * shrink)), std::max(1, int(h * shrink))};
}

// Scales the image to fill one side of the area and centres it along the other. An image of 4000
// by 2000 on 4000 by 6000 keeps its size and lands at 100, 2100. A smaller preview image of 1000
// by 500 gets the same rectangle, so preview and print agree in layout.
QRect CMainFrame::PrintTarget(const QSize& area, const QSize& image) {
    const int pageW = std::max(1, area.width());
    const int pageH = std::max(1, area.height());
    const double w = std::max(1, image.width());
    const double h = std::max(1, image.height());
    int dw, dh;
    if (h * pageW / (w * pageH) > 1.0) {
        dh = pageH;
        dw = int(pageH / (h / w));
    } else {
        dw = pageW;
        dh = int(pageW * h / w);
    }
    // The offset of 100 is the left and top margin; it belongs to the 200 that PrintView takes off
    // the page's width and height, and the two must change together.
    return {(pageW - dw) / 2 + 100, (pageH - dh) / 2 + 100, dw, dh};
}

// Renders the view and draws it on a single page. Returns false if no image could be made, in
// which case nothing has been drawn on the printer.
bool CMainFrame::PrintView(CModroverView* view, QPrinter* printer, bool forPreview) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QSize area(page.width() - 200, page.height() - 200);
    const QSize size = PrintImageSize(area, view->size(), forPreview);
    KelOffscreenView offscreen(view->Document()->Scene());
    // A copy, so that fitting the aspect to the printed image leaves the view on the screen as it
    // is.
    KelCamera camera = view->Camera();
    camera.SetAspect(size.width(), size.height());
    KelFrameOptions options;
    options.printing = true;
    const QImage image =
        offscreen.Render(camera, view->Settings(), size.width(), size.height(), options);
    // Restored before the test of the image, so that the wait cursor goes away on failure too.
    QApplication::restoreOverrideCursor();
    if (image.isNull())
        return false;
    QPainter p(printer);
    p.drawImage(PrintTarget(area, size), image);
    return true;
}

void CMainFrame::PrintPreview(const std::function<void(QDialog&)>& shown) {
    CModroverView* view = ActiveView();
    if (view == nullptr)
        return;
    QPrinter& printer = SharedPrinter();
    printer.setDocName(view->Document()->Title());
    QPrintPreviewDialog dialog(&printer, this);
    // The dialog emits this whenever it needs its pages drawn, for example after a change of
    // paper, so the view is rendered anew each time.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [view](QPrinter* pr) { PrintView(view, pr, true); });
    // Queued so that the callback runs inside the event loop of exec, when the dialog is up.
    // Capturing by reference works because exec does not return until the dialog is closed.
    if (shown)
        QMetaObject::invokeMethod(
            &dialog, [&dialog, &shown] { shown(dialog); }, Qt::QueuedConnection);
    dialog.exec();
}

void CMainFrame::Print(bool preview) {
    if (preview) {
        PrintPreview();
        return;
    }
    CModroverView* view = ActiveView();
    if (view == nullptr)
        return;
    QPrinter& printer = SharedPrinter();
    printer.setDocName(view->Document()->Title());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintView(view, &printer, false);
}

// Lines up the minimized windows from the bottom left, starting a new row above when one is full.
// With an area 500 wide and 600 high and windows of 200 by 30, two go side by side at height 570
// and the third starts a row at 540.
void CMainFrame::ArrangeIcons() {
    const QRect area = mdi_->viewport()->rect();
    int x = 0;
    // QRect::bottom is one less than top plus height, so 1 is added to get the lower edge.
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        // The test of x keeps a window wider than the area on the current row; otherwise it would
        // leave an empty row behind.
        if (x > 0 && x + size.width() > area.width()) {
            bottom -= rowHeight;
            x = 0;
            rowHeight = 0;
        }
        w->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

// Sets the folder of the active document's drawings, held relative to the model file's folder. A
// given path is used without asking. The change is made in the model in memory; no file is written
// here.
void CMainFrame::ChooseDrawingsFolder(const QString* chosen) {
    CChildFrame* frame = ActiveFrame();
    if (frame == nullptr)
        return;
    KelModelDoc& model = frame->Document()->Model();
    const QString modelFolder = QFileInfo(frame->Document()->Path()).absolutePath();
    const QString current =
        KelAbsoluteFolder(modelFolder, QString::fromStdString(model.drawingFolder));
    QString result = chosen != nullptr ? *chosen
                                       : QFileDialog::getExistingDirectory(
                                             nullptr, QStringLiteral("Select KDW Folder"), current);
    // A cancelled dialog gives an empty string, and the present folder is kept.
    if (result.isEmpty())
        result = current;
    model.drawingFolder = KelRelativeFolder(modelFolder, result).toStdString();
}

void CMainFrame::Help() {
    const QString path =
        KelHelpPath(qEnvironmentVariable("QUARDOC"), QApplication::applicationDirPath(),
                    language_ == QLatin1String("Eng") ? QString() : language_,
                    [](const QString& p) { return QFileInfo(p).isReadable(); });
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CMainFrame::About() {
    QMessageBox::about(this, QStringLiteral("About Modrover"),
                       QStringLiteral("Modrover\nVersion 15"));
}

// The defaults serve the first start, when nothing is stored. A stored width or height under 100
// is raised, so 40 becomes 100 and the window stays large enough to take hold of.
void CMainFrame::PlaceFromSettings() {
    QSettings user(kOrganisation, kApplication);
    const int x = user.value(QStringLiteral("Window/XPos"), 0).toInt();
    const int y = user.value(QStringLiteral("Window/YPos"), 0).toInt();
    const int w = user.value(QStringLiteral("Window/XDim"), 500).toInt();
    const int h = user.value(QStringLiteral("Window/YDim"), 500).toInt();
    setGeometry(x, y, std::max(w, 100), std::max(h, 100));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Stored under the keys that PlaceFromSettings reads at a later start.
    const QRect r = frameGeometry();
    QSettings user(kOrganisation, kApplication);
    user.setValue(QStringLiteral("Window/XPos"), r.left());
    user.setValue(QStringLiteral("Window/YPos"), r.top());
    user.setValue(QStringLiteral("Window/XDim"), r.width());
    user.setValue(QStringLiteral("Window/YDim"), r.height());
    mdi_->closeAllSubWindows();
    event->accept();
}

// Without acceptance here Qt would send no drop. Any URL is enough at this point; dropEvent picks
// out the local files.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Opens each dropped local file in turn, with a message for each that fails; other URLs are passed
// over.
void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            OpenDocumentFile(url.toLocalFile());
    event->acceptProposedAction();
}
