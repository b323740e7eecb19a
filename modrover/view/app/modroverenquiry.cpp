// The view's picking commands: measuring, Enquire, the selected body's display items, the "View"
// menu's dialogs and showing a found item.

#include <QColorDialog>
#include <QDialog>
#include <QPainter>

#include "displaydialogs.h"
#include "finddialogs.h"
#include "infodialogs.h"
#include "kelfind.h"
#include "kelglbody.h"
#include "kelglloop.h"
#include "kelholetext.h"
#include "kelmeasuremarkers.h"
#include "kelviewpick.h"
#include "modelpick.h"
#include "modroverdoc.h"
#include "modroverview.h"

namespace {
constexpr const char* kNoObject = "Error: no object picked";
} // namespace

// A showMessage function, when set, takes the message in place of the modal box, so nothing waits
// in exec().
void CModroverView::Message(QMessageBox::Icon icon, const QString& text) {
    if (showMessage) {
        showMessage(icon, text);
        return;
    }
    QMessageBox box(icon, QStringLiteral("Modrover"), text, QMessageBox::Ok, this);
    box.exec();
}

// The picker is the document's, but the camera and the client rectangle are this view's, so the
// same pixel can give another body in another window.
bool CModroverView::PickAt(int x, int y, int pickType, KelPickResult& result) {
    return KelPickAtPixel(doc_->Picker(), camera_, ClientRect(), x, y, pickType, result);
}

void CModroverView::ToggleMeasure() {
    // Measuring cannot be started during a fly-through, though an active one may be switched off.
    if (fly_ && !measure_.Active())
        return;
    measure_.Toggle();
    FollowCursor();
    emit StateChanged();
}

// Call this after measuring is switched on or off. Without mouse tracking Qt reports moves only
// while a button is held, so HoverAt would not run. The old hover point goes too, or its marker
// would stay.
void CModroverView::FollowCursor() {
    // While measuring, the point the next click would take follows the cursor.
    setMouseTracking(measure_.Active());
    hover_.reset();
    update();
}

void CModroverView::ToggleXray() {
    settings_.xray = !settings_.xray;
    // The renderer reads this setting, so a new image is needed and not just a repaint.
    Redraw();
    emit StateChanged();
}

void CModroverView::SetSnapMode(int id) {
    if (measure_.SetSnapMode(id))
        emit StateChanged();
}

void CModroverView::MeasureAt(int x, int y) {
    KelPickResult pick;
    // The answer is not tested: the pick goes to Click in either case, and its outcome decides
    // what follows.
    PickAt(x, y, measure_.PickType(), pick);
    std::string text;
    const KelMeasure::Outcome outcome = measure_.Click(pick, KelUnitsOf(doc_->Model()), text);
    // The snapped element goes with the pick's answer.
    pick = KelPickResult();
    switch (outcome) {
    case KelMeasure::Outcome::Ignored:
        return;
    case KelMeasure::Outcome::Error:
        Message(QMessageBox::Critical, QString::fromStdString(text));
        return;
    case KelMeasure::Outcome::FirstPoint:
        // Markers are painted over the last image, so a repaint is enough.
        update();
        return;
    case KelMeasure::Outcome::Distance:
        // The tool is off again: the status bar reads "Ready" before the report shows.
        FollowCursor();
        emit StateChanged();
        update();
        Message(QMessageBox::Information, QString::fromStdString(text));
        update();
        return;
    }
}

void CModroverView::EnquireAt(int x, int y) {
    KelPickResult pick;
    // A hit without a body counts as a miss, because the dialog below needs the body.
    if (!PickAt(x, y, 0, pick) || pick.body == nullptr) {
        Message(QMessageBox::Critical, QString::fromLatin1(kNoObject));
        return;
    }
    // A hole answers for itself instead of its body. The kind is tested first because static_cast
    // checks nothing.
    if (pick.element && pick.element->Kind() == KelEntityKind::Loop) {
        const auto& hole = static_cast<const KelGLLoop&>(*pick.element);
        Message(QMessageBox::Information,
                QString::fromStdString(KelDescribeHole(hole, KelUnitsOf(doc_->Model()))));
        return;
    }
    if (auto dialog = KelMakeInfoDialog(*pick.body, KelUnitsOf(doc_->Model()), this))
        runDialog(*dialog);
}

