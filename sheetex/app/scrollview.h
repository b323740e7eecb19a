#pragma once
// The scrolling paint control of a drawing window. Scroll bars step 100 pixels and track live;
// the drawing is painted into a cached image, and the tools' rubber bands are drawn over that
// image instead of being inverted onto the screen, so moving a band never redraws the drawing.

#include "drawview.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QRegion>

#include <functional>
#include <string>
#include <vector>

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

    bool paintEnabled_ = true;
    bool cacheValid_ = false;
    bool releasing_ = false;
    int horzRange_ = 0;
    int vertRange_ = 0;
    QColor background_;
    QImage cache_;
    std::vector<TRubberShape> rubber_;
    QRegion pendingUpdate_;
    QPoint caretPos_;
    QSize caretSize_;
    bool caretShown_ = false;
};
