/*
 * Shows a document in one window: input and timers change the camera, and an off-screen renderer
 * makes the image that is painted. Handlers change camera_ or settings_ and call Redraw, which
 * only marks the frame as out of date; the next paint or Frame call renders it, and later paints
 * reuse it. While things move, frames are rendered with the moving flag until a pause or the
 * button's release asks for the exact one. The current mode decides what a left drag does,
 * previous_ is where temporary modes return to, and a fly-through blocks or changes many commands.
 */
#include "modroverview.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QWheelEvent>
#include <memory>

#include "drawinglaunch.h"
#include "kelglassembly.h"
#include "kelglbody.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmember.h"
#include "keloffscreenview.h"
#include "kelscenemodel.h"
#include "kelviewparams.h"
#include "modelpick.h"
#include "modroverdoc.h"
#include "modroverplaces.h"

using namespace kelcmd;

namespace {
// In milliseconds, so at most about 33 steps a second for flying and for auto-rotation.
constexpr int kTick = 30;
// How long the view waits after the last movement before it draws the exact frame.
constexpr int kRest = 150;

// These modes give way to previous_ after one use, unless a modifier key holds them.
bool IsOneShot(int mode) {
    return mode == kWindowZoom || mode == kEnquire || mode == kCentreView;
}
} // namespace

CModroverView::CModroverView(CModroverDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    // Qt no longer clears the background, so paintEvent has to cover the whole widget, with the
    // image or with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setMinimumSize(10, 10);
    flyTimer_.setInterval(kTick);
    rotateTimer_.setInterval(kTick);
    restTimer_.setSingleShot(true);
    restTimer_.setInterval(kRest);
    // A tick only changes the camera and asks for a paint; paints of a busy view merge, so
    // frames never queue behind the timer.
    connect(&flyTimer_, &QTimer::timeout, this, [this] {
        if (fly_ && mode_ != kAutoRotate) {
            camera_.FlyStep(flySpeed_);
            Redraw(true);
        }
    });
    connect(&rotateTimer_, &QTimer::timeout, this, [this] {
        if (mode_ == kAutoRotate) {
            camera_.Rotate(fly_, 7, 0, ClientRect());
            Redraw(true);
        }
    });
    connect(&restTimer_, &QTimer::timeout, this, [this] {
        moving_ = false;
        Redraw(false);
    });
    connect(doc_, &CModroverDoc::Changed, this, [this] { Redraw(); });
    // Kept as replaceable functions, so that commands can be run without a real dialog.
    runDialog = [](QDialog& dialog) { return dialog.exec(); };
    chooseColour = [this](const QColor& initial) { return QColorDialog::getColor(initial, this); };
}

CModroverView::~CModroverView() = default;

void CModroverView::InitialUpdate(const KelViewParams* record) {
    std::unique_ptr<QSettings> machine(KelOpenMachineSettings());
    const QSettings user(kOrganisation, kApplication);
    // The order matters: a stored record is applied after the settings and overrides what both
    // contain.
    settings_.Load(machine.get(), &user);
    if (record != nullptr) {
        settings_.TakeRecord(*record);
        camera_.Restore(*record);
    } else {
        // Direction 5405 has to stay in the table, because the pointer is used without a test.
        const KelViewDirection* iso1 = KelFindViewDirection(5405);
        camera_.SetDirection(iso1->right, iso1->up);
        fitPending_ = true;
    }
    // Without clashes in the model their display is off, whatever the settings or the record say.
    if (doc_->Model().clashes.empty())
        settings_.clashes = false;
    if (width() > 0 && height() > 0)
        camera_.SetAspect(width(), height());
    // A new window may not have its real size yet, and a fit to a tiny one would give the wrong
    // zoom. The fit then stays pending until resizeEvent sees more than 10 by 10 pixels.
    if (fitPending_ && width() > 10 && height() > 10) {
        fitPending_ = false;
        FitToModel();
    }
    Redraw();
}

void CModroverView::StoreRecord(KelViewParams& record) const {
    settings_.StoreRecord(record);
    camera_.Store(record);
}

