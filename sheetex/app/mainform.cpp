#include "mainform.h"

#include "about.h"
#include "childform.h"
#include "cursors.h"
#include "dialogs.h"
#include "drawing.h"
#include "helpfile.h"
#include "progress.h"
#include "qtcanvas.h"
#include "scrollview.h"
#include "splash.h"

#if __has_include("DwgConverter.h")
#include "DwgConverter.h"
#define SHEETEX_HAS_DWG 1
#endif

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace {

std::string ExpandPath(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

bool FileExists(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isFile();
}

// A small tool bar picture: the cursor shapes serve as the tool pictures.
QIcon CursorIcon(int number) {
    return QIcon(ToolCursor(number).pixmap());
}

QIcon TextIcon(const QString& text) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(text.size() > 1 ? 14 : 22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawEllipse(QRectF(3, 3, 20, 20));
    p.drawLine(QPointF(20, 20), QPointF(29, 29));
    p.drawText(QRectF(3, 3, 20, 20), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

} // namespace

TMainForm::TMainForm(std::vector<std::string> arguments, std::unique_ptr<TSettingsStore> store)
    : arguments_(std::move(arguments)), store_(std::move(store)) {
    if (!store_)
        store_ = std::make_unique<TQSettingsStore>();
    RegisterCursors();
    InstallQtTextMeasure();
    setWindowTitle(Title);
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);

    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &TMainForm::SubWindowActivated);

    // Panel 0 carries the hints (the status bar's message area), panel 1 is 200 pixels wide.
    panel0_ = new QLabel(this);
    panel1_ = new QLabel(this);
    panel1_->setFixedWidth(200);
    statusBar()->addWidget(panel0_, 1);
    statusBar()->addPermanentWidget(panel1_);

    // Defaults before the settings are read.
    Options.showNested = false;
    Options.showColours = false;
    Options.paperColour = long(SystemWindowColour());
    Options.printColours = Options.printCollated = Options.printBatched = false;
    Options.printToFit = true;
    Options.fontName = StartupFontName();
    Options.fontSize = 12;
    ColorMap.LoadFromFile("colormap");
    ModelPath.clear();
    PackagePath.clear();
    PackageModified = false;

    const THelpPlaces places = CurrentHelpPlaces();
    helpFile_ = LocateHelpFile(places);

#if defined(SHEETEX_HAS_DWG)
    if (DwgConverter().Loaded())
        DwgConverter().InitDwgConverter("ENG");
#endif

    splash_ = new TSplashForm(this);
    progress_ = new TProgressDlg(this);
    messages_ = std::make_unique<TQtMessages>(progress_);
    SetMessages(messages_.get());

    CreateActions();
    CreateMenus();
    CreateToolBar();
    UpdateMenuItems();
}

TMainForm::~TMainForm() {
    // Windows go first: they detach the tools from their views.
    // A window closed with delete-on-close is only scheduled for deletion and has left the
    // area's list, so every drawing window still alive is deleted here, while the tools exist.
    mdi_->closeAllSubWindows();
    const auto windows = findChildren<TChildForm*>();
    for (TChildForm* window : windows)
        delete window;
    if (&Messages() == messages_.get())
        SetMessages(nullptr);
}

TColor TMainForm::SystemWindowColour() {
    const QColor c = QApplication::palette().color(QPalette::Base);
    return RGBColor(c.red(), c.green(), c.blue());
}

std::string TMainForm::StartupFontName() {
    const QStringList families = QFontDatabase::families();
    for (const char* face : {"Lucida Sans Typewriter", "Lucida Console"})
        if (families.contains(face, Qt::CaseInsensitive))
            return face;
    return "Courier New";
}

bool TMainForm::IsInstalledFont(const std::string& face) const {
    return QFontDatabase::families().contains(QString::fromStdString(face), Qt::CaseInsensitive);
}

std::vector<TDrawTool*> TMainForm::Tools() const {
    std::vector<TDrawTool*> tools;
    for (TDrawTool* tool :
         {static_cast<TDrawTool*>(selectTool_.get()), static_cast<TDrawTool*>(windowTool_.get()),
          static_cast<TDrawTool*>(panTool_.get()), static_cast<TDrawTool*>(zoomTool_.get())})
        if (tool)
            tools.push_back(tool);
    return tools;
}

QAction* TMainForm::Action(const QString& name) const {
    return findChild<QAction*>(name);
}

// ---- actions, menus, tool bar ----------------------------------------------------------------

namespace {

QAction* MakeAction(QObject* parent, const QString& name, const QString& text,
                    const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

} // namespace

void TMainForm::CreateActions() {
    auto active = [this](void (TChildForm::*command)()) {
        return [this, command] {
            if (TChildForm* child = ActiveDrawingWindow())
                (child->*command)();
        };
    };
    connect(MakeAction(this, "FileOpen", "&Open ..."), &QAction::triggered, this,
            &TMainForm::FileOpen);
    connect(MakeAction(this, "FileClose", "&Close"), &QAction::triggered, this,
            [this] { mdi_->closeActiveSubWindow(); });
    connect(MakeAction(this, "FileExit", "E&xit"), &QAction::triggered, this, &QWidget::close);

    connect(MakeAction(this, "ViewZoomIn", "Zoom &In", QKeySequence("Ctrl+I")), &QAction::triggered,
            this, active(&TChildForm::ZoomIn));
    connect(MakeAction(this, "ViewZoomOut", "Zoom &Out", QKeySequence("Ctrl+O")),
            &QAction::triggered, this, active(&TChildForm::ZoomOut));
    connect(MakeAction(this, "ViewFit", "&Fit", QKeySequence("Ctrl+F")), &QAction::triggered, this,
            active(&TChildForm::ZoomAll));

    toolGroup_ = new QActionGroup(this);
    toolGroup_->setExclusive(true);
    QAction* zoom = MakeAction(this, "ToolZoom", "&Zoom", QKeySequence("Ctrl+Z"));
    QAction* pan = MakeAction(this, "ToolPan", "&Pan", QKeySequence("Ctrl+P"));
    QAction* select = MakeAction(this, "ToolSelect", "&Select", QKeySequence("Ctrl+S"));
    for (QAction* tool : {zoom, pan, select}) {
        tool->setCheckable(true);
        toolGroup_->addAction(tool);
    }
    zoom->setIcon(CursorIcon(crMagnify));
    pan->setIcon(CursorIcon(crHand));
    select->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    connect(zoom, &QAction::triggered, this, &TMainForm::SetZoomTool);
    connect(pan, &QAction::triggered, this, &TMainForm::SetPanTool);
    connect(select, &QAction::triggered, this, &TMainForm::SetSelectTool);

    auto toggle = [this](const QString& name, const QString& text, bool TSheetexOptions::*field) {
        QAction* action = MakeAction(this, name, text);
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this, field](bool on) { Options.*field = on; });
        return action;
    };
    QAction* colours = MakeAction(this, "OptionsShowColours", "Show &Colours");
    colours->setCheckable(true);
    connect(colours, &QAction::toggled, this, &TMainForm::ShowColoursToggled);
    connect(MakeAction(this, "OptionsPaperColour", "&Paper Colour ..."), &QAction::triggered, this,
            &TMainForm::PaperColour);
    connect(MakeAction(this, "OptionsFont", "&Font ..."), &QAction::triggered, this,
            &TMainForm::ChooseFont);
    toggle("OptionsPrintColours", "Print C&olours", &TSheetexOptions::printColours);
    toggle("OptionsPrintCollated", "Print Co&llated", &TSheetexOptions::printCollated);
    toggle("OptionsPrintBatched", "Print &Batches together", &TSheetexOptions::printBatched);
    toggle("OptionsPrintToFit", "Print to F&it Paper", &TSheetexOptions::printToFit);
    connect(MakeAction(this, "OptionsSaveSettings", "&Save Settings"), &QAction::triggered, this,
            &TMainForm::SaveSettings);

    connect(MakeAction(this, "WindowCascade", "&Cascade"), &QAction::triggered, mdi_,
            &QMdiArea::cascadeSubWindows);
    connect(MakeAction(this, "WindowTileHorizontal", "Tile &Horizontally"), &QAction::triggered,
            mdi_, &QMdiArea::tileSubWindows);
    connect(MakeAction(this, "WindowTileVertical", "&Tile Vertically"), &QAction::triggered, this,
            [this] {
                // Side by side: each window the full height, in one row.
                const auto windows = mdi_->subWindowList();
                if (windows.isEmpty())
                    return;
                const QSize area = mdi_->viewport()->size();
                const int w = area.width() / int(windows.size());
                int x = 0;
                for (QMdiSubWindow* window : windows) {
                    window->showNormal();
                    window->setGeometry(x, 0, w, area.height());
                    x += w;
                }
            });
    connect(MakeAction(this, "WindowArrangeIcons", "&Arrange Icons"), &QAction::triggered, this,
            [this] {
                int x = 0;
                const auto windows = mdi_->subWindowList();
                for (QMdiSubWindow* window : windows)
                    if (window->isMinimized()) {
                        window->move(x, mdi_->viewport()->height() - window->height());
                        x += window->width();
                    }
            });
    connect(MakeAction(this, "WindowMinimizeAll", "&Minimize All"), &QAction::triggered, this,
            [this] {
                const auto windows = mdi_->subWindowList();
                for (auto it = windows.rbegin(); it != windows.rend(); ++it)
                    (*it)->showMinimized();
            });
    connect(MakeAction(this, "WindowCloseAll", "C&lose All"), &QAction::triggered, this,
            &TMainForm::CloseAllWindows);
    connect(MakeAction(this, "WindowFitAll", "&Fit All"), &QAction::triggered, this, [this] {
        for (TChildForm* child : DrawingWindows())
            child->ZoomAll();
    });

    connect(MakeAction(this, "HelpContents", "&Contents"), &QAction::triggered, this,
            [this] { ShowHelp(101); });
    connect(MakeAction(this, "HelpSupport", "&Technical Support"), &QAction::triggered, this,
            [this] { ShowHelp(904); });
    connect(MakeAction(this, "HelpAbout", "&About ..."), &QAction::triggered, this, [this] {
        TAboutBox about(this);
        about.exec();
    });
}

void TMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(Action("FileOpen"));
    file->addAction(Action("FileClose"));
    file->addSeparator();
    file->addAction(Action("FileExit"));

    QMenu* view = menuBar()->addMenu("&View");
    view->addAction(Action("ViewZoomIn"));
    view->addAction(Action("ViewZoomOut"));
    view->addAction(Action("ViewFit"));

    QMenu* tool = menuBar()->addMenu("&Tool");
    tool->addAction(Action("ToolZoom"));
    tool->addAction(Action("ToolPan"));
    tool->addAction(Action("ToolSelect"));

    QMenu* options = menuBar()->addMenu("&Options");
    options->addAction(Action("OptionsShowColours"));
    options->addAction(Action("OptionsPaperColour"));
    options->addAction(Action("OptionsFont"));
    options->addSeparator();
    options->addAction(Action("OptionsPrintColours"));
    options->addAction(Action("OptionsPrintCollated"));
    options->addAction(Action("OptionsPrintBatched"));
    options->addAction(Action("OptionsPrintToFit"));
    options->addSeparator();
    options->addAction(Action("OptionsSaveSettings"));

    windowMenu_ = menuBar()->addMenu("&Window");
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] {
        windowMenu_->clear();
        for (const char* name :
             {"WindowCascade", "WindowTileHorizontal", "WindowTileVertical", "WindowArrangeIcons",
              "WindowMinimizeAll", "WindowCloseAll", "WindowFitAll"})
            windowMenu_->addAction(Action(name));
        const auto windows = mdi_->subWindowList();
        if (!windows.isEmpty())
            windowMenu_->addSeparator();
        int number = 1;
        for (QMdiSubWindow* window : windows) {
            QAction* item =
                windowMenu_->addAction(QString("&%1 %2").arg(number++).arg(window->windowTitle()),
                                       [this, window] { mdi_->setActiveSubWindow(window); });
            item->setCheckable(true);
            item->setChecked(window == mdi_->activeSubWindow());
        }
    });
    emit windowMenu_->aboutToShow();

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(Action("HelpContents"));
    help->addAction(Action("HelpSupport"));
    help->addAction(Action("HelpAbout"));
}

