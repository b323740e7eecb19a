/*
 * Shows a picture larger than its window, drawn into an image (the cache) and copied from there to
 * the screen, with rubber shapes and a caret painted on top. When the cache is stale, paintEvent
 * either draws it whole through OnPaint or starts a pass that fills a second image, back_, in
 * slices run by a timer, while the older picture stands in, moved and scaled. A finished pass or
 * scroll swaps the two images. The owner supplies drawing, view state and input handling through
 * callbacks.
 */
#include "scrollview.h"

#include "qtcanvas.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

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
    // Moves are then reported without a button held too.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setFocusProxy(this);
    // Single shot with no delay: StepPass starts it again for each slice, and input and paints get
    // their turn in between.
    passTimer_.setSingleShot(true);
    passTimer_.setInterval(0);
    connect(&passTimer_, &QTimer::timeout, this, &TScrollView::ContinuePass);
}

int TScrollView::ClientWidth() const {
    return viewport()->width();
}

int TScrollView::ClientHeight() const {
    return viewport()->height();
}

// A bar runs over what does not fit: a range of 1000 in a width of 300 gives 0..700. A range that
// fits gives 0..0, and the as-needed policy then hides the bar. Showing or hiding a bar changes
// the client area, which brings resizeEvent and so this method again.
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

// Marks the picture stale and asks for a later paint; Repaint does the same but paints before it
// returns. A running pass has to be dropped as well, or it would finish with the old content and
// mark the cache valid.
void TScrollView::Invalidate() {
    CancelPass();
    cacheValid_ = false;
    viewport()->update();
}

void TScrollView::Repaint() {
    CancelPass();
    cacheValid_ = false;
    viewport()->repaint();
}

// back_ may be left half drawn; PrepareBack fills it before its next use.
void TScrollView::CancelPass() {
    pass_.reset();
    passTimer_.stop();
}

void TScrollView::SetBackground(bool showColors, TColor paper) {
    // The paper colour holds red in its lowest byte: 0x0000FF is pure red.
    background_ =
        showColors ? QColor(int(paper & 0xFF), int((paper >> 8) & 0xFF), int((paper >> 16) & 0xFF))
                   : palette().color(QPalette::Base);
    Invalidate();
}

// The size in device pixels: 300 by 200 at a ratio of 1.5 gives 450 by 300. Each side counts as at
// least 1, because an image without width or height would be null.
QSize TScrollView::CacheSize() const {
    return QSize(std::max(1, ClientWidth()), std::max(1, ClientHeight())) *
           viewport()->devicePixelRatioF();
}

TViewState TScrollView::CurrentState() const {
    return OnViewState ? OnViewState() : TViewState{};
}

// Draws the whole picture in one go. The image is made anew only when size or pixel ratio changed.
// The view state is stored with the picture, since ScrollCache and PaintInterim compare it with
// the current one.
void TScrollView::RenderCache() {
    CancelPass();
    const qreal ratio = viewport()->devicePixelRatioF();
    if (cache_.size() != CacheSize() || cache_.devicePixelRatio() != ratio) {
        cache_ = QImage(CacheSize(), QImage::Format_RGB32);
        cache_.setDevicePixelRatio(ratio);
    }
    cache_.fill(background_);
    if (OnPaint)
        OnPaint(cache_);
    cacheValid_ = true;
    cacheState_ = CurrentState();
    hasPicture_ = true;
}

// Gives a current picture on return: a stale one is drawn whole here, even if a pass is under way,
// which RenderCache then cancels.
const QImage& TScrollView::Cache() {
    if (!cacheValid_ || cache_.size() != CacheSize())
        RenderCache();
    return cache_;
}

void TScrollView::PrepareBack() {
    // A new image of the window's size costs its pages again (more milliseconds than drawing
    // the interim picture): the image is kept while the size stays. A zoom that brings or takes
    // away the scroll bars goes between two sizes, so the image of the other size is kept too.
    const qreal ratio = viewport()->devicePixelRatioF();
    const auto fits = [&](const QImage& image) {
        return image.size() == CacheSize() && image.devicePixelRatio() == ratio;
    };
    // With size A in back_ and B in spare_, a request for B only swaps them. A third size C also
    // swaps first and then replaces the image of B, so A stays as the spare.
    if (!fits(back_)) {
        back_.swap(spare_);
        if (!fits(back_)) {
            back_ = QImage(CacheSize(), QImage::Format_RGB32);
            back_.setDevicePixelRatio(ratio);
        }
    }
    back_.fill(background_);
}