void CModroverView::Redraw(bool moving) {
    if (moving) {
        // Each movement starts the single-shot timer afresh, so the exact frame comes 150 ms after
        // the last movement, not after the first.
        moving_ = true;
        restTimer_.start();
    }
    // Rendering waits for the paint, so several changes in a row cost one frame.
    dirty_ = true;
    update();
}

void CModroverView::Render() {
    // Made at the first render from the scene the views share, so the document must have been
    // opened by then.
    if (!gl_)
        gl_ = std::make_unique<KelOffscreenView>(doc_->Scene());
    KelFrameOptions options;
    options.moving = moving_;
    options.flyThrough = fly_;
    // The image is rendered in device pixels: 800 by 600 at a ratio of 1.5 gives 1200 by 900.
    // Storing the ratio in the image makes it cover the window exactly when drawn at 0, 0.
    const qreal ratio = devicePixelRatioF();
    const int w = std::max(1, int(width() * ratio));
    const int h = std::max(1, int(height() * ratio));
    frame_ = gl_->Render(camera_, settings_, w, h, options);
    frame_.setDevicePixelRatio(ratio);
    // Cleared even if the image is null, so a failed render is not tried again at every paint but
    // at the next Redraw.
    dirty_ = false;
}

QImage CModroverView::Frame() {
    if (dirty_)
        Render();
    return frame_;
}

void CModroverView::paintEvent(QPaintEvent*) {
    if (dirty_)
        Render();
    QPainter p(this);
    if (frame_.isNull()) {
        p.fillRect(rect(), Qt::black);
        if (gl_ && !gl_->IsValid()) {
            p.setPen(Qt::white);
            p.drawText(rect(), Qt::AlignCenter, gl_->Error());
        }
        return;
    }
    p.drawImage(0, 0, frame_);
    DrawMarkers(p);
    if (band_.active) {
        // The band inverts what lies under it, as an XOR band in the front buffer would.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
        const QRect r =
            QRect(QPoint(band_.startX, band_.startY), QPoint(band_.endX, band_.endY)).normalized();
        p.drawRect(r);
        // The cross marks the centre of the band, with arms of 5% of the shorter side: 300 by 210
        // gives 10 pixels. Arms of one pixel or none are left out.
        const int m = int(0.05 * std::min(r.width(), r.height()));
        if (m > 1) {
            const QPoint c = r.center();
            p.drawLine(c.x() - m, c.y(), c.x() + m, c.y());
            p.drawLine(c.x(), c.y() - m, c.x(), c.y() + m);
        }
    }
}

void CModroverView::resizeEvent(QResizeEvent*) {
    if (width() > 0 && height() > 0) {
        camera_.SetAspect(width(), height());
        if (fitPending_ && width() > 10 && height() > 10) {
            fitPending_ = false;
            FitToModel();
        }
        Redraw();
    }
}

void CModroverView::SetMode(int id) {
    if (fly_)
        return;
    // Going from one temporary mode to another keeps previous_, so pan, window zoom, enquire still
    // ends in pan. Started during auto-rotation, such a mode leaves the timer running; its ticks
    // do nothing until mode_ is kAutoRotate again, and the turning then resumes by itself.
    if (IsOneShot(id)) {
        if (!IsOneShot(mode_))
            previous_ = mode_;
    } else if (mode_ == kAutoRotate) {
        rotateTimer_.stop();
    }
    mode_ = id;
    emit StateChanged();
}

void CModroverView::FitToModel() {
    KelVector lo, hi;
    // A model without extents leaves the camera where it is.
    if (!doc_->Model().GetModelExtents(lo, hi))
        return;
    camera_.Fit(lo, hi, ClientRect());
    Redraw();
}

void CModroverView::SetDirection(int id) {
    const KelViewDirection* d = KelFindViewDirection(id);
    if (d == nullptr || (fly_ && id == 5405))
        return;
    camera_.SetDirection(d->right, d->up);
    Redraw();
}

void CModroverView::TogglePerspective() {
    if (fly_)
        return;
    camera_.perspective = !camera_.perspective;
    Redraw();
    emit StateChanged();
}

