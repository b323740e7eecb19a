#pragma once
// A drawing window: owns one drawing and one drawing view on a scroll view, loads the file,
// paints it, and turns mouse, wheel and keys into calls on the current tool or on the view.

#include "drawtools.h"
#include "drawview.h"

#include <QMdiSubWindow>

#include <memory>
#include <string>

class QMenu;
class QAction;
class TDrawing;
class TLayerDef;
class TMainForm;
class TScrollView;

class TPaintPass;
class TViewPort;

class TChildForm : public QMdiSubWindow, public TToolWindow {
    Q_OBJECT
public:
    enum class TRepeatZoom { None, In, Out };

    TChildForm(TMainForm* main, bool statusItem);
    ~TChildForm() override;

    // False when the file could not be read. A DXF file that could not be read closes the
    // window; any other leaves it open and empty.
    bool OpenFile(const std::string& path);
    // The user cancelled the read of OpenFile; the window has closed.
    bool LoadCancelled() const { return loadCancelled_; }
    void ZoomIn();
    void ZoomOut();
    void ZoomAll();
    // The layers and external-references dialogs for this window's drawing.
    void ViewLayers();
    void ViewXRefs();
    // Colour mode and background follow the main window's options.
    void ApplyPaper();
    void ApplyFont();
    // Called by the main window when this window becomes the active one.
    void FormActivate();
    void FormDeactivate();

    // The wheel in client co-ordinates (delta > 0 zooms in).
    void Wheel(int delta, Qt::KeyboardModifiers modifiers, QPoint position);

    TDrawing* Drawing() const { return drawing_.get(); }
    TDrawView* View() const { return view_.get(); }
    TScrollView* ScrollView() const { return scrollView_; }
    TLayerDef* MarkupLayer() const { return markupLayer_; }
    const std::string& FilePath() const { return filePath_; }
    TRepeatZoom RepeatZoom() const { return repeatZoom_; }
    QMenu* PopupMenu() const { return popup_; }
    // The status bar text this window last gave (panel 1).
    bool OpenForMarkup() const;

    // Annotations. SaveChanges writes the mark-up of a changed drawing to its annotation file
    // beside it (removes that file when no mark-up is left); false, with the drawing still
    // changed, when that failed. SaveAnnotations writes the mark-up layer to any notes file.
    // LoadNotes opens the drawing for mark-up and merges the notes file once, if it exists.
    bool SaveChanges();
    bool SaveAnnotations(const std::string& path);
    void LoadNotes(const std::string& notesPath);
    // Asks "Save Changes to Drawing ?" for a changed drawing: true when the window may close.
    bool QueryClose();
    // The clipboard: the selected mark-up as KDW text and a picture of the selection; Cut also
    // deletes the selected mark-up; Paste reads KDW text into the mark-up layer.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // TToolWindow
    TScrollView& ToolScrollView() override { return *scrollView_; }
    void ShowToolStatus(const std::string& text) override;
    void ToolChanged() override;
    int NormalDrawMode() const override;
    void PrintPickedWindow(const TDevRect& rect) override;

    // Draws the drawing into an image the size of the client area (the paint handler).
    void PaintDrawing(QImage& image);
    // The same picture a slice at a time, and one strip of it (see TScrollView).
    std::unique_ptr<TPaintPass> BeginPaintPass();
    bool PaintStrip(QImage& image, const QRect& strip);
    // The selection frame of the select tool, drawn over the finished picture.
    void PaintSelectFrame(TViewPort& view);
    // Drawings of at least this many entities are drawn in slices between events.
    static constexpr int SlicedFrom = 20000;
    void SetSlicedFrom(int entities) { slicedFrom_ = entities; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    bool Key(QKeyEvent* event);
    void SyncDeviceSize();
    // Fits the drawing into the whole client area and sets the scroll bars to match.
    void FitView();
    // The view follows a new client size (the Fit after zooming out to the limit too).
    void ClientResized();

    TMainForm* main_;
    TScrollView* scrollView_;
    QMenu* popup_;
    std::unique_ptr<TDrawing> drawing_;
    std::unique_ptr<TDrawView> view_;
    TLayerDef* markupLayer_ = nullptr;
    std::string filePath_;
    TRepeatZoom repeatZoom_ = TRepeatZoom::None;
    bool firstActivation_ = true;
    bool firstShow_ = true;
    bool loadCancelled_ = false;
    int slicedFrom_ = SlicedFrom;
};
