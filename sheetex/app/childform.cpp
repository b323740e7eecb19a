#include "childform.h"

#include "cursors.h"
#include "dialogs.h"
#include "drawing.h"
#include "drawingfile.h"
#include "layers.h"
#include "mainform.h"
#include "markuptools.h"
#include "messages.h"
#include "qtcanvas.h"
#include "scrollview.h"
#include "statusforms.h"
#include "xrefs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include <cstdio>

namespace {

TShiftState Shift(Qt::KeyboardModifiers modifiers) {
    TShiftState state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (modifiers & Qt::ControlModifier)
        state |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        state |= ssAlt;
    return state;
}

TMouseButton Button(Qt::MouseButton button) {
    switch (button) {
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    case Qt::RightButton:
        return TMouseButton::Right;
    default:
        return TMouseButton::Left;
    }
}

} // namespace

TChildForm::TChildForm(TMainForm* main, bool statusItem) : main_(main) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(" ");
    scrollView_ = new TScrollView(this);
    setWidget(scrollView_);

    drawing_ = NewWindowDrawing();
    drawing_->ColorMap = &main_->ColorMap;
    view_ = std::make_unique<TDrawView>(drawing_.get(), scrollView_);
    view_->Left = 0;
    view_->Top = 0;
    view_->XScale = 1;
    view_->YScale = -1;
    view_->SetPaper(main_->Options.showColours, TColor(main_->Options.paperColour));
    SyncDeviceSize();

    scrollView_->OnPaint = [this](QImage& image) { PaintDrawing(image); };
    scrollView_->OnBeginPass = [this] { return BeginPaintPass(); };
    scrollView_->OnPaintStrip = [this](QImage& image, const QRect& strip) {
        return PaintStrip(image, strip);
    };
    scrollView_->OnViewState = [this] {
        // Where the next paint will put the view, without moving it now.
        TViewState state{view_->Left, view_->Top, view_->XScale, view_->YScale};
        if (scrollView_->HorzVisible())
            state.left = view_->HomeLeft + scrollView_->HorzPosition() / view_->XScale;
        if (scrollView_->VertVisible())
            state.top = view_->HomeTop + scrollView_->VertPosition() / view_->YScale;
        return state;
    };
    scrollView_->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        MouseDown(b, m, x, y);
    };
    scrollView_->OnMouseMove = [this](Qt::KeyboardModifiers m, int x, int y) {
        MouseMove(m, x, y);
    };
    scrollView_->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        MouseUp(b, m, x, y);
    };
    scrollView_->OnWheel = [this](int delta, Qt::KeyboardModifiers m, QPoint p) {
        Wheel(delta, m, p);
    };
    scrollView_->OnKey = [this](QKeyEvent* event) { return Key(event); };
    scrollView_->OnClientResize = [this] { ClientResized(); };

    popup_ = new QMenu(this);
    popup_->addAction("&Zoom", main_, &TMainForm::SetZoomTool);
    popup_->addAction("&Pan", main_, &TMainForm::SetPanTool);
    popup_->addAction("Zoom &In", this, &TChildForm::ZoomIn);
    popup_->addAction("Zoom &Out", this, &TChildForm::ZoomOut);
    popup_->addAction("Zoom to &Fit", this, &TChildForm::ZoomAll);
    if (statusItem) {
        popup_->addSeparator();
        popup_->addAction("&Status ...", this, [this] { EditWindowStatus(*main_, *this); });
    }
    main_->ChildActivated = false;
}

TChildForm::~TChildForm() {
    for (TDrawTool* tool : main_->Tools())
        if (tool->View == view_.get())
            tool->Attach(nullptr, nullptr);
}

void TChildForm::SyncDeviceSize() {
    view_->DeviceWidth = scrollView_->ClientWidth();
    view_->DeviceHeight = scrollView_->ClientHeight();
}

int TChildForm::NormalDrawMode() const {
    return main_->Options.showColours ? 3 : 4;
}

void TChildForm::PrintPickedWindow(const TDevRect& rect) {
    main_->PrintWindow(this, rect);
}

