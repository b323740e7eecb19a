/*
 * Runs the main window: the drawing and report windows in its MDI area, the model or package they
 * come from, the tools and the settings. Start-up has three stages: the constructor builds menus
 * and side forms, the first show reads the settings and makes the tools, and a zero timer then
 * opens what the command line names. lastActive_ records the active drawing window for times when
 * Qt reports none, and SetCurrentTool switches tools. After a change of state, UpdateMenuItems
 * works out the menu state anew.
 */
#include "mainform.h"

#include "DwgConverter.h"
#include "about.h"
#include "childform.h"
#include "cursors.h"
#include "dialogs.h"
#include "drawing.h"
#include "drawingfile.h"
#include "drawreg.h"
#include "helpfile.h"
#include "labeltext.h"
#include "markuptools.h"
#include "mdiarrange.h"
#include "menus.h"
#include "packagecommands.h"
#include "printing.h"
#include "progress.h"
#include "qtcanvas.h"
#include "reportform.h"
#include "scrollview.h"
#include "selectmodeldlg.h"
#include "splash.h"
#include "statusforms.h"
#include "toolbox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

// A relative path is resolved against the current directory, and the file need not exist.
std::string ExpandPath(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

bool FileExists(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isFile();
}

} // namespace

// The tools are not made here but in FirstShow, so until then their pointers are null; this is why
// many methods test them.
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

    // The converter is initialised only when it reports itself loaded.
    if (DwgConverter().Loaded())
        DwgConverter().InitDwgConverter("ENG");

    splash_ = new TSplashForm(this);
    progress_ = new TProgressDlg(this);
    messages_ = std::make_unique<TQtMessages>(progress_);
    // The program-wide message object now points at a member of this window, so the destructor has
    // to take it out again.
    SetMessages(messages_.get());
    package_ = std::make_unique<TPackageSession>();
    toolForm_ = new TToolForm(*this);
    // Hiding the tool box brings back the zoom tool. The test covers a hide before FirstShow, when
    // there is no zoom tool yet.
    toolForm_->OnHide = [this] {
        if (zoomTool_)
            SetZoomTool();
    };
    labelTextForm_ = new TLabelTextForm(*this);

    // The menus come first: they are handed commands_, from which the tool bar then takes its
    // actions by name.
    CreateMenus();
    CreateToolBar();
    // The model chooser re-opens the last model; the register and status forms follow it.
    selectModel_ = new TSelectModelDlg(this);
    register_ = new TDrawRegForm(this);
    statusCodes_ = new TStatusCodesForm(this);
    dwgStatus_ = new TDwgStatusForm(this);
    // The package commands drive the register; in a package mode it reads the package.
    TRegisterLink& link = package_->Register;
    link.show = [this] { register_->ShowRegister(); };
    link.hide = [this] { register_->hide(); };
    link.close = [this] {
        if (register_->isVisible())
            register_->close();
    };
    link.setZipMode = [this](int mode) {
        // The register gets its engine before the mode changes. Mode 0 means no package, so it
        // gets null.
        register_->SetPackageEngine(mode == 0 ? nullptr : &package_->Engine());
        register_->SetZipMode(mode);
    };
    link.setFolder = [this](const std::string& folder, const std::string& version) {
        register_->SetRegisterFolder(folder, version);
    };
    UpdateMenuItems();
}

TMainForm::~TMainForm() {
    // The model path is saved first, while the model chooser still exists.
    selectModel_->SaveModelPath();
    // The tool form is a child widget and is deleted by the base class, after this class's members
    // are gone. A hide at that point must not reach zoomTool_.
    toolForm_->OnHide = nullptr;
    // Windows go first: they detach the tools from their views.
    // A window closed with delete-on-close is only scheduled for deletion and has left the
    // area's list, so every drawing window still alive is deleted here, while the tools exist.
    mdi_->closeAllSubWindows();
    const auto windows = findChildren<TChildForm*>();
    for (TChildForm* window : windows)
        delete window;
    // The message object is taken out only if it is still this window's own; one that was set
    // later by other code stays.
    if (&Messages() == messages_.get())
        SetMessages(nullptr);
}

TColor TMainForm::SystemWindowColour() {
    const QColor c = QApplication::palette().color(QPalette::Base);
    return RGBColor(c.red(), c.green(), c.blue());
}

// The first installed face of the two is taken; if neither is there, "Courier New" is returned
// without a check.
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