void TMainForm::CreateToolBar() {
    toolBar_ = addToolBar("Tools");
    toolBar_->setObjectName("ToolBar");
    Action("FileOpen")->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    Action("FileOpen")->setToolTip("Open File");
    Action("FileExit")->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Action("FileExit")->setToolTip("Exit");
    Action("ViewZoomIn")->setIcon(TextIcon("+"));
    Action("ViewZoomOut")->setIcon(TextIcon("-"));
    Action("ViewFit")->setIcon(TextIcon("[]"));
    Action("ViewFit")->setToolTip("Fit Current View");
    toolBar_->addAction(Action("FileOpen"));
    toolBar_->addSeparator();
    toolBar_->addAction(Action("ViewZoomIn"));
    toolBar_->addAction(Action("ViewZoomOut"));
    toolBar_->addAction(Action("ViewFit"));
    toolBar_->addSeparator();
    toolBar_->addAction(Action("ToolZoom"));
    toolBar_->addAction(Action("ToolPan"));
    toolBar_->addAction(Action("ToolSelect"));
    toolBar_->addSeparator();
    toolBar_->addAction(Action("FileExit"));
}

// ---- state -----------------------------------------------------------------------------------

std::vector<TChildForm*> TMainForm::DrawingWindows() const {
    std::vector<TChildForm*> windows;
    const auto list = mdi_->subWindowList();
    for (QMdiSubWindow* window : list)
        if (auto* child = qobject_cast<TChildForm*>(window))
            windows.push_back(child);
    return windows;
}