void CModroverView::SelectAt(int x, int y) {
    KelPickResult pick;
    // A miss drops the earlier selection, which makes the context menu offer the view's commands
    // instead of a body's.
    selected_ = PickAt(x, y, 0, pick) ? pick.body : nullptr;
}

void CModroverView::SetSelectedMode(int mode) {
    if (selected_ == nullptr)
        return;
    selected_->SetDisplayMode(mode);
    emit doc_->Changed();
}

void CModroverView::ColourSelected() {
    if (selected_ == nullptr)
        return;
    float r, g, b;
    selected_->GetColour(r, g, b);
    // Components from 0 to 1 become 0 to 255 with the fraction cut off, so 0.5 turns into 127. An
    // invalid colour means the choice was cancelled and leaves the body as it is.
    const QColor chosen = chooseColour(QColor(int(r * 255), int(g * 255), int(b * 255)));
    if (!chosen.isValid())
        return;
    selected_->SetColour(chosen.red() / 255.0f, chosen.green() / 255.0f, chosen.blue() / 255.0f);
    emit doc_->Changed();
}

void CModroverView::EnquireSelected() {
    if (selected_ == nullptr)
        return;
    if (auto dialog = KelMakeInfoDialog(*selected_, KelUnitsOf(doc_->Model()), this))
        runDialog(*dialog);
}

void CModroverView::AttributeDisplay() {
    CDisplayDialog dialog(
        doc_->Model(), [this] { emit doc_->Changed(); }, this);
    runDialog(dialog);
}

void CModroverView::ShowAll() {
    CShowAllDialog dialog(this);
    // The dialog's result code is itself the mode passed on, so this call is made however the
    // dialog ends, with 0 when it is rejected.
    KelShowAllHidden(doc_->Model(), runDialog(dialog));
    // Changes to bodies show in every view; this one is redrawn even after Cancel.
    emit doc_->Changed();
    Redraw();
}

void CModroverView::Transparency() {
    // These settings belong to this view, so only it redraws; the ground level is kept in the
    // model and concerns all views.
    CTransparencyDialog dialog(
        settings_, [this] { Redraw(); }, this);
    runDialog(dialog);
}

void CModroverView::GroundElevation() {
    CGroundLevelDialog dialog(
        doc_->Model(), [this] { emit doc_->Changed(); }, this);
    runDialog(dialog);
}

void CModroverView::FindMark() {
    CFindMarkDialog dialog(this, this);
    runDialog(dialog);
}

void CModroverView::FindAssembly() {
    CFindAssDialog dialog(this, this);
    runDialog(dialog);
}

void CModroverView::ShowFoundItem(const KelFoundItem& item, bool fit) {
    KelVector lo, hi;
    if (!KelFoundItemBox(doc_->Model(), item, lo, hi))
        return;
    // The viewing direction stays, as the camera's own right and up vectors are handed in. The
    // target always moves to the item, the zoom changes only when a fit is asked for.
    const KelBoxView view = KelViewOfBox(lo, hi, camera_.right, camera_.up, width(), height());
    camera_.SetTarget(view.target);
    if (fit)
        camera_.halfExtent = view.halfExtent;
    Redraw();
}

void CModroverView::DrawMarkers(QPainter& p) const {
    KelDrawMeasureMarkers(p, camera_, ClientRect(), measure_, hover_);
}

void CModroverView::HoverAt(int x, int y) {
    std::optional<KelVector> point;
    KelPickResult pick;
    if (PickAt(x, y, measure_.PickType(), pick)) {
        KelVector p;
        std::string message;
        // The first point is passed only once it has been taken. The message is dropped, since
        // hovering over something that cannot be snapped to is no error.
        if (KelSnapPoint(measure_.Mode(), pick, measure_.Count() >= 1 ? &measure_.First() : nullptr,
                         p, message))
            point = p;
    }
    // Comparing the optionals also notices a change from a point to none, so a marker disappears
    // when the cursor leaves the model.
    if (point != hover_) {
        hover_ = point;
        // Only the markers change: the frame is drawn again from the last image.
        update();
    }
}
