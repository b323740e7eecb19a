#pragma once
// The scrolling paint control of a drawing window. Scroll bars step 100 pixels and track live;
// the drawing is painted into a cached image, and the tools' rubber bands are drawn over that
// image instead of being inverted onto the screen, so moving a band never redraws the drawing.
// On big drawings the window stays quick: a scroll moves the cached picture and draws only the
// strip it uncovers, and after a zoom the old picture is shown scaled at once while the new one
// is drawn in slices between events (a newer change drops the older pass).

#include "drawview.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QRegion>

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The view a picture was drawn for: enough to show an older picture moved and scaled into the
// current view until the exact one is drawn.
struct TViewState {
    double left = 0.0;
    double top = 0.0;
    double xScale = 1.0;
    double yScale = -1.0;
};

// A drawing pass done a slice at a time, between events.
class TPaintPass {
public:
    virtual ~TPaintPass() = default;
    // Draws on into the image until about budgetMs milliseconds are spent; true when the
    // picture is complete.
    virtual bool Step(QImage& image, int budgetMs) = 0;
};

// A provisional shape shown over the drawing (device pixels). Outlines invert what is under
// them (dotted for rubber bands, solid for strokes not yet finished); a text is drawn on its
// baseline at a in the font and its colour.
struct TRubberShape {
    enum Kind { Rect, Line, Ellipse, Polyline, Text } kind = Rect;
    TDevPoint a{0, 0};
    TDevPoint b{0, 0};
    bool dotted = true;
    std::vector<TDevPoint> points;
    std::u16string text;
    TFontSpec font;

    bool operator==(const TRubberShape&) const = default;
};

class TScrollView : public QAbstractScrollArea, public TScrollModel {
    Q_OBJECT
public:
    static constexpr int ScrollStep = 100;

    explicit TScrollView(QWidget* parent = nullptr);

    // TScrollModel
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetHorzRange(int range) override;
    void SetVertRange(int range) override;
    int HorzPosition() const override;
    int VertPosition() const override;
    void SetHorzPosition(int position) override;
    void SetVertPosition(int position) override;
    bool HorzVisible() const override;
    bool VertVisible() const override;
    void SetPaintEnabled(bool enabled) override { paintEnabled_ = enabled; }
    void Invalidate() override;
    void Repaint() override;
    void SetBackground(bool showColors, TColor paper) override;
    // The caret: an inverted bar, shown over the drawing like the rubber bands.
    void CreateCaret(int width, int height) override;
    void SetCaretPos(int x, int y) override;
    void ShowCaret() override;
    void HideCaret() override;
    void DestroyCaret() override;

    bool PaintEnabled() const { return paintEnabled_; }
    QColor Background() const { return background_; }
    int HorzRange() const { return horzRange_; }
    int VertRange() const { return vertRange_; }

    // Draws the drawing into the cached image (device pixels = logical pixels; the image
    // carries the screen's pixel ratio so lines stay sharp on high-DPI screens).
    std::function<void(QImage&)> OnPaint;
    // Renders the cache now (if stale) and gives it; for tests and exports of the screen.
    const QImage& Cache();

    // Drawing in slices (optional; without it, or when it gives no pass, a paint draws the whole
    // picture at once).
    std::function<std::unique_ptr<TPaintPass>()> OnBeginPass;
    // Draws the drawing into one rectangle of the image, the rest untouched; false when it
    // cannot (then the whole picture is drawn again).
    std::function<bool(QImage&, const QRect&)> OnPaintStrip;
    // The view the drawing would be drawn for now.
    std::function<TViewState()> OnViewState;
    // A pass is under way and the window shows an older picture.
    bool PassRunning() const { return pass_ != nullptr; }
    // The picture the window shows is the exact one.
    bool PictureExact() const { return cacheValid_; }
    // Milliseconds of drawing in each slice.
    void SetSliceBudget(int ms) { sliceMs_ = ms; }

    // Takes the scroll bars away at once (ranges 0), so that the client area is whole before
    // the drawing is fitted into it.
    void ReleaseScrollBars();
    // The client area changed size: the window or a scroll bar came or went.
    std::function<void()> OnClientResize;

    // Replaces the shapes. Only what changed is repainted: the shapes before the first one that
    // differs stay, and the boxes of the rest, old and new, are updated over the cached image.
    void SetRubber(std::vector<TRubberShape> shapes);
    void ClearRubber() { SetRubber({}); }
    const std::vector<TRubberShape>& Rubber() const { return rubber_; }
    // The area that shapes and caret asked to repaint since the last paint.
    const QRegion& PendingUpdate() const { return pendingUpdate_; }
    // The device box a shape can paint in.
    QRect ShapeBounds(const TRubberShape& shape) const;
    bool CaretVisible() const { return caretShown_ && caretSize_.isValid(); }
    QRect CaretRect() const { return QRect(caretPos_, caretSize_); }

    // Draws over the cached image (a new entity added to what is already drawn) and updates the
    // area; a stale cache is left to be rendered whole at the next paint.
    void PaintOnCache(const QRect& area, const std::function<void(QImage&)>& paint);

    // Mouse and keys in client co-ordinates, passed on to the drawing window.
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers, int, int)> OnMouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseUp;
    std::function<void(int, Qt::KeyboardModifiers, QPoint)> OnWheel;
    std::function<bool(QKeyEvent*)> OnKey;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateBars();
    void RenderCache();
    void UpdateArea(const QRegion& area);
    QSize CacheSize() const;
    TViewState CurrentState() const;
    void CancelPass();
    // The second image (a pass's picture, a scroll's moved one) at the window's size, cleared.
    void PrepareBack();
    // False when the drawing is drawn whole at once instead.
    bool StartPass();
    // One slice; true when the pass completed and its picture became the cache.
    bool StepPass(int budgetMs);
    void ContinuePass();
    void PaintInterim(QPainter& painter);
    bool ScrollCache(int dx, int dy);

    bool paintEnabled_ = true;
    bool cacheValid_ = false;
    bool releasing_ = false;
    int horzRange_ = 0;
    int vertRange_ = 0;
    QColor background_;
    QImage cache_;
    TViewState cacheState_;
    bool hasPicture_ = false;
    std::unique_ptr<TPaintPass> pass_;
    QImage back_;
    QImage spare_;
    TViewState passState_;
    QTimer passTimer_;
    // Short enough that an event that comes during a slice is answered soon.
    int sliceMs_ = 25;
    std::vector<TRubberShape> rubber_;
    QRegion pendingUpdate_;
    QPoint caretPos_;
    QSize caretSize_;
    bool caretShown_ = false;
};