// False when the owner offers no pass; paintEvent then draws the picture whole.
bool TScrollView::StartPass() {
    pass_ = OnBeginPass();
    if (!pass_)
        return false;
    PrepareBack();
    // The state belongs to the view the pass was begun for; StepPass stores it with the finished
    // picture.
    passState_ = CurrentState();
    // The paint that starts a pass shows the older picture at once; the pass goes on between
    // events.
    passTimer_.start();
    return true;
}

// True only when this call finished the picture; the caller then has to ask for a paint. Until
// then the timer is set again and cache_ keeps the older picture for PaintInterim.
bool TScrollView::StepPass(int budgetMs) {
    if (!pass_)
        return false;
    if (!pass_->Step(back_, budgetMs)) {
        passTimer_.start();
        return false;
    }
    pass_.reset();
    // The older picture's image is kept for the next pass or scroll.
    cache_.swap(back_);
    cacheValid_ = true;
    cacheState_ = passState_;
    hasPicture_ = true;
    return true;
}

void TScrollView::ContinuePass() {
    if (StepPass(sliceMs_))
        viewport()->update();
}

void TScrollView::PaintInterim(QPainter& painter) {
    painter.fillRect(viewport()->rect(), background_);
    if (!hasPicture_ || !OnViewState)
        return;
    // Where the older picture's pixels lie in the current view.
    const TViewState now = CurrentState();
    const TViewState& was = cacheState_;
    // The old scales are divisors below; a picture stored without a view state has nothing to be
    // placed by.
    if (was.xScale == 0.0 || was.yScale == 0.0)
        return;
    QTransform transform;
    // The image is scaled about its corner first and moved afterwards, so the offset is in current
    // pixels. Going from left 10 at scale 2 to left 20 at scale 4, the image is drawn twice as
    // large and its left edge lands at (10 - 20) * 4 = -40.
    transform.translate((was.left - now.left) * now.xScale, (was.top - now.top) * now.yScale);
    transform.scale(now.xScale / was.xScale, now.yScale / was.yScale);
    painter.save();
    painter.setTransform(transform);
    painter.drawImage(QPoint(0, 0), cache_);
    painter.restore();
}

// Moves the finished picture by the scroll distance and has just the uncovered strips drawn. False
// means that the caller must have everything drawn anew; cache_ is untouched then, as the work is
// done in back_.
bool TScrollView::ScrollCache(int dx, int dy) {
    const QRect area(0, 0, ClientWidth(), ClientHeight());
    // A running pass is using back_, so there is no scrolling during one. A move by a full width
    // or height would leave nothing of the picture to reuse.
    if (!cacheValid_ || pass_ || !paintEnabled_ || !OnPaintStrip || !OnViewState ||
        cache_.size() != CacheSize() || std::abs(dx) >= area.width() ||
        std::abs(dy) >= area.height())
        return false;
    // Only a scroll of the picture as it was drawn: the same scales, moved by what the bars
    // moved (a zoom changes the bars too, on its way to a new picture).
    const TViewState was = cacheState_;
    const TViewState now = CurrentState();
    // Half a pixel is allowed for rounding: with dx = -15 at scale 2, left must have grown by 7.25
    // to 7.75.
    if (now.xScale != was.xScale || now.yScale != was.yScale ||
        std::abs((was.left - now.left) * now.xScale - dx) > 0.5 ||
        std::abs((was.top - now.top) * now.yScale - dy) > 0.5)
        return false;
    // The picture moves with the drawing; only the uncovered strips are drawn.
    PrepareBack();
    {
        // The painter ends with this block, because OnPaintStrip paints on the same image and an
        // image takes one painter at a time.
        QPainter painter(&back_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(dx, dy), cache_);
    }
    // A move by (-15, 0) in an area of 300 by 200 uncovers one strip, x 285 to 299. A diagonal
    // move uncovers an L shape, which the region gives as several rectangles.
    const QRegion uncovered = QRegion(area).subtracted(QRegion(area.translated(dx, dy)));
    for (const QRect& strip : uncovered)
        if (!OnPaintStrip(back_, strip))
            return false;
    cache_.swap(back_);
    cacheState_ = now;
    viewport()->update();
    return true;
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
    // The base class passes a resize on to resizeEvent, so bars and cache are up to date before
    // OnClientResize hears of it.
    const bool handled = QAbstractScrollArea::viewportEvent(event);
    // Held back while ReleaseScrollBars delivers the queued calls, since its caller fits the
    // drawing afterwards.
    if (event->type() == QEvent::Resize && !releasing_ && OnClientResize)
        OnClientResize();
    return handled;
}