bool TChildForm::OpenForMarkup() const {
    return drawing_ && drawing_->AnnotationsMerged;
}

void TChildForm::ShowToolStatus(const std::string& text) {
    main_->SetStatusText(1, QString::fromStdString(text));
}

void TChildForm::ToolChanged() {
    main_->UpdateMenuItems();
}

bool TChildForm::OpenFile(const std::string& path) {
    drawing_->Clear();
    scrollView_->Invalidate();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TMessages& messages = Messages();
    messages.ProgressCaption("Loading Quarrik Drawing ...");
    messages.ProgressPosition(0);
    messages.ProgressText("Reading \"" + path + "\"");
    messages.ProgressCancellable(true);
    messages.ProgressShow();
    const bool preferModel =
        (main_->ZipMode == 2 || main_->ZipMode == 3) && main_->Options.packagedXRefsView;
    // Events are handled between the reader's steps; the half-read drawing is not painted.
    scrollView_->SetPaintEnabled(false);
    const bool ok = LoadWindowDrawing(*drawing_, path, preferModel);
    scrollView_->SetPaintEnabled(true);
    const bool cancelled = !ok && messages.ProgressCancelled();
    messages.ProgressHide();
    messages.ProgressCancellable(false);
    if (cancelled) {
        // The user stopped the read: the window goes, quietly, and the file can be tried again.
        loadCancelled_ = true;
        QApplication::restoreOverrideCursor();
        close();
        return false;
    }
    if (!ok && IsDxfPath(path)) {
        // Nothing DXF could be read: no window shows the file.
        QApplication::restoreOverrideCursor();
        close();
        Dialogs().Message("Cannot Load DXF File \"" + path + "\"", "");
        return false;
    }
    if (ok) {
        setWindowTitle(drawing_->Name.empty() ? QFileInfo(QString::fromStdString(path)).baseName()
                                              : QString::fromLocal8Bit(drawing_->Name.c_str()));
        filePath_ = path;
        // Every layer the file brought can no longer be selected; only mark-up can.
        drawing_->LockAllLayers();
        markupLayer_ = drawing_->AddLayer("$REDLINE", 1, 0.001, 1);
        markupLayer_->ShowColor = true;
        markupLayer_->Locked = false;
        drawing_->Modified = false;
    } else {
        // The path stays unknown, so that opening it again tries again.
        QApplication::restoreOverrideCursor();
        Dialogs().Message("Cannot Load KDW File \"" + path + "\"", "");
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    drawing_->Modified = false;
    ApplyFont();
    drawing_->ComputeExtents();
    FitView();
    char text[64];
    std::snprintf(text, sizeof text, "%d objects", drawing_->EntityCount());
    main_->SetStatusText(1, text);
    main_->SetZoomTool();
    QApplication::restoreOverrideCursor();
    return ok;
}

void TChildForm::ApplyFont() {
    drawing_->SetFontName(main_->Options.fontName);
    // The text aspect is measured on an image canvas in the main window's face.
    QImage probe(8, 8, QImage::Format_RGB32);
    QPainter painter(&probe);
    TQtCanvas canvas(painter);
    TCanvas* previous = view_->Canvas;
    view_->Canvas = &canvas;
    view_->SetTextFont(main_->Options.fontName);
    view_->Canvas = previous;
}

void TChildForm::ApplyPaper() {
    view_->SetPaper(main_->Options.showColours, TColor(main_->Options.paperColour));
    scrollView_->Invalidate();
}

void TChildForm::PaintDrawing(QImage& image) {
    SyncDeviceSize();
    view_->SyncToScroll();
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    view_->Canvas = &canvas;
    view_->SetDrawMode(NormalDrawMode());
    drawing_->Draw(*view_);
    PaintSelectFrame(*view_);
    view_->Canvas = nullptr;
}

void TChildForm::PaintSelectFrame(TViewPort& view) {
    TSelectTool* select = main_->SelectTool();
    if (select) {
        if (main_->CurrentTool() == select && select->View == view_.get())
            select->DrawFrame(view);
        else if (select->View == view_.get())
            select->ForgetSelection();
    }
}

namespace {

// The share of the drawing's extents that the view's window takes in, 0 to 1.
double ShareOfExtents(const TDrawing& drawing, TViewPort& view) {
    view.UpdateWorldWindow();
    TPoint2 low, high;
    drawing.GetExtents(low, high);
    const double width = high.x - low.x;
    const double height = high.y - low.y;
    if (!(width > 0.0) || !(height > 0.0))
        return 1.0;
    const double left = std::max(low.x, std::min(view.Left, view.WorldRight));
    const double right = std::min(high.x, std::max(view.Left, view.WorldRight));
    const double bottom = std::max(low.y, std::min(view.Top, view.WorldBottom));
    const double top = std::min(high.y, std::max(view.Top, view.WorldBottom));
    if (right <= left || top <= bottom)
        return 0.0;
    return (right - left) / width * ((top - bottom) / height);
}

// The drawing pass of a window in slices. The entities to draw are found in the first slice, for
// the view at the start; any change to the view or the drawing drops the pass (the window
// invalidates), and a list that changed all the same starts the pass again.
//
// Finding them is one step that no event can break into, and its cost grows with what is found:
// for a window over half of a million-entity drawing it kept the next event waiting for most of
// a tenth of a second. A window over more than a sixteenth of the extents walks the whole list
// instead, a run at a time, and the drawing passes over what is outside (a few nanoseconds an
// entity); a window over all of them is drawn from the list anyway.
class TWindowPaintPass : public TPaintPass {
public:
    TWindowPaintPass(TChildForm& form, TDrawing& drawing, const TViewPort& view, QColor paper)
        : form_(form), drawing_(drawing), view_(view), paper_(paper), at_(drawing.Entities.end()) {
        view_.Canvas = nullptr;
    }

    bool Step(QImage& image, int budgetMs) override {
        QElapsedTimer clock;
        clock.start();
        if (!started_ || version_ != drawing_.Entities.Version()) {
            if (started_)
                image.fill(paper_);
            started_ = true;
            version_ = drawing_.Entities.Version();
            partial_ = false;
            const double share = ShareOfExtents(drawing_, view_);
            whole_ = share < 1.0 && share >= WalkFromShare ? WalkList()
                                                           : drawing_.CollectDrawn(view_, list_);
            next_ = 0;
            at_ = drawing_.Entities.begin();
            // Finding them may take the slice's time: drawing starts in the next one.
            if (clock.elapsed() >= budgetMs)
                return false;
        }
        QPainter painter(&image);
        TQtCanvas canvas(painter);
        view_.Canvas = &canvas;
        // Short runs of entities, the clock read between runs. A walk over part of the drawing
        // passes over most of its entities: it takes longer runs.
        constexpr size_t MaxRun = 1024;
        const size_t Run = whole_ && partial_ ? MaxRun : 128;
        const TDrawObj* run[MaxRun];
        for (;;) {
            size_t count = 0;
            if (whole_) {
                for (const auto end = drawing_.Entities.end(); count < Run && at_ != end; ++at_)
                    run[count++] = *at_;
                if (count == 0)
                    break;
                drawing_.DrawRun(view_, {run, count});
            } else {
                count = std::min(Run, list_.size() - next_);
                if (count == 0)
                    break;
                drawing_.DrawRun(view_, {list_.data() + next_, count});
                next_ += count;
            }
            if (clock.elapsed() >= budgetMs) {
                view_.Canvas = nullptr;
                return false;
            }
        }
        form_.PaintSelectFrame(view_);
        view_.Canvas = nullptr;
        return true;
    }

private:
    static constexpr double WalkFromShare = 1.0 / 16.0;

    bool WalkList() {
        list_.clear();
        partial_ = true;
        return true;
    }

    TChildForm& form_;
    TDrawing& drawing_;
    TViewPort view_;
    QColor paper_;
    bool started_ = false;
    bool whole_ = false;
    bool partial_ = false;
    std::uint64_t version_ = 0;
    std::vector<const TDrawObj*> list_;
    size_t next_ = 0;
    TDLList<TDrawObj>::const_iterator at_;
};

} // namespace

std::unique_ptr<TPaintPass> TChildForm::BeginPaintPass() {
    // A small drawing is drawn whole at once: no older picture flashes first.
    if (drawing_->EntityCount() < slicedFrom_)
        return nullptr;
    SyncDeviceSize();
    view_->SyncToScroll();
    view_->SetDrawMode(NormalDrawMode());
    return std::make_unique<TWindowPaintPass>(*this, *drawing_, *view_, scrollView_->Background());
}

bool TChildForm::PaintStrip(QImage& image, const QRect& strip) {
    // The selection frame is drawn over the whole picture: with a selection, all is drawn again.
    if (drawing_->SelectionCount() > 0)
        return false;
    SyncDeviceSize();
    view_->SyncToScroll();
    QPainter painter(&image);
    painter.setClipRect(strip);
    painter.translate(strip.topLeft());
    TQtCanvas canvas(painter);
    // The same mapping, with the strip's corner as the device origin and its size as the area,
    // so that only what meets the strip is visited.
    TViewPort part = *view_;
    part.Canvas = &canvas;
    part.SetDrawMode(NormalDrawMode());
    part.Left += strip.left() / part.XScale;
    part.Top += strip.top() / part.YScale;
    part.DeviceWidth = strip.width();
    part.DeviceHeight = strip.height();
    drawing_->Draw(part);
    return true;
}

void TChildForm::ZoomIn() {
    repeatZoom_ = TRepeatZoom::In;
    SyncDeviceSize();
    view_->ZoomIn();
    view_->Repaint();
}

void TChildForm::ZoomOut() {
    repeatZoom_ = TRepeatZoom::Out;
    SyncDeviceSize();
    view_->ZoomOut();
    view_->Repaint();
}

void TChildForm::ZoomAll() {
    repeatZoom_ = TRepeatZoom::None;
    FitView();
}

void TChildForm::FitView() {
    // The fitted drawing needs no scroll bars: it is fitted into the area they leave.
    scrollView_->ReleaseScrollBars();
    SyncDeviceSize();
    view_->ZoomFit();
    view_->UpdateScrollBars();
    scrollView_->Invalidate();
}

void TChildForm::Wheel(int delta, Qt::KeyboardModifiers modifiers, QPoint position) {
    SyncDeviceSize();
    const bool inside =
        QRect(0, 0, scrollView_->ClientWidth(), scrollView_->ClientHeight()).contains(position);
    if (!(modifiers & Qt::ShiftModifier) && inside) {
        const TDevPoint point{position.x(), position.y()};
        if (delta > 0)
            view_->ZoomInAt(point, true);
        else
            view_->ZoomOutAt(point, true);
    } else if (delta > 0) {
        view_->ZoomIn();
    } else {
        view_->ZoomOut();
    }
    view_->Repaint();
}

void TChildForm::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
    SyncDeviceSize();
    TDrawTool* tool = main_->CurrentTool();
    if (button == Qt::MiddleButton && tool == main_->PanTool()) {
        if (repeatZoom_ == TRepeatZoom::In)
            ZoomIn();
        else if (repeatZoom_ == TRepeatZoom::Out)
            ZoomOut();
        return;
    }
    repeatZoom_ = TRepeatZoom::None;
    if (tool)
        tool->MouseDown(Button(button), Shift(modifiers), x, y);
}

