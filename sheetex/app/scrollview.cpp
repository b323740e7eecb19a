#include "scrollview.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>

TScrollView::TScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    background_ = palette().color(QPalette::Base);
    horizontalScrollBar()->setSingleStep(ScrollStep);
    verticalScrollBar()->setSingleStep(ScrollStep);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    // The view paints every pixel: no background erase, no flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setFocusProxy(this);
}

int TScrollView::ClientWidth() const {
    return viewport()->width();
}

int TScrollView::ClientHeight() const {
    return viewport()->height();
}

void TScrollView::UpdateBars() {
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setPageStep(std::max(1, ClientWidth()));
    v->setPageStep(std::max(1, ClientHeight()));
    h->setRange(0, std::max(0, horzRange_ - ClientWidth()));
    v->setRange(0, std::max(0, vertRange_ - ClientHeight()));
}

void TScrollView::SetHorzRange(int range) {
    horzRange_ = std::max(0, range);
    UpdateBars();
}

void TScrollView::SetVertRange(int range) {
    vertRange_ = std::max(0, range);
    UpdateBars();
}

int TScrollView::HorzPosition() const {
    return horizontalScrollBar()->value();
}

int TScrollView::VertPosition() const {
    return verticalScrollBar()->value();
}

void TScrollView::SetHorzPosition(int position) {
    horizontalScrollBar()->setValue(position);
}

void TScrollView::SetVertPosition(int position) {
    verticalScrollBar()->setValue(position);
}

bool TScrollView::HorzVisible() const {
    return horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum();
}

bool TScrollView::VertVisible() const {
    return verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
}

void TScrollView::Invalidate() {
    cacheValid_ = false;
    viewport()->update();
}

void TScrollView::Repaint() {
    cacheValid_ = false;
    viewport()->repaint();
}

void TScrollView::SetBackground(bool showColors, TColor paper) {
    background_ =
        showColors ? QColor(int(paper & 0xFF), int((paper >> 8) & 0xFF), int((paper >> 16) & 0xFF))
                   : palette().color(QPalette::Base);
    Invalidate();
}

void TScrollView::RenderCache() {
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size(std::max(1, ClientWidth()), std::max(1, ClientHeight()));
    if (cache_.size() != size * ratio || cache_.devicePixelRatio() != ratio) {
        cache_ = QImage(size * ratio, QImage::Format_RGB32);
        cache_.setDevicePixelRatio(ratio);
    }
    cache_.fill(background_);
    if (OnPaint)
        OnPaint(cache_);
    cacheValid_ = true;
}

const QImage& TScrollView::Cache() {
    const qreal ratio = viewport()->devicePixelRatioF();
    if (!cacheValid_ ||
        cache_.size() != QSize(std::max(1, ClientWidth()), std::max(1, ClientHeight())) * ratio)
        RenderCache();
    return cache_;
}

void TScrollView::ReleaseScrollBars() {
    horzRange_ = vertRange_ = 0;
    UpdateBars();
    // The area shows or hides its bars on a queued call after a range change; delivered now,
    // the client area is whole on return. Whoever releases the bars fits the drawing next.
    releasing_ = true;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    releasing_ = false;
}

bool TScrollView::viewportEvent(QEvent* event) {
    const bool handled = QAbstractScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize && !releasing_ && OnClientResize)
        OnClientResize();
    return handled;
}

void TScrollView::SetRubber(std::vector<TRubberShape> shapes) {
    rubber_ = std::move(shapes);
    viewport()->update();
}

void TScrollView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!paintEnabled_ || !OnPaint) {
        painter.fillRect(viewport()->rect(), background_);
        return;
    }
    painter.drawImage(QPoint(0, 0), Cache());
    if (rubber_.empty())
        return;
    // Rubber bands invert what is under them, as an inverting dotted pen would.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const TRubberShape& shape : rubber_) {
        QPen pen(Qt::black, 0, shape.dotted ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRect rect =
            QRect(QPoint(shape.a.x, shape.a.y), QPoint(shape.b.x, shape.b.y)).normalized();
        switch (shape.kind) {
        case TRubberShape::Rect:
            painter.drawRect(rect);
            break;
        case TRubberShape::Line:
            painter.drawLine(shape.a.x, shape.a.y, shape.b.x, shape.b.y);
            break;
        case TRubberShape::Ellipse:
            painter.drawEllipse(rect);
            break;
        }
    }
}

void TScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
    cacheValid_ = false;
}

void TScrollView::scrollContentsBy(int, int) {
    Invalidate();
}

void TScrollView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TScrollView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(event->modifiers(), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), event->position().toPoint().x(),
                  event->position().toPoint().y());
}

void TScrollView::wheelEvent(QWheelEvent* event) {
    if (OnWheel) {
        // Some platforms turn a wheel with Shift held into a horizontal turn.
        const QPoint delta = event->angleDelta();
        OnWheel(delta.y() != 0 ? delta.y() : delta.x(), event->modifiers(),
                event->position().toPoint());
        event->accept();
    }
}

void TScrollView::keyPressEvent(QKeyEvent* event) {
    if (OnKey && OnKey(event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}
