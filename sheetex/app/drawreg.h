#pragma once
// The drawing register ("Quarrik Drawing Register"): the drawings of the current model or
// package, one page per category, with the reports and (in a package) the other files. It opens
// and prints the selected drawings, fills a new package, and shows and sets review statuses.

#include "drawlist.h"
#include "settings.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QTabWidget;
class TDrawListView;
class TMainForm;
class TZipTool;

class TDrawRegForm : public QDialog {
    Q_OBJECT
public:
    explicit TDrawRegForm(TMainForm* main);
    ~TDrawRegForm() override;

    // The package engine of the open package (none with a model).
    void SetPackageEngine(TZipTool* tool) { tool_ = tool; }
    TZipTool* PackageEngine() const { return tool_; }

    // Mode 0 model, 1 package being filled, 2 package under review, 3 review copy: the main
    // window's ZipMode, the two left buttons and the lists' pop-up menu follow it.
    void SetZipMode(int mode);
    int ZipMode() const;
    // Folder whose "kdw" lists are read, with the record version; sets the caption.
    void SetRegisterFolder(const std::string& folder, const std::string& version);
    const std::string& RegisterFolder() const { return folder_; }
    const std::string& Version() const { return version_; }
    // The register folder's parent (with a trailing separator) and its last component.
    const std::string& ParentFolder() const { return parentFolder_; }
    const std::string& FolderName() const { return folderName_; }

    // Restores the register if minimized, shows it and brings it forward.
    void ShowRegister();
    // Reloads the active page when the register is visible.
    void RefreshPage();
    // Reloads the active page (F5, changing pages).
    void PageControlChange();
    bool ToggleOnTop();
    // Activates the page of a key ("1" or "gas" .. "14" or "nfit"); false for other keys.
    bool SelectPage(const std::string& key);

    void ButtonOpenClick();
    void ButtonPrintClick();
    void ButtonAddClick();
    void ButtonRemoveClick();
    bool OpenListedDrawing(const std::string& name);
    bool OpenListedReport(const std::string& name);
    // After annotations were saved: the state image of the drawing's row on the current page.
    void UpdateNotesState(const std::string& name);

    // Statuses: code n for a row of the current page (-1 = every selected row).
    void SetRowStatus(int row, int n);
    void SetSelectionStatus(int n);
    // The status of the first row whose caption begins with the name: the current page, then
    // G.A.s, Views, Templates, Fits, Shaft and Wrap-Around.
    std::string FindStatus(const std::string& name) const;
    // Code n for the drawing of that name, found as FindStatus finds it (the status dialog of a
    // drawing window sets its own drawing).
    bool SetDrawingStatus(const std::string& name, int n);
    // The register pop-up "&Status ...": the status dialog for the selection.
    void EditSelectionStatus();

    // The list of the active page, or none (the "StdFit" page has none).
    TDrawListView* CurrentList() const { return current_; }
    // The list of a page key ("gas" .. "nfit", "std", "rep", "misc"), or none.
    TDrawListView* List(const std::string& key) const;
    QTabWidget* Pages() const { return pages_; }
    QString PageLabel() const;
    QPushButton* LeftButton() const { return leftButton_; }
    QPushButton* RightButton() const { return rightButton_; }
    QMenu* ListMenu() const { return listMenu_; }
    TWindowPlacement Placement() const;

    // The program-wide sort column: -1 = the captions; set by clicking a column header.
    static int SortColumn;

    // Seams: the print dialog of a batch (false = cancelled), and the program the desktop opens
    // FelixCad drawings with (empty = none).
    std::function<bool(QPrinter&)> PrintDialog;
    std::function<std::string()> FindFelixCad;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // F2 closes the register, F5 reloads the page; any key updates the buttons.
    bool Key(int key);
    struct TPage {
        std::string key;
        const TCategory* category = nullptr;
        QString label;
        QWidget* widget = nullptr;
        QLabel* caption = nullptr;
        TDrawListView* list = nullptr;
    };

    void AddPage(const char* tab, const std::string& key, const TCategory* category,
                 const QString& label, const QStringList& headers);
    const TPage* PageOf(const TDrawListView* list) const;
    TRegisterSource Source() const;
    void LoadPage(TPage& page);
    void LoadDrawingPage(TPage& page);
    void LoadReports(TPage& page);
    void LoadMisc(TPage& page);
    void UpdateLabel(const TPage& page);
    void UpdateButtons();
    void HeaderClicked(TDrawListView* list, int section);
    void DoubleClicked(TDrawListView* list);
    void ListMenuRequested(TDrawListView* list, const QPoint& position);
    // The rows of the selection that may be opened or printed: those in the package (every row
    // in mode 0). False (with the message) when the first selected row is not in the package.
    bool TakenRows(std::vector<int>& rows) const;
    bool OpenRow(TPage& page, int row);
    bool OpenMiscFile(const std::string& name);
    // The path of a listed drawing, extracted in package modes (empty when that failed).
    std::string DrawingPath(const TPage& page, const std::string& name) const;
    void PrintFelixCad(const TPage& page, const std::vector<int>& rows);
    bool ApplyStatus(TPage& page, const std::vector<std::size_t>& rows, int n);
    void FormClose();

    TMainForm* main_;
    TZipTool* tool_ = nullptr;
    std::string folder_;
    std::string parentFolder_;
    std::string folderName_;
    std::string version_ = "97";
    std::vector<TPage> pageList_;
    QTabWidget* pages_;
    TDrawListView* current_ = nullptr;
    QPushButton* leftButton_;
    QPushButton* rightButton_;
    QMenu* listMenu_;
    bool firstActivation_ = true;
    bool landscapeSet_ = false;
};