void TChildForm::MouseMove(Qt::KeyboardModifiers modifiers, int x, int y) {
    const TPoint2 world = view_->DeviceToWorld({x, y});
    char text[128];
    std::snprintf(text, sizeof text, "(%f, %f)", world.x, world.y);
    main_->SetStatusText(1, text);
    if (TDrawTool* tool = main_->CurrentTool())
        tool->MouseMove(Shift(modifiers), x, y);
}

void TChildForm::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
    if (TDrawTool* tool = main_->CurrentTool())
        tool->MouseUp(Button(button), Shift(modifiers), x, y);
    main_->UpdateMenuItems();
}

bool TChildForm::Key(QKeyEvent* event) {
    TDrawTool* tool = main_->CurrentTool();
    if (!tool)
        return false;
    // Key codes as the tools know them: Delete 46, Escape 27, Enter 13, Backspace 8.
    int code = 0;
    switch (event->key()) {
    case Qt::Key_Delete:
        code = 46;
        break;
    case Qt::Key_Escape:
        code = 27;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Backspace:
        code = 8;
        break;
    default:
        code = event->key() < 0x80 ? event->key() : 0;
        break;
    }
    if (code)
        tool->KeyDown(code, Shift(event->modifiers()));
    char16_t character = 0;
    if (code == 27 || code == 13 || code == 8)
        character = char16_t(code);
    else if (!event->text().isEmpty() && event->text().at(0).unicode() > 31)
        character = event->text().at(0).unicode();
    if (character)
        tool->KeyPress(character);
    return code != 0 || character != 0;
}