void CModroverView::ToggleFly() {
    if (fly_) {
        EndFly();
        return;
    }
    KelVector lo, hi;
    if (!doc_->Model().GetModelExtents(lo, hi))
        lo = hi = KelVector();
    // The mode is overwritten below, after which nothing else would stop this timer.
    if (mode_ == kAutoRotate)
        rotateTimer_.stop();
    // Measuring has no place in a fly-through.
    if (measure_.Active()) {
        measure_.SetActive(false);
        FollowCursor();
    }
    camera_.StartFly(lo, hi);
    fly_ = true;
    // A left drag turns the camera in flight, and SetMode refuses other modes until it ends. The
    // earlier mode is not kept, so kRotate remains afterwards.
    mode_ = kRotate;
    Redraw();
    flyTimer_.start();
    emit StateChanged();
}

void CModroverView::EndFly() {
    flyTimer_.stop();
    fly_ = false;
    // The camera from before the flight is not restored; the whole model is fitted instead.
    FitToModel();
    emit StateChanged();
}

void CModroverView::ToggleAutoRotate() {
    if (mode_ == kAutoRotate) {
        mode_ = previous_;
        rotateTimer_.stop();
        Redraw();
    } else {
        previous_ = mode_;
        mode_ = kAutoRotate;
        rotateTimer_.start();
    }
    emit StateChanged();
}

void CModroverView::ClearHighlights() {
    doc_->Model().ClearHighlights();
    emit doc_->Changed();
}

void CModroverView::ReturnFromOneShot(Qt::KeyboardModifiers modifiers) {
    // Shift or Ctrl held during the click keeps the mode for another click.
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
        mode_ = previous_;
        emit StateChanged();
    }
}

bool CModroverView::PickBody(int x, int y, KelVector& hit, KelGLBody** body) const {
    KelVector start, direction;
    camera_.PixelRay(x, y, ClientRect(), start, direction);
    KelPickResult result;
    // Three pixels in model units: twice halfExtent divided by the shorter side is the size of one
    // pixel. With halfExtent 500 and a shorter side of 1000 pixels the tolerance is 3. The inner
    // max prevents a division by zero.
    const double tolerance =
        3.0 * 2.0 * camera_.halfExtent / std::max(1, std::min(width(), height()));
    if (!doc_->Picker().Pick(start, direction, 0, tolerance, camera_.farPlane - camera_.nearPlane,
                             result) ||
        !result.hit)
        return false;
    hit = result.point;
    if (body != nullptr)
        *body = result.body;
    return true;
}

void CModroverView::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // Measuring takes plain clicks; Shift-clicks go to the navigation mode.
        if (measure_.Active() && !(e->modifiers() & Qt::ShiftModifier)) {
            MeasureAt(pos.x(), pos.y());
            return;
        }
        // Enquire and centre act on the press and return before leftDown_ is set, so no drag can
        // follow.
        if (mode_ == kEnquire && !fly_) {
            EnquireAt(pos.x(), pos.y());
            ReturnFromOneShot(e->modifiers());
            return;
        }
        if (mode_ == kCentreView && !fly_) {
            KelVector hit;
            const bool found = PickBody(pos.x(), pos.y(), hit, nullptr);
            // Where no body lies under the pixel the camera gets no point and has to manage with
            // the pixel alone.
            camera_.CentreOnPixel(pos.x(), pos.y(), ClientRect(),
                                  found ? std::optional<KelVector>(hit) : std::nullopt);
            Redraw();
            ReturnFromOneShot(e->modifiers());
            return;
        }
        leftDown_ = true;
        last_ = pos;
        if (mode_ == kWindowZoom) {
            // The band starts with both corners on the pressed pixel; mouseMoveEvent then moves
            // only the end corner.
            band_.startX = band_.endX = pos.x();
            band_.startY = band_.endY = pos.y();
            band_.clientRight = width();
            band_.clientBottom = height();
            band_.active = true;
            update();
        }
    } else if (e->button() == Qt::MiddleButton) {
        middleDown_ = true;
        last_ = pos;
    }
}