TChildForm* TMainForm::ActiveDrawingWindow() const {
    QMdiSubWindow* active = mdi_->activeSubWindow();
    if (!active && lastActive_) {
        // Offscreen and while the application is inactive there is no active window; the
        // last one activated still counts.
        for (TChildForm* child : DrawingWindows())
            if (child == lastActive_)
                return child;
    }
    return qobject_cast<TChildForm*>(active);
}

QString TMainForm::StatusText(int panel) const {
    if (panel == 0)
        return statusBar()->currentMessage().isEmpty() ? panel0_->text()
                                                       : statusBar()->currentMessage();
    return panel1_->text();
}

void TMainForm::SetStatusText(int panel, const QString& text) {
    (panel == 0 ? panel0_ : panel1_)->setText(text);
}

void TMainForm::UpdateCaption(const std::string& suffix) {
    setWindowTitle(suffix.empty() ? QString(Title)
                                  : QString(Title) + " - " + QString::fromStdString(suffix));
}

void TMainForm::SetModel(const std::string& folder) {
    if (folder != ModelPath)
        CloseAllWindows();
    ModelPath = folder;
    PackagePath.clear();
    PackageModified = false;
    UpdateCaption(folder);
}

void TMainForm::SetPackage(const std::string& name) {
    if (!PackagePath.empty() && name != PackagePath)
        CloseAllWindows();
    ModelPath.clear();
    PackagePath = name;
    PackageModified = false;
    UpdateCaption(name);
}

void TMainForm::CloseAllWindows() {
    const auto windows = mdi_->subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
    lastActive_ = nullptr;
}

bool TMainForm::OpenDrawing(const std::string& path) {
    const std::string full = ExpandPath(path);
    const std::string lower = LowerAscii(full);
    if (lower.find(".flx") != std::string::npos) {
        if (Dialogs().OpenWithDesktop(full))
            return true;
        Dialogs().Message("Please install FelixCad to view this drawing", "");
        return false;
    }
    for (TChildForm* child : DrawingWindows()) {
        if (LowerAscii(child->FilePath()) == lower) {
            if (child->isMinimized())
                child->showNormal();
            mdi_->setActiveSubWindow(child);
            child->raise();
            if (lastActive_ != child)
                SubWindowActivated(child);
            return true;
        }
    }
    if (!FileExists(full)) {
        Dialogs().Message("File Not Found \"" + full + "\"", "");
        return false;
    }
    auto* child = new TChildForm(this, ZipMode == 2);
    mdi_->addSubWindow(child);
    child->resize(mdi_->viewport()->width() * 3 / 4, mdi_->viewport()->height() * 3 / 4);
    if (ChildWindowState == 2)
        child->showMaximized();
    else
        child->show();
    mdi_->setActiveSubWindow(child);
    if (lastActive_ != child)
        SubWindowActivated(child);
    child->OpenFile(full);
    return true;
}

void TMainForm::SubWindowActivated(QMdiSubWindow* window) {
    auto* child = qobject_cast<TChildForm*>(window);
    if (!child)
        return;
    if (lastActive_ && lastActive_ != child) {
        for (TChildForm* other : DrawingWindows())
            if (other == lastActive_)
                other->FormDeactivate();
    }
    lastActive_ = child;
    child->FormActivate();
}