// Tools not made yet are left out, so before FirstShow the list is empty. The casts give the
// braced list a single element type, and the markup tools follow the four basic ones.
std::vector<TDrawTool*> TMainForm::Tools() const {
    std::vector<TDrawTool*> tools;
    for (TDrawTool* tool :
         {static_cast<TDrawTool*>(selectTool_.get()), static_cast<TDrawTool*>(windowTool_.get()),
          static_cast<TDrawTool*>(panTool_.get()), static_cast<TDrawTool*>(zoomTool_.get())})
        if (tool)
            tools.push_back(tool);
    if (markupTools_)
        for (TDrawTool* tool : markupTools_->All())
            tools.push_back(tool);
    return tools;
}

// ---- actions, menus, tool bar ----------------------------------------------------------------

void TMainForm::CreateMenus() {
    AddFileMenu(*this, commands_, *menuBar()->addMenu("&File"));
    AddEditMenu(*this, commands_, *menuBar()->addMenu("&Edit"));
    AddViewMenu(*this, commands_, *menuBar()->addMenu("&View"));
    AddToolMenu(*this, commands_, *menuBar()->addMenu("&Tool"));
    AddOptionsMenu(*this, commands_, *menuBar()->addMenu("&Options"));
    AddWindowMenu(*this, commands_, *menuBar()->addMenu("&Window"));
    AddHelpMenu(*this, commands_, *menuBar()->addMenu("&Help"));
}

void TMainForm::CreateToolBar() {
    toolBar_ = addToolBar("Tools");
    toolBar_->setObjectName("ToolBar");
    // Buttons by command name; empty names are separators.
    for (const char* name :
         {"FileOpen", "FileOpenFromModel", "FileCreatePackage", "FilePrint", "", "ViewZoomIn",
          "ViewZoomOut", "ViewFit", "ViewLayers", "ViewDrawingRegister", "", "ToolZoom", "ToolPan",
          "ToolMarkup", "ToolSelect", "", "FileExit"}) {
        if (*name)
            toolBar_->addAction(commands_.Action(name));
        else
            toolBar_->addSeparator();
    }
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

std::vector<TReportForm*> TMainForm::ReportWindows() const {
    std::vector<TReportForm*> windows;
    const auto list = mdi_->subWindowList();
    for (QMdiSubWindow* window : list)
        if (auto* report = qobject_cast<TReportForm*>(window))
            windows.push_back(report);
    return windows;
}

// A report window in front gives null, because the cast fails. lastActive_ is only compared with
// the windows still in the area and never followed directly, so a window that has left the area is
// not returned.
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

// A temporary message covers panel 0, so it is reported in place of the panel's own text.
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

// A model and a package exclude each other: each setter clears the other's path. Setting the same
// folder again keeps the windows open. ReleasePackage runs while PackagePath is still set, since
// that path is what shows that there is a package to release.
void TMainForm::SetModel(const std::string& folder) {
    if (folder != ModelPath)
        CloseAllWindows();
    // A model in place of a package: the package engine lets go of it.
    if (!PackagePath.empty())
        ReleasePackage(*this);
    ModelPath = folder;
    PackagePath.clear();
    PackageModified = false;
    UpdateCaption(folder);
}

// An empty name leaves the package. Windows are closed here only when a package was open and the
// name differs; coming from no package, they are left alone.
void TMainForm::SetPackage(const std::string& name) {
    if (!PackagePath.empty() && name != PackagePath)
        CloseAllWindows();
    ModelPath.clear();
    PackagePath = name;
    PackageModified = false;
    UpdateCaption(name);
}

// Closes from the last window to the first and stops at the first refusal. If the second of three
// windows refuses, the third is already closed, the first is never asked, and the result is false.
// Without windows it is true. The loop uses its own copy of the list, because closing changes the
// area's.
bool TMainForm::CloseAllWindows() {
    const auto windows = mdi_->subWindowList();
    bool closed = true;
    for (auto it = windows.rbegin(); closed && it != windows.rend(); ++it)
        closed = (*it)->close();
    if (closed)
        lastActive_ = nullptr;
    UpdateMenuItems();
    return closed;
}

// lastActive_ must not keep pointing at a window that is going away. Once the area is empty, the
// tool box and both status texts go too.
void TMainForm::WindowClosed(QMdiSubWindow* window) {
    if (lastActive_ == window)
        lastActive_ = nullptr;
    if (mdi_->subWindowList().isEmpty()) {
        toolForm_->hide();
        statusBar()->clearMessage();
        SetStatusText(0, "");
        SetStatusText(1, "");
    }
    UpdateMenuItems();
}

// Returns true when the drawing is shown here or handed to the desktop, and makes sure that a file
// has one window at most: an open one is brought forward instead of being loaded again.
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
        // Paths are compared as absolute paths without regard to ASCII case, so "Plan.kdw" finds a
        // window opened as "PLAN.KDW" in the same folder.
        if (LowerAscii(child->FilePath()) == lower) {
            if (child->isMinimized())
                child->showNormal();
            mdi_->setActiveSubWindow(child);
            child->raise();
            // Making a window active does not raise the signal in every situation, for example
            // offscreen. The handler is then called by hand, and the test keeps it from running
            // twice.
            if (lastActive_ != child)
                SubWindowActivated(child);
            return true;
        }
    }
    if (!FileExists(full)) {
        Dialogs().Message("File Not Found \"" + full + "\"", "");
        return false;
    }
    // This has to be read before the new window is added, because that one becomes the active
    // window.
    TChildForm* previous = ActiveDrawingWindow();
    auto* child = new TChildForm(this, ZipMode == 2);
    mdi_->addSubWindow(child);
    // The counter is shared with the report windows and is not reset here, so each new window
    // moves on along the cascade.
    child->setGeometry(CascadeRect(mdi_->viewport()->size(), windowsCreated_++, CascadeStep()));
    // State 2 means maximised, as in CurrentPlacement.
    if (ChildWindowState == 2)
        child->showMaximized();
    else
        child->show();
    mdi_->setActiveSubWindow(child);
    if (lastActive_ != child)
        SubWindowActivated(child);
    // Only a failed DXF file or a cancelled load ends here. After any other failure the result is
    // still true, and the notes are loaded only if the window has a file path.
    if (!child->OpenFile(full) && (IsDxfPath(full) || child->LoadCancelled())) {
        // The window has closed again: the one before is the active window again.
        if (previous) {
            mdi_->setActiveSubWindow(previous);
            if (lastActive_ != previous)
                SubWindowActivated(previous);
        }
        return false;
    }
    // Annotations are kept beside the drawing: they come back with it.
    if (!child->FilePath().empty() && !IsDxfPath(full))
        LoadDrawingNotes(full);
    return true;
}