// The box has to cover every pixel the shape's painting can touch: SetRubber repaints just this
// area, and paintEvent skips a shape whose box misses the area asked for. Too small a box would
// leave traces on the screen.
QRect TScrollView::ShapeBounds(const TRubberShape& shape) const {
    QRect box;
    switch (shape.kind) {
    case TRubberShape::Polyline:
        for (const TDevPoint& p : shape.points)
            box |= QRect(p.x, p.y, 1, 1);
        break;
    case TRubberShape::Text: {
        if (shape.text.empty())
            return {};
        const QFontMetrics metrics(TQtCanvas::MakeQFont(shape.font), viewport());
        const QString text = QString::fromStdU16String(shape.text);
        // The metrics measure from the start of the baseline, so shape.a is taken as that point.
        box = metrics.boundingRect(text).translated(shape.a.x, shape.a.y);
        // Advance and ink both: italic overhangs and wide glyphs stay inside.
        box |= QRect(shape.a.x, shape.a.y - metrics.ascent(), metrics.horizontalAdvance(text),
                     metrics.height());
        return box.adjusted(-2, -2, 2, 2);
    }
    default:
        // A band can be pulled up or to the left, so b may lie before a.
        box = QRect(QPoint(shape.a.x, shape.a.y), QPoint(shape.b.x, shape.b.y)).normalized();
        break;
    }
    // The pen is one pixel wide and may be drawn on either side of the edge.
    return box.adjusted(-1, -1, 1, 1);
}

void TScrollView::UpdateArea(const QRegion& area) {
    // Gathers the areas asked for since the last paint; paintEvent empties it.
    pendingUpdate_ += area;
    if (!area.isEmpty())
        viewport()->update(area);
}

void TScrollView::SetRubber(std::vector<TRubberShape> shapes) {
    // Tools keep their finished segments first and the moving band last: the shapes both lists
    // share at the front are already on screen.
    std::size_t same = 0;
    // With A, B, C on screen and A, B, D given, this stops at 2, and only the places of C and D
    // are repainted.
    while (same < rubber_.size() && same < shapes.size() && rubber_[same] == shapes[same])
        ++same;
    QRegion changed;
    // The places of dropped shapes count too, so that the picture under them comes back.
    for (std::size_t i = same; i < rubber_.size(); ++i)
        changed += ShapeBounds(rubber_[i]);
    for (std::size_t i = same; i < shapes.size(); ++i)
        changed += ShapeBounds(shapes[i]);
    rubber_ = std::move(shapes);
    UpdateArea(changed);
}

// A new caret starts hidden and needs ShowCaret. The area of a visible one is taken before its
// size changes, so that its old pixels are renewed.
void TScrollView::CreateCaret(int width, int height) {
    QRegion changed = CaretVisible() ? QRegion(CaretRect()) : QRegion();
    caretSize_ = QSize(width, height);
    caretShown_ = false;
    UpdateArea(changed);
}

// Old and new place are both repainted, the old one measured before the move.
void TScrollView::SetCaretPos(int x, int y) {
    QRegion changed = CaretVisible() ? QRegion(CaretRect()) : QRegion();
    caretPos_ = QPoint(x, y);
    if (CaretVisible())
        changed += CaretRect();
    UpdateArea(changed);
}

void TScrollView::ShowCaret() {
    if (caretShown_)
        return;
    caretShown_ = true;
    UpdateArea(CaretVisible() ? QRegion(CaretRect()) : QRegion());
}