void TMainForm::ProcessCommandLine() {
    const TCommandLine line = ClassifyCommandLine(arguments_);
    switch (line.rule) {
    case TCommandLineRule::None:
    case TCommandLineRule::NoSplash:
        break;
    case TCommandLineRule::Drawing:
        if (FileExists(line.path)) {
            SetModel("");
            SetPackage("");
            OpenDrawing(line.path);
        }
        break;
    case TCommandLineRule::ModelFolder:
        // The model register comes with the register issue; the folder becomes the model.
        if (QFileInfo(QString::fromStdString(line.path)).isDir())
            SetModel(ExpandPath(line.path));
        else
            SetModel("");
        break;
    case TCommandLineRule::Package:
        // Opening packages comes with the package issue.
        if (FileExists(line.path))
            SetModel("");
        break;
    }
    if (line.tile && ChildWindowState != 2)
        mdi_->tileSubWindows();
}

// ---- tools -----------------------------------------------------------------------------------

void TMainForm::SetCurrentTool(TDrawTool* tool) {
    currentTool_ = tool;
    const char* name = tool == zoomTool_.get()     ? "ToolZoom"
                       : tool == panTool_.get()    ? "ToolPan"
                       : tool == selectTool_.get() ? "ToolSelect"
                                                   : nullptr;
    if (name)
        Action(name)->setChecked(true);
    UpdateToolCursors();
}

void TMainForm::SetZoomTool() {
    SetCurrentTool(zoomTool_.get());
}

void TMainForm::SetPanTool() {
    SetCurrentTool(panTool_.get());
}

void TMainForm::SetSelectTool() {
    SetCurrentTool(selectTool_.get());
    for (TChildForm* child : DrawingWindows())
        child->ScrollView()->Invalidate();
}

void TMainForm::UpdateToolCursors() {
    if (!currentTool_)
        return;
    for (TChildForm* child : DrawingWindows()) {
        child->ScrollView()->viewport()->setCursor(ToolCursor(currentTool_->Cursor));
        child->ScrollView()->viewport()->setStatusTip(QString::fromStdString(currentTool_->Hint));
    }
}

void TMainForm::UpdateMenuItems() {
    const auto windows = mdi_->subWindowList();
    const bool a = !windows.isEmpty();
    TChildForm* child = ActiveDrawingWindow();
    const bool d = a && child != nullptr;
    const bool k = d && child->OpenForMarkup();
    Action("FileClose")->setVisible(a);
    for (const char* name : {"ViewZoomIn", "ViewZoomOut", "ViewFit", "ToolZoom", "ToolPan"})
        Action(name)->setEnabled(d);
    Action("ToolSelect")->setEnabled(k);
    for (const char* name :
         {"WindowCascade", "WindowTileHorizontal", "WindowTileVertical", "WindowArrangeIcons",
          "WindowMinimizeAll", "WindowCloseAll", "WindowFitAll"})
        Action(name)->setEnabled(a);
}

// ---- options ---------------------------------------------------------------------------------

void TMainForm::ShowColoursToggled(bool on) {
    Options.showColours = on;
    Action("OptionsPaperColour")->setEnabled(on);
    for (TChildForm* child : DrawingWindows())
        child->ApplyPaper();
}

void TMainForm::PaperColour() {
    if (!Options.showColours)
        return;
    const TColor c = TColor(Options.paperColour);
    const QColor chosen = QColorDialog::getColor(
        QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), this, "Paper Colour");
    if (!chosen.isValid())
        return;
    Options.paperColour = long(RGBColor(chosen.red(), chosen.green(), chosen.blue()));
    for (TChildForm* child : DrawingWindows())
        child->ApplyPaper();
}

void TMainForm::ChooseFont() {
    bool ok = false;
    QFont current(QString::fromStdString(Options.fontName), Options.fontSize);
    const QFont font = QFontDialog::getFont(
        &ok, current, this, "Font", QFontDialog::MonospacedFonts | QFontDialog::ScalableFonts);
    if (!ok)
        return;
    Options.fontName = font.family().toStdString();
    Options.fontSize = font.pointSize() > 0 ? font.pointSize() : Options.fontSize;
    for (TChildForm* child : DrawingWindows()) {
        child->ApplyFont();
        child->ScrollView()->Invalidate();
    }
}