// Works as OpenDrawing does, except that paths are compared with their case. A report that fails
// to load gives false, after the menus have been brought up to date.
bool TMainForm::OpenReport(const std::string& path) {
    const std::string full = ExpandPath(path);
    for (TReportForm* report : ReportWindows()) {
        if (report->FilePath() == full) {
            if (report->isMinimized())
                report->showNormal();
            mdi_->setActiveSubWindow(report);
            report->raise();
            // No test is needed before this call: for a report the handler only clears
            // lastActive_, so a second run does nothing.
            SubWindowActivated(report);
            return true;
        }
    }
    if (!FileExists(full)) {
        Dialogs().Message("File Not Found \"" + full + "\"", "");
        return false;
    }
    auto* report = new TReportForm(this);
    mdi_->addSubWindow(report);
    report->setGeometry(CascadeRect(mdi_->viewport()->size(), windowsCreated_++, CascadeStep()));
    if (ChildWindowState == 2)
        report->showMaximized();
    else
        report->show();
    mdi_->setActiveSubWindow(report);
    SubWindowActivated(report);
    const bool loaded = report->LoadFile(full);
    UpdateMenuItems();
    return loaded;
}

// Qt passes null when no window is active. In that case lastActive_ is kept on purpose, since
// ActiveDrawingWindow falls back on it.
void TMainForm::SubWindowActivated(QMdiSubWindow* window) {
    auto* child = qobject_cast<TChildForm*>(window);
    if (!child) {
        // A report window in front: no drawing window is the active one.
        if (window && lastActive_) {
            for (TChildForm* other : DrawingWindows())
                if (other == lastActive_)
                    other->FormDeactivate();
            lastActive_ = nullptr;
            UpdateMenuItems();
        }
        return;
    }
    // The old window is deactivated before the new one is activated. It is looked up among the
    // living windows first, so FormDeactivate is never called on one that has gone.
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
            // A drawing named on the command line belongs to no model or package, so both are
            // cleared before it opens.
            SetModel("");
            SetPackage("");
            OpenDrawing(line.path);
        }
        break;
    case TCommandLineRule::ModelFolder:
        // The model selection takes a folder that is a model; any other leaves no model.
        selectModel_->SetModelPath(ExpandPath(line.path));
        register_->ShowRegister();
        break;
    case TCommandLineRule::Package:
        if (FileExists(line.path)) {
            SetModel("");
            if (OpenPackage(*this, line.path) && package_->Register.show)
                package_->Register.show();
        }
        break;
    }
    // Maximised child windows are not tiled, because TileWindows would restore them to normal
    // size.
    if (line.tile && ChildWindowState != 2)
        TileWindows(true);
}