void CModroverView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const KelRect rect = ClientRect();
    // The middle button zooms whatever the mode is, so it is handled before measuring and the left
    // drag.
    if (middleDown_) {
        // A move without the button means that its release never arrived; the drag ends here.
        if (!(e->buttons() & Qt::MiddleButton)) {
            middleDown_ = false;
        } else if (pos.y() != last_.y()) {
            camera_.Zoom(pos.y() - last_.y(), height());
            last_ = pos;
            Redraw(true);
        }
        return;
    }
    if (measure_.Active() && e->buttons() == Qt::NoButton) {
        HoverAt(pos.x(), pos.y());
        return;
    }
    if (!leftDown_)
        return;
    if (!(e->buttons() & Qt::LeftButton)) {
        // A left release that was missed is made up for, so that the band or the moving state is
        // finished in the usual way.
        QMouseEvent release(QEvent::MouseButtonRelease, e->position(), e->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, e->modifiers());
        mouseReleaseEvent(&release);
        return;
    }
    const int dx = pos.x() - last_.x();
    const int dy = pos.y() - last_.y();
    switch (mode_) {
    case kZoom:
        if (dy == 0)
            return;
        camera_.Zoom(dy, height());
        break;
    case kPan:
        if (dx == 0 && dy == 0)
            return;
        camera_.Pan(dx, dy, rect);
        break;
    case kRotate: {
        if (dx == 0 && dy == 0)
            return;
        const bool shift = e->modifiers() & Qt::ShiftModifier;
        // A Shift whose side is unknown counts as the left one.
        const bool right = shift && rightShift_ && !leftShift_;
        // At most one of the two flags is set. With both Shift keys down, right is false and the
        // left one counts.
        camera_.Rotate(fly_, dx, dy, rect, shift && !right, right);
        break;
    }
    case kClip:
        if (dx == 0 && dy == 0)
            return;
        camera_.MoveClipPlanes(dy, rect);
        break;
    case kWindowZoom:
        // Measured from the start corner, so a tremble of one pixel draws no band. The camera
        // stays still until the release, hence the return without a new frame.
        if (std::abs(pos.x() - band_.startX) + std::abs(pos.y() - band_.startY) > 1) {
            band_.endX = pos.x();
            band_.endY = pos.y();
            update();
        }
        return;
    default:
        return;
    }
    last_ = pos;
    Redraw(true);
}

void CModroverView::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::MiddleButton) {
        middleDown_ = false;
        return;
    }
    if (e->button() != Qt::LeftButton || !leftDown_)
        return;
    leftDown_ = false;
    if (mode_ == kWindowZoom && band_.active) {
        band_.endX = pos.x();
        band_.endY = pos.y();
        band_.active = false;
        // A band of at most 5 pixels both ways is taken for a plain click and does not zoom,
        // though the mode still returns. A thin band of 100 by 2 does zoom.
        if (std::abs(band_.endX - band_.startX) > 5 || std::abs(band_.endY - band_.startY) > 5) {
            const int cx = (band_.startX + band_.endX) / 2;
            const int cy = (band_.startY + band_.endY) / 2;
            KelVector hit;
            // The body under the band's centre, if there is one, gives the zoom a point in the
            // model to refer to.
            const bool found = PickBody(cx, cy, hit, nullptr);
            camera_.WindowZoom(band_.startX, band_.startY, band_.endX, band_.endY, ClientRect(),
                               found ? std::optional<KelVector>(hit) : std::nullopt);
        }
        mode_ = previous_;
        emit StateChanged();
        Redraw();
        return;
    }
    // The exact frame is drawn at once instead of after the pause, and stopping the timer saves
    // drawing it twice.
    if (moving_) {
        restTimer_.stop();
        moving_ = false;
        Redraw();
    }
}

void CModroverView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::MiddleButton) {
        middleDown_ = false;
        return;
    }
    // Qt sends the double click in place of a second press, so leftDown_ stays false and no drag
    // begins.
    if (e->button() != Qt::LeftButton || fly_)
        return;
    KelVector hit;
    const bool found = PickBody(pos.x(), pos.y(), hit, nullptr);
    camera_.CentreOnPixel(pos.x(), pos.y(), ClientRect(),
                          found ? std::optional<KelVector>(hit) : std::nullopt);
    Redraw();
}