void TMainForm::FileOpen() {
    CloseSplash();
    const QString filter =
        "Drawings and Packages (*.kdw *.flx *.dxf *.kdz);;Quarrik Drawings (*.kdw *.flx);;"
        "Quarrik Drawing Packages (*.kdz);;DXF Drawings (*.dxf)";
    const QString name = QFileDialog::getOpenFileName(this, "Open", QString(), filter);
    if (name.isEmpty())
        return;
    const std::string path = name.toStdString();
    const std::string lower = LowerAscii(path);
    auto has = [&](const char* part) { return lower.find(part) != std::string::npos; };
    if (has(".kdw") || has(".flx") || has(".dxf")) {
        SetModel("");
        SetPackage("");
        OpenDrawing(path);
    } else {
        Dialogs().Message("File Type not recognized !", "");
    }
}

void TMainForm::ShowHelp(int) {
    // The help viewer of the desktop opens the file; it cannot be told a topic.
    if (!QFileInfo::exists(QString::fromStdString(helpFile_)) ||
        !Dialogs().OpenWithDesktop(helpFile_))
        Dialogs().Message("Cannot open help file \"" + helpFile_ + "\"", "");
}

// ---- settings --------------------------------------------------------------------------------

void TMainForm::LoadSettings() {
    if (!windowSettings_.mainWindow)
        windowSettings_.mainWindow = CurrentPlacement();
    LoadOptions(*store_, Options,
                [this](const std::string& face) { return IsInstalledFont(face); });
    LoadWindowSettings(*store_, windowSettings_);
    ChildWindowState = windowSettings_.childWindows;
    Action("OptionsShowColours")->setChecked(Options.showColours);
    Action("OptionsPaperColour")->setEnabled(Options.showColours);
    Action("OptionsPrintColours")->setChecked(Options.printColours);
    Action("OptionsPrintCollated")->setChecked(Options.printCollated);
    Action("OptionsPrintBatched")->setChecked(Options.printBatched);
    Action("OptionsPrintToFit")->setChecked(Options.printToFit);
}

void TMainForm::SaveSettings() {
    SaveOptions(*store_, Options);
}

TWindowPlacement TMainForm::CurrentPlacement() const {
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    return {state, g.left(), g.top(), g.width(), g.height()};
}

void TMainForm::ApplyPlacement(const TWindowPlacement& p) {
    if (p.width > 0 && p.height > 0)
        setGeometry(p.left, p.top, p.width, p.height);
    if (p.state == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (p.state == 1)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TMainForm::SaveWindowSettings() {
    windowSettings_.mainWindow = CurrentPlacement();
    windowSettings_.childWindows = ChildWindowState;
    ::SaveWindowSettings(*store_, windowSettings_);
}

// ---- events ----------------------------------------------------------------------------------

void TMainForm::FirstShow() {
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    if (arguments_.empty())
        splash_->show();
    LoadSettings();
    selectTool_ = std::make_unique<TSelectTool>();
    windowTool_ = std::make_unique<TWindowTool>();
    panTool_ = std::make_unique<TScrollTool>();
    zoomTool_ = std::make_unique<TZoomTool>();
    SetZoomTool();
    if (windowSettings_.mainWindow)
        ApplyPlacement(*windowSettings_.mainWindow);
    if (!arguments_.empty())
        CloseSplash();
    ProcessCommandLine();
    UpdateMenuItems();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FirstShow();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    CloseSplash();
    SaveWindowSettings();
    SaveSettings();
    CloseAllWindows();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMaximized() &&
        (mdi_->horizontalScrollBar()->isVisible() || mdi_->verticalScrollBar()->isVisible()))
        if (QMdiSubWindow* active = mdi_->activeSubWindow())
            active->showMaximized();
}

void TMainForm::CloseSplash() {
    if (splash_ && splash_->isVisible())
        splash_->CloseSplash();
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    CloseSplash();
    if (currentTool_ && !event->text().isEmpty())
        currentTool_->KeyPress(event->text().at(0).unicode());
    QMainWindow::keyPressEvent(event);
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
    CloseSplash();
    QMainWindow::mousePressEvent(event);
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        if (firstActivation_)
            firstActivation_ = false;
        UpdateMenuItems();
    }
    return QMainWindow::event(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const std::string path = url.toLocalFile().toStdString();
        const std::string lower = LowerAscii(path);
        if (lower.find(".kdw") != std::string::npos || lower.find(".dxf") != std::string::npos ||
            lower.find(".flx") != std::string::npos)
            OpenDrawing(path);
        else
            Dialogs().Message("File Type not recognized !", "");
    }
    event->acceptProposedAction();
}