// ---- window arrangements ---------------------------------------------------------------------

int TMainForm::CascadeStep() const {
    // One step is the height of a caption plus the frame. With a caption of 24 and a frame of 4
    // pixels, each window lies 28 pixels further on, which leaves the caption behind it readable.
    const QStyle* style = mdi_->style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, mdi_) +
           style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, mdi_);
}

std::vector<QMdiSubWindow*> TMainForm::ArrangedWindows() const {
    std::vector<QMdiSubWindow*> windows;
    // Qt lists the stack from back to front. Walking it backwards puts the front window first, and
    // minimised and hidden windows are left out.
    const auto stacked = mdi_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        if (!(*it)->isMinimized() && !(*it)->isHidden())
            windows.push_back(*it);
    return windows;
}

// Keeps the bottom strip free for minimised windows, as high as the tallest of them. An area 600
// high with icons of 30 leaves 570. If less than one cascade step would remain, the full height is
// returned.
QSize TMainForm::ArrangeArea() const {
    QSize area = mdi_->viewport()->size();
    int iconRow = 0;
    const auto windows = mdi_->subWindowList();
    for (QMdiSubWindow* window : windows)
        if (window->isMinimized())
            iconRow = std::max(iconRow, window->height());
    if (area.height() - iconRow >= CascadeStep())
        area.setHeight(area.height() - iconRow);
    return area;
}

void TMainForm::CascadeWindows() {
    // The front window goes last, so that it ends up in front with its caption showing.
    const std::vector<QMdiSubWindow*> windows = ArrangedWindows();
    const QSize area = ArrangeArea();
    int index = 0;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // A maximised window is restored first, so that the geometry set next is the one it shows.
        if ((*it)->isMaximized())
            (*it)->showNormal();
        (*it)->setGeometry(CascadeRect(area, index++, CascadeStep()));
        (*it)->raise();
    }
}

void TMainForm::TileWindows(bool horizontal) {
    const std::vector<QMdiSubWindow*> windows = ArrangedWindows();
    // The rectangles and the windows are paired by index, so the front window gets the first tile.
    // The loop relies on TileRects giving one rectangle per window.
    const std::vector<QRect> tiles = TileRects(ArrangeArea(), int(windows.size()), horizontal);
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(tiles[i]);
    }
}

// ---- tools -----------------------------------------------------------------------------------

void TMainForm::SetCurrentTool(TDrawTool* tool) {
    // Leaving the window tool by any route calls off a window print that was armed but not carried
    // out.
    if (windowTool_ && tool != windowTool_.get())
        windowTool_->PrintWindow = false;
    currentTool_ = tool;
    UpdateMenuItems(); // the tool's button goes down
    UpdateToolCursors();
}

void TMainForm::SetZoomTool() {
    // The tool box's buttons are released because this tool is not one of its own.
    toolForm_->ReleaseButtons();
    SetCurrentTool(zoomTool_.get());
}

void TMainForm::SetPanTool() {
    toolForm_->ReleaseButtons();
    SetCurrentTool(panTool_.get());
}

void TMainForm::SetMarkupTool() {
    // Before the first show there are no markup tools, and the command does nothing. Afterwards it
    // starts with the text tool and lets the tool box show that choice.
    if (!markupTools_)
        return;
    SetCurrentTool(&markupTools_->Text);
    toolForm_->ChooseText();
}

void TMainForm::SetSelectTool() {
    toolForm_->ReleaseButtons();
    SetCurrentTool(selectTool_.get());
    for (TChildForm* child : DrawingWindows())
        child->ScrollView()->Invalidate();
}