void TChildForm::FormActivate() {
    repeatZoom_ = TRepeatZoom::None;
    if (firstActivation_) {
        firstActivation_ = false;
        if (main_->ChildWindowState == 2)
            showMaximized();
        FitView();
    }
    for (TDrawTool* tool : main_->Tools())
        tool->Attach(view_.get(), this);
    if (TDrawTool* tool = main_->CurrentTool()) {
        scrollView_->viewport()->setCursor(ToolCursor(tool->Cursor));
        scrollView_->viewport()->setStatusTip(QString::fromStdString(tool->Hint));
    }
    if (TMarkupTools* tools = main_->MarkupTools())
        tools->Text.ShowCaret();
    main_->UpdateMenuItems();
    main_->ChildActivated = true;
}

void TChildForm::FormDeactivate() {
    if (TMarkupTools* tools = main_->MarkupTools())
        tools->Text.HideCaret();
}

void TChildForm::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    if (!firstShow_)
        return;
    firstShow_ = false;
    QWidget* area = mdiArea() ? mdiArea()->viewport() : nullptr;
    if (!area || isMaximized() || isMinimized())
        return;
    // Landscape sheet proportions, 140 wide to 100 high, as far as the whole window, frame and
    // title bar included, stays inside the area from where it was placed.
    const QRect client = contentsRect();
    const int frameW = width() - client.width();
    const int frameH = height() - client.height();
    const int roomW = area->width() - x() - frameW;
    const int roomH = area->height() - y() - frameH;
    if (client.width() * 100 / 140 <= roomH)
        resize(width(), client.width() * 100 / 140 + frameH);
    else if (client.height() * 140 / 100 <= roomW)
        resize(client.height() * 140 / 100 + frameW, height());
}