void TScrollView::HideCaret() {
    if (!caretShown_)
        return;
    const QRegion changed = CaretVisible() ? QRegion(CaretRect()) : QRegion();
    caretShown_ = false;
    UpdateArea(changed);
}

void TScrollView::DestroyCaret() {
    HideCaret();
    caretSize_ = QSize();
}

// Lets the caller change the finished picture in place instead of having it drawn anew. When the
// cache is stale, paint is not called and only the update is asked for.
void TScrollView::PaintOnCache(const QRect& area, const std::function<void(QImage&)>& paint) {
    const qreal ratio = viewport()->devicePixelRatioF();
    if (cacheValid_ &&
        cache_.size() == QSize(std::max(1, ClientWidth()), std::max(1, ClientHeight())) * ratio)
        paint(cache_);
    viewport()->update(area);
}

// Paints the picture, then the rubber shapes, then the caret. Shapes and caret never enter the
// cache, so moving them costs no new drawing of the picture.
void TScrollView::paintEvent(QPaintEvent* event) {
    pendingUpdate_ = QRegion();
    QPainter painter(viewport());
    if (!paintEnabled_ || !OnPaint) {
        painter.fillRect(viewport()->rect(), background_);
        return;
    }
    // While a pass runs nothing new is begun and the interim picture is shown. Otherwise a pass is
    // started if the owner offers one; if not, RenderCache leaves a valid cache for the copy
    // below.
    if ((!cacheValid_ || cache_.size() != CacheSize()) && !pass_)
        if (!OnBeginPass || !StartPass())
            RenderCache();
    const QRegion area = event->region();
    if (cacheValid_) {
        // Only the asked area is copied from the cache: a band moving over a large drawing
        // costs the pixels it touches.
        const qreal ratio = cache_.devicePixelRatio();
        for (const QRect& rect : area) {
            // The source is counted in device pixels: at a ratio of 1.5 a rectangle at x 10, 20
            // wide, is copied from x 15, 30 wide.
            const QRectF source(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                                rect.height() * ratio);
            painter.drawImage(QRectF(rect), cache_, source);
        }
    } else {
        PaintInterim(painter);
    }
    if (rubber_.empty() && !CaretVisible())
        return;
    // Inverting a pixel twice brings it back, so shapes may be drawn only where the picture has
    // just been renewed.
    painter.setClipRegion(area);
    const QRect bounds = area.boundingRect();
    for (const TRubberShape& shape : rubber_) {
        if (!ShapeBounds(shape).intersects(bounds))
            continue;
        if (shape.kind == TRubberShape::Text) {
            // Set for each shape, because the one before may have left the inverting mode.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            TQtCanvas canvas(painter);
            canvas.SetFont(shape.font);
            canvas.TextOut(shape.a, shape.text);
            continue;
        }
        // Outlines invert what is under them, as an inverting pen would.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        // Width 0 is Qt's cosmetic pen, one pixel wide, which ShapeBounds counts on. The inverting
        // mode looks only at the pixels below, so the pen's colour does not matter.
        painter.setPen(QPen(Qt::black, 0, shape.dotted ? Qt::DotLine : Qt::SolidLine));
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
        case TRubberShape::Polyline: {
            QPolygon polygon;
            polygon.reserve(qsizetype(shape.points.size()));
            for (const TDevPoint& p : shape.points)
                polygon.append(QPoint(p.x, p.y));
            painter.drawPolyline(polygon);
            break;
        }
        // Texts were drawn above and never get here.
        case TRubberShape::Text:
            break;
        }
    }
    if (CaretVisible()) {
        // Set again here, as the last shape may have been a text.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(CaretRect(), Qt::black);
    }
}

// The picture is stale at the new size, but its image is kept: PaintInterim can still show it
// until the next one is finished.
void TScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
    CancelPass();
    cacheValid_ = false;
}

// The distances say how the content moves: a horizontal bar going from 0 to 15 gives dx = -15.
void TScrollView::scrollContentsBy(int dx, int dy) {
    if (!ScrollCache(dx, dy))
        Invalidate();
}

void TScrollView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

// Qt sends the second press of a double click as this event; handing it on lets OnMouseDown see
// both presses.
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
    // OnKey has the first say; a key it does not take goes to the base class, which scrolls with
    // the arrow and page keys.
    if (OnKey && OnKey(event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}