void TMainForm::UpdateToolCursors() {
    if (!currentTool_)
        return;
    const QString hint = QString::fromStdString(currentTool_->Hint);
    const std::vector<TChildForm*> windows = DrawingWindows();
    for (TChildForm* child : windows) {
        child->ScrollView()->viewport()->setCursor(ToolCursor(currentTool_->Cursor));
        // Qt shows the status tip as a temporary message while the mouse is over the view.
        child->ScrollView()->viewport()->setStatusTip(hint);
    }
    // Panel 0 shows the new hint now, also when the tool was chosen without the mouse; a hint
    // the mouse left there would be the old tool's.
    if (!windows.empty()) {
        statusBar()->clearMessage();
        SetStatusText(0, hint);
    }
}

// Each flag builds on the one before: markup asks the child only when drawingWindow is true, and
// that already means the pointer is not null.
TMenuState TMainForm::MenuState() const {
    TMenuState state;
    state.anyWindow = !mdi_->subWindowList().isEmpty();
    TChildForm* child = ActiveDrawingWindow();
    state.drawingWindow = state.anyWindow && child != nullptr;
    state.markup = state.drawingWindow && child->OpenForMarkup();
    return state;
}

void TMainForm::UpdateMenuItems() {
    commands_.Update(MenuState());
}

// ---- options ---------------------------------------------------------------------------------

void TMainForm::SetShowColours(bool on) {
    Options.showColours = on;
    for (TChildForm* child : DrawingWindows())
        child->ApplyPaper();
    UpdateMenuItems(); // the paper colour follows
}

// ---- printing --------------------------------------------------------------------------------

QPrinter& TMainForm::Printer() {
    // Made at the first use and then kept, so what is set on the printer carries over to the next
    // print.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void TMainForm::ArmWindowPrint() {
    if (!windowTool_)
        return;
    // The tool to go back to is noted only when coming from another tool. Arming twice would
    // otherwise make the window tool its own return tool.
    if (currentTool_ != windowTool_.get())
        windowTool_->ReturnTool = currentTool_;
    toolForm_->ReleaseButtons();
    SetCurrentTool(windowTool_.get());
    windowTool_->PrintWindow = true;
}

void TMainForm::PrintWindow(TChildForm* window, const TDevRect& rect) {
    ::PrintWindow(*this, *window, rect);
    // After printing, the tool from before comes back, or the zoom tool if none was noted.
    // Switching away also clears the armed flag through SetCurrentTool.
    TDrawTool* back = windowTool_->ReturnTool ? windowTool_->ReturnTool : zoomTool_.get();
    windowTool_->ReturnTool = nullptr;
    SetCurrentTool(back);
}

void TMainForm::ShowHelp(int) {
    // The help viewer of the desktop opens the file; it cannot be told a topic.
    if (!QFileInfo::exists(QString::fromStdString(helpFile_)) ||
        !Dialogs().OpenWithDesktop(helpFile_))
        Dialogs().Message("Cannot open help file \"" + helpFile_ + "\"", "");
}

// ---- settings --------------------------------------------------------------------------------

void TMainForm::LoadSettings() {
    // The present placement is filled in before the store is read, so LoadWindowSettings starts
    // from a usable one.
    if (!windowSettings_.mainWindow)
        windowSettings_.mainWindow = CurrentPlacement();
    LoadOptions(*store_, Options,
                [this](const std::string& face) { return IsInstalledFont(face); });
    LoadWindowSettings(*store_, windowSettings_);
    ChildWindowState = windowSettings_.childWindows;
    UpdateMenuItems(); // check marks of the options
}

void TMainForm::SaveSettings() {
    SaveOptions(*store_, Options);
}

TWindowPlacement TMainForm::CurrentPlacement() const {
    // For a maximised or minimised window the normal geometry is stored. A window of 800 by 600
    // that is maximised gives state 2 with 800 and 600, so restoring it later brings that size
    // back.
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    return {state, g.left(), g.top(), g.width(), g.height()};
}

