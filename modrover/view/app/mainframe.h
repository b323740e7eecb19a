#pragma once
// The main window: the MDI area of document windows, menus, the tool bar with the view-direction
// drop-down, the status bar, the recent-file list and the window's placement.

#include <QMainWindow>
#include <QStringList>
#include <functional>

class CChildFrame;
class CModelBrowser;
class CModroverDoc;
class CModroverView;
class QAction;
class QDialog;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QToolButton;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(const QString& language, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Opens a model in one window per stored view record (one window when it has none). A model
    // already open is brought to the front. Returns false (after a message) when refused.
    bool OpenDocumentFile(const QString& path, bool quiet = false);
    // The window placement from the settings ("Window" section).
    void PlaceFromSettings();

    QMdiArea* MdiArea() const { return mdi_; }
    CChildFrame* ActiveFrame() const;
    CModroverView* ActiveView() const;
    QStringList RecentFiles() const;
    // The drop-down's ten direction commands, in menu order.
    QList<QAction*> DirectionActions() const { return directionActions_; }
    QAction* Action(int id) const;
    CModelBrowser* Browser() const { return browser_; }
    // One page of the view: rendered off screen at the page's resolution in the window's
    // proportions (at the window's size for a preview), centred in the page less 100 pixels all
    // round. False when nothing could be rendered.
    static bool PrintView(CModroverView* view, QPrinter* printer, bool preview);
    // The size of the off-screen frame for a page area (the printable area less 100 pixels all
    // round) and a window of `client` pixels: the window's size in a preview, else as large as
    // the area allows in the window's proportions.
    static QSize PrintImageSize(const QSize& area, const QSize& client, bool preview);
    // Where an image of that size goes on the page: the largest rectangle of its proportions
    // within the area, centred in it and offset by the 100-pixel margin.
    static QRect PrintTarget(const QSize& area, const QSize& image);
    // The print preview of the active view (modal); `shown` is called with the open dialog.
    void PrintPreview(const std::function<void(QDialog&)>& shown = {});
    // Places the minimised document windows side by side along the bottom of the MDI area, left
    // to right in the order they were opened, rows going upwards when one is full.
    void ArrangeIcons();
    // The drawings folder command of the active document; `chosen` replaces the folder dialog.
    void ChooseDrawingsFolder(const QString* chosen = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void MakeActions();
    void MakeMenus();
    void MakeToolBar();
    void UpdateActions();
    void UpdateRecentMenu();
    void AddRecentFile(const QString& path);
    CChildFrame* NewFrame(CModroverDoc* doc, const class KelViewParams* record);
    void Open();
    void Save(bool as);
    void Print(bool preview);
    void Help();
    void About();
    QAction* AddCommand(int id, const QString& text, const QString& tip = QString());

    QString language_;
    QMdiArea* mdi_;
    QList<CModroverDoc*> docs_;
    QMap<int, QAction*> actions_;
    QList<QAction*> directionActions_;
    QList<QAction*> recentActions_;
    QList<QAction*> documentActions_;
    QMenu* recentMenu_ = nullptr;
    QMenu* viewsMenu_ = nullptr;
    CModelBrowser* browser_ = nullptr;
};
