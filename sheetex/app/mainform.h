#pragma once
// The main frame of Sheetex: an MDI window with the program-wide state (model or package,
// current tool, options, colour map), menus, tool bar, status bar and the settings store.

#include "colours.h"
#include "command.h"
#include "commandline.h"
#include "drawtools.h"
#include "settings.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPrinter;
class QToolBar;
class TChildForm;
class TDrawRegForm;
class TDwgStatusForm;
class TPackageSession;
class TLabelTextForm;
class TToolForm;
struct TMarkupTools;
class TProgressDlg;
class TReportForm;
class TQtMessages;
class TSelectModelDlg;
class TStatusCodesForm;
class TSplashForm;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* Title = "Quarrik Drawing Viewer";

    // The store defaults to QSettings ("QUARRIK", "Sheetex"); arguments are the command line
    // without the program name.
    explicit TMainForm(std::vector<std::string> arguments = {},
                       std::unique_ptr<TSettingsStore> store = nullptr);
    ~TMainForm() override;

    // The first-show sequence (settings, tools, placement, command line) runs once; the
    // program calls it through showEvent, tests may call it without showing the window.
    void FirstShow();
    // The command line has been processed (once the frame was on the screen).
    bool StartupDone() const { return startupDone_; }

    bool OpenDrawing(const std::string& path);
    // Shows a text report: activates the report window of the same full path, else opens a new
    // one. False for a missing or unreadable file.
    bool OpenReport(const std::string& path);
    void SetModel(const std::string& folder);
    void SetPackage(const std::string& name);
    void ProcessCommandLine();
    // Closes every window, the last first; false when one stayed open (its save was cancelled
    // or failed), and the windows before it stay open too.
    bool CloseAllWindows();
    // Opens the drawing's window for mark-up and merges its annotation file; with no window
    // showing the drawing, opens the annotation file in a window of its own.
    void LoadDrawingNotes(const std::string& path);
    // The Window menu's arrangements of the drawing windows (minimized windows stay where
    // they are); start-up tiles horizontally.
    void CascadeWindows();
    void TileWindows(bool horizontal);
    // One cascade step: a window's title bar and frame.
    int CascadeStep() const;

    void SetZoomTool();
    void SetPanTool();
    void SetSelectTool();
    // Tool > Mark-Up: the text tool current, its palette button down, the palette shown.
    void SetMarkupTool();
    // Any other tool than the window tool disarms a window print.
    void SetCurrentTool(TDrawTool* tool);
    void UpdateToolCursors();
    // Asks every command for its state (enabled, visible, checked).
    void UpdateMenuItems();
    TMenuState MenuState() const;
    // A drawing or report window has closed: with no window left the status bar is cleared.
    void WindowClosed(QMdiSubWindow* window);
    // Show colours on or off: every drawing view is switched.
    void SetShowColours(bool on);

    // The printer of File > Print, its preview and set-up (made when first needed).
    QPrinter& Printer();
    // The window tool becomes current, armed for printing the window the user drags next; the
    // tool current before comes back after the print.
    void ArmWindowPrint();
    // Prints a device rectangle of a drawing window's view (the armed window tool's pick), then
    // makes the tool current before arming current again.
    void PrintWindow(TChildForm* window, const TDevRect& rect);

    void LoadSettings();
    void SaveSettings();
    void SaveWindowSettings();

    // Program-wide state.
    std::string ModelPath;
    std::string PackagePath;
    int ZipMode = 0;
    bool PackageModified = false;
    // The folder the package under review is unpacked into (set by the package engine); the
    // references dialog shows it as the package's name.
    std::string PackageTempFolder;
    int ChildWindowState = 0; // 0 normal, 2 maximized
    bool ChildActivated = false;
    TSheetexOptions Options;
    TColorMap ColorMap;

    TDrawTool* CurrentTool() const { return currentTool_; }
    TSelectTool* SelectTool() const { return selectTool_.get(); }
    TWindowTool* WindowTool() const { return windowTool_.get(); }
    TScrollTool* PanTool() const { return panTool_.get(); }
    TZoomTool* ZoomTool() const { return zoomTool_.get(); }
    std::vector<TDrawTool*> Tools() const;
    TMarkupTools* MarkupTools() const { return markupTools_.get(); }
    TToolForm* ToolForm() const { return toolForm_; }
    TLabelTextForm* LabelTextForm() const { return labelTextForm_; }
    QToolBar* ToolBar() const { return toolBar_; }

    QMdiArea* MdiArea() const { return mdi_; }
    std::vector<TChildForm*> DrawingWindows() const;
    std::vector<TReportForm*> ReportWindows() const;
    TChildForm* ActiveDrawingWindow() const;
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString& text);
    TSplashForm* Splash() const { return splash_; }
    TProgressDlg* Progress() const { return progress_; }
    const TCommandContainer& Commands() const { return commands_; }
    const TWindowSettings& WindowSettings() const { return windowSettings_; }
    // The package engine and the package state around it.
    TPackageSession& Package() const { return *package_; }
    TSettingsStore& Store() const { return *store_; }
    // The system window colour (the paper colour's default, and the background without colours).
    static TColor SystemWindowColour();
    // The first installed of "Lucida Sans Typewriter", "Lucida Console", else "Courier New".
    static std::string StartupFontName();
    bool IsInstalledFont(const std::string& face) const;
    // Help context: opens the help file with the desktop's handler.
    void ShowHelp(int context);
    const std::string& HelpFile() const { return helpFile_; }
    void CloseSplash();
    // The register's long-lived forms, made once with the main window.
    TDrawRegForm* DrawRegister() const { return register_; }
    TSelectModelDlg* SelectModelDlg() const { return selectModel_; }
    TStatusCodesForm* StatusCodesForm() const { return statusCodes_; }
    TDwgStatusForm* DwgStatusForm() const { return dwgStatus_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void UpdateCaption(const std::string& suffix);
    void SubWindowActivated(QMdiSubWindow* window);
    void ApplyPlacement(const TWindowPlacement& placement);
    TWindowPlacement CurrentPlacement() const;
    // The windows to arrange, the front one first, and the room they have (above a row of
    // minimized windows, if any).
    std::vector<QMdiSubWindow*> ArrangedWindows() const;
    QSize ArrangeArea() const;

    std::vector<std::string> arguments_;
    std::unique_ptr<TSettingsStore> store_;
    TWindowSettings windowSettings_;
    QMdiArea* mdi_;
    QLabel* panel0_;
    QLabel* panel1_;
    QToolBar* toolBar_ = nullptr;
    TCommandContainer commands_;
    TSplashForm* splash_;
    TProgressDlg* progress_;
    std::unique_ptr<TQtMessages> messages_;
    std::unique_ptr<TPackageSession> package_;
    std::unique_ptr<TSelectTool> selectTool_;
    std::unique_ptr<TWindowTool> windowTool_;
    std::unique_ptr<TScrollTool> panTool_;
    std::unique_ptr<TZoomTool> zoomTool_;
    std::unique_ptr<TMarkupTools> markupTools_;
    TToolForm* toolForm_ = nullptr;
    TLabelTextForm* labelTextForm_ = nullptr;
    TDrawTool* currentTool_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    TChildForm* lastActive_ = nullptr;
    std::string helpFile_;
    void StartWhenShown();
    bool firstShowDone_ = false;
    bool startupDone_ = false;
    bool activatedOnce_ = false;
    // Drawing windows made so far: a new window takes the next place of the cascade.
    int windowsCreated_ = 0;
    TSelectModelDlg* selectModel_ = nullptr;
    TDrawRegForm* register_ = nullptr;
    TStatusCodesForm* statusCodes_ = nullptr;
    TDwgStatusForm* dwgStatus_ = nullptr;
};