void TMainForm::ApplyPlacement(const TWindowPlacement& p) {
    // A placement without a positive size changes the state alone. The geometry is set before the
    // state, so that it becomes the size the window returns to.
    if (p.width > 0 && p.height > 0)
        setGeometry(p.left, p.top, p.width, p.height);
    if (p.state == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (p.state == 1)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TMainForm::SaveWindowSettings() {
    windowSettings_.mainWindow = CurrentPlacement();
    windowSettings_.registerWindow = register_->Placement();
    windowSettings_.childWindows = ChildWindowState;
    ::SaveWindowSettings(*store_, windowSettings_);
}

// ---- events ----------------------------------------------------------------------------------

void TMainForm::FirstShow() {
    // Show events can come more than once, for instance after the window was hidden, but this
    // set-up must run a single time.
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    if (arguments_.empty())
        splash_->show();
    // The settings come before the tools, and the tools before SetZoomTool, which needs one to
    // select.
    LoadSettings();
    selectTool_ = std::make_unique<TSelectTool>();
    windowTool_ = std::make_unique<TWindowTool>();
    panTool_ = std::make_unique<TScrollTool>();
    zoomTool_ = std::make_unique<TZoomTool>();
    // The tools get functions instead of values, so a font size changed later in the options
    // applies to the next use, and the label dialog's lines are fetched when they are asked for.
    markupTools_ = std::make_unique<TMarkupTools>(
        [this] { return Options.fontSize; },
        [this](std::vector<std::string>& lines) { return labelTextForm_->Ask(lines); });
    SetZoomTool();
    if (windowSettings_.mainWindow)
        ApplyPlacement(*windowSettings_.mainWindow);
    if (!arguments_.empty())
        CloseSplash();
    UpdateMenuItems();
    // The files of the command line load once the frame is on the screen: a show event comes
    // before the window is mapped, and a long read here would leave the screen empty.
    QTimer::singleShot(0, this, &TMainForm::StartWhenShown);
}

// User input is held back while the frame paints, so no click or key can act before the command
// line has been carried out.
void TMainForm::StartWhenShown() {
    // The frame's own events first: it shows and paints before the first file is read.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ProcessCommandLine();
    UpdateMenuItems();
    startupDone_ = true;
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FirstShow();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    CloseSplash();
    // The active drawing's changes are noted in PackageModified now, because its window will be
    // gone by the time AskSavePackage runs.
    if (!PackagePath.empty()) {
        TChildForm* active = ActiveDrawingWindow();
        if (active && active->Drawing() && active->Drawing()->Modified)
            PackageModified = true;
    }
    // A drawing window whose save was cancelled or failed keeps the program open.
    if (!CloseAllWindows()) {
        event->ignore();
        return;
    }
    if (!AskSavePackage(*this)) {
        event->ignore();
        return;
    }
    // Settings are written only once nothing can stop the closing any more, so a cancelled close
    // leaves the store untouched.
    SaveWindowSettings();
    SaveSettings();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A scroll bar in the area means that a child window no longer fits, so the active one is
    // maximised again to the new size.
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
    // Keys such as Shift or the arrows carry no text and are not passed to the tool. Of longer
    // text, only the first UTF-16 unit is passed.
    if (currentTool_ && !event->text().isEmpty())
        currentTool_->KeyPress(event->text().at(0).unicode());
    QMainWindow::keyPressEvent(event);
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
    CloseSplash();
    QMainWindow::mousePressEvent(event);
}

// The text tool's caret is visible only while this window is active. Each event still goes to the
// base class, whatever was done with it here.
bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // The first activation brings a register that is showing forward again.
        if (!activatedOnce_) {
            activatedOnce_ = true;
            if (register_ && register_->isVisible())
                register_->raise();
        }
        if (markupTools_)
            markupTools_->Text.ShowCaret();
        UpdateMenuItems();
    } else if (event->type() == QEvent::WindowDeactivate && markupTools_) {
        markupTools_->Text.HideCaret();
    }
    return QMainWindow::event(event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// The files are taken one after another, so a later package replaces an earlier one. Endings are
// looked for in lower case, which lets ".KDW" pass as well; entries that are not local files are
// skipped.
void TMainForm::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const std::string path = url.toLocalFile().toStdString();
        const std::string lower = LowerAscii(path);
        if (lower.find(".kdw") != std::string::npos || lower.find(".dxf") != std::string::npos ||
            lower.find(".flx") != std::string::npos) {
            OpenDrawing(path);
        } else if (lower.find(".kdz") != std::string::npos ||
                   lower.find(".zip") != std::string::npos) {
            // As File > Open does with a package.
            CloseAllWindows();
            // Refusing to save ends the whole drop: the current package stays, and the remaining
            // files are not opened.
            if (!AskSavePackage(*this))
                break;
            // The old package is let go completely, first its path and then its engine, before the
            // new one is opened.
            SetPackage("");
            ReleasePackage(*this);
            if (OpenPackage(*this, path) && package_->Register.show)
                package_->Register.show();
        } else {
            Dialogs().Message("File Type not recognized !", "");
        }
    }
    event->acceptProposedAction();
}