void CModroverView::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0)
        return;
    if (fly_) {
        // An ordinary wheel notch is 120 units and changes the speed by 24. The next timer tick
        // uses it, so no redraw is needed here.
        flySpeed_ += 0.2 * delta;
        return;
    }
    const QPoint pos = e->position().toPoint();
    // With Shift or in perspective the zoom ignores the cursor; otherwise it refers to the pixel
    // under it.
    if ((e->modifiers() & Qt::ShiftModifier) || camera_.perspective)
        camera_.Zoom(-delta, height());
    else
        camera_.ZoomAtPixel(-delta, ClientRect(), pos.x(), pos.y());
    Redraw(true);
}

namespace {
// The X key code of the right Shift key.
constexpr quint32 kRightShiftCode = 62;
} // namespace

void CModroverView::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Shift) {
        // Qt names both Shift keys Key_Shift, so only the scan code tells them apart. The two
        // flags choose the kind of rotation in mouseMoveEvent.
        if (e->nativeScanCode() == kRightShiftCode)
            rightShift_ = false;
        else
            leftShift_ = false;
    }
    QWidget::keyReleaseEvent(e);
}

void CModroverView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Shift) {
        if (e->nativeScanCode() == kRightShiftCode)
            rightShift_ = true;
        else
            leftShift_ = true;
        return;
    }
    // Qt may merge repeats of a held key into one event; a count of 3 then pans 90 pixels instead
    // of 30.
    const int n = std::max(1, e->count());
    const KelRect rect = ClientRect();
    if (fly_) {
        switch (e->key()) {
        case Qt::Key_Space:
            flySpeed_ = 0.0;
            return;
        case Qt::Key_Left:
            // In flight the arrow keys pan with the opposite sign and in larger steps than below.
            camera_.Pan(200 * n, 0, rect);
            break;
        case Qt::Key_Right:
            camera_.Pan(-200 * n, 0, rect);
            break;
        case Qt::Key_Up:
            camera_.Pan(0, 200 * n, rect);
            break;
        case Qt::Key_Down:
            camera_.Pan(0, -200 * n, rect);
            break;
        default:
            return;
        }
        Redraw(true);
        return;
    }
    switch (e->key()) {
    case Qt::Key_PageUp:
        camera_.Zoom(-30 * n, height());
        break;
    case Qt::Key_PageDown:
        camera_.Zoom(30 * n, height());
        break;
    case Qt::Key_Left:
        camera_.Pan(-30 * n, 0, rect);
        break;
    case Qt::Key_Right:
        camera_.Pan(30 * n, 0, rect);
        break;
    case Qt::Key_Up:
        camera_.Pan(0, -30 * n, rect);
        break;
    case Qt::Key_Down:
        camera_.Pan(0, 30 * n, rect);
        break;
    case Qt::Key_Home:
    // These keys are taken here and only cause a redraw; they do not reach the base class.
    case Qt::Key_End:
        break;
    case Qt::Key_Escape:
    case Qt::Key_F5:
        if (measure_.Active()) {
            measure_.SetActive(false);
            FollowCursor();
            emit StateChanged();
        }
        // Escape and F5 do three things at once: end measuring, clear the highlights and stop
        // auto-rotation. Highlights belong to the document, so its signal follows to redraw the
        // other windows too.
        doc_->Model().ClearHighlights();
        if (mode_ == kAutoRotate) {
            mode_ = previous_;
            rotateTimer_.stop();
            emit StateChanged();
        }
        emit doc_->Changed();
        break;
    case Qt::Key_Space:
        ToggleAutoRotate();
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    Redraw();
}

void CModroverView::focusOutEvent(QFocusEvent* e) {
    // The keys that steer the flight go to the widget with the focus, so the flight ends when it
    // is lost.
    if (fly_)
        EndFly();
    QWidget::focusOutEvent(e);
}

void CModroverView::contextMenuEvent(QContextMenuEvent* e) {
    if (fly_)
        return;
    QMenu menu(this);
    if (measure_.Active()) {
        FillSnapMenu(menu);
    } else {
        // The body menu's relative drawing paths are resolved against the model's folder.
        QDir::setCurrent(QFileInfo(doc_->Path()).absolutePath());
        // The pick comes first because it chooses the menu: a body under the cursor gets its own
        // commands, empty space those of the view.
        SelectAt(e->pos().x(), e->pos().y());
        if (selected_ != nullptr)
            FillBodyMenu(menu, selected_);
        else
            FillViewMenu(menu);
    }
    menu.exec(e->globalPos());
}