void TChildForm::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    if (main_->ChildActivated && !isMinimized())
        main_->ChildWindowState = isMaximized() ? 2 : 0;
}

void TChildForm::ClientResized() {
    // A view zoomed out to the whole drawing is fitted again into the new size.
    if (!view_)
        return;
    SyncDeviceSize();
    view_->UpdateScrollBars();
}

void TChildForm::closeEvent(QCloseEvent* event) {
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    for (TDrawTool* tool : main_->Tools())
        tool->Attach(nullptr, nullptr);
    QMdiSubWindow::closeEvent(event);
    // The window has left the area's list: the menus and the status bar follow.
    if (event->isAccepted())
        main_->WindowClosed(this);
}

void TChildForm::ViewLayers() {
    repeatZoom_ = TRepeatZoom::None;
    TLayerDlg dialog(main_, *drawing_, main_->ColorMap);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.Apply(*drawing_);
    view_->Repaint();
}

void TChildForm::ViewXRefs() {
    repeatZoom_ = TRepeatZoom::None;
    std::vector<std::string> selected;
    {
        TXRefDlg dialog(*main_, *drawing_);
        if (dialog.exec() != QDialog::Accepted)
            return;
        selected = dialog.SelectedPaths();
    }
    for (const std::string& path : selected)
        OpenXRef(*main_, path);
}

void TChildForm::contextMenuEvent(QContextMenuEvent* event) {
    popup_->popup(event->globalPos());
}
