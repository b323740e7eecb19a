/*
 * Fills the pop-up menus and carries out what their entries do. Check marks and enabled states are
 * worked out once, while a menu is being filled, so a menu has to be filled afresh each time it is
 * to be shown. The entries hold references and raw pointers into the view's settings, the model
 * and the body, so these must outlive the menu. A change to the view's own settings ends in
 * Redraw, while the grid and highlight actions change the shared model and emit the document's
 * Changed signal instead.
 */
#include <QColorDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

#include "drawinglaunch.h"
#include "kelglassembly.h"
#include "kelglbody.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmember.h"
#include "modroverdoc.h"
#include "modroverplaces.h"
#include "modroverview.h"

// The view's pop-up menus: "View" on empty space, "Body" on a body, "&Snap" while measuring.

void CModroverView::WriteProfile(const char* name, std::uint32_t value) {
    QSettings user(kOrganisation, kApplication);
    user.setValue(QLatin1String(kelsettings::kSection) + '/' + QLatin1String(name), value);
}

// The colour is packed with red in the lowest byte: 0x336699 opens the dialog at red 153, green
// 102, blue 51. With a null profile name the colour changes in this view but is not stored for the
// user.
void CModroverView::ChooseColour(std::uint32_t& colour, const char* profileName) {
    const QColor initial(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(initial, this);
    // Cancelling the dialog returns an invalid colour; the old colour and the stored setting then
    // stay as they were.
    if (!chosen.isValid())
        return;
    colour = KelRgb(chosen.red(), chosen.green(), chosen.blue());
    if (profileName != nullptr)
        WriteProfile(profileName, colour);
    Redraw();
}

void CModroverView::FillViewMenu(QMenu& menu) {
    using namespace kelsettings;
    KelViewSettings& s = settings_;
    // Adds a checkable entry that flips one switch. The lambda keeps a reference to the switch
    // itself, so only fields that live as long as the view may be passed in. Passing the view as
    // context drops the connection when the view is destroyed.
    auto toggle = [&](const QString& text, bool& flag, const char* profile, bool enabled = true) {
        QAction* a = menu.addAction(text, this, [this, &flag, profile] {
            flag = !flag;
            if (profile != nullptr)
                WriteProfile(profile, flag ? 1 : 0);
            Redraw();
        });
        a->setCheckable(true);
        // The entry acts on triggered, which setChecked does not emit, so setting the mark here
        // does not flip the switch.
        a->setChecked(flag);
        a->setEnabled(enabled);
    };
    auto colour = [&](const QString& text, std::uint32_t& c, const char* profile,
                      bool enabled = true) {
        QAction* a = menu.addAction(text, this, [this, &c, profile] { ChooseColour(c, profile); });
        a->setEnabled(enabled);
    };
    KelModelDoc& model = doc_->Model();
    // The solid colour can be chosen only while grading is off, and the two graded colours only
    // while it is on.
    toggle(QStringLiteral("Graded Background"), s.graded, kGraded);
    colour(QStringLiteral("Background Colour..."), s.background, kSolidBackground, !s.graded);
    colour(QStringLiteral("Top Background Colour..."), s.gradedTop, kGradedTop, s.graded);
    colour(QStringLiteral("Bottom Background Colour..."), s.gradedBottom, kGradedBottom, s.graded);
    menu.addSeparator();
    // Both grid actions dereference the grid without a test. They rely on their entries being
    // disabled below when the model has no grid.
    QAction* grid = menu.addAction(QStringLiteral("Display Grid"), this, [this, &model] {
        model.grid->visible = !model.grid->visible;
        emit doc_->Changed();
    });
    grid->setCheckable(true);
    grid->setEnabled(model.grid != nullptr);
    grid->setChecked(model.grid != nullptr && model.grid->visible);
    QAction* gridColour = menu.addAction(QStringLiteral("Grid Colour..."), this, [this, &model] {
        // The grid keeps its colour as fractions from 0 to 1, scaled here to 0 to 255 and back
        // again after the choice. The conversion cuts off decimals, so 0.5 is offered as 127.
        const QColor initial(int(model.grid->colour[0] * 255), int(model.grid->colour[1] * 255),
                             int(model.grid->colour[2] * 255));
        const QColor chosen = QColorDialog::getColor(initial, this);
        if (chosen.isValid()) {
            model.grid->SetColour(chosen.red() / 255.0f, chosen.green() / 255.0f,
                                  chosen.blue() / 255.0f);
            emit doc_->Changed();
        }
    });
    gridColour->setEnabled(model.grid != nullptr);
    // A null profile name means that the axis and clash switches are not written to the user's
    // settings, unlike grading and the ground plane.
    toggle(QStringLiteral("Display Axis"), s.axis, nullptr);
    colour(QStringLiteral("Axis Colour..."), s.axisColour, kAxisColour);
    colour(QStringLiteral("Highlight Colour..."), s.highlightColour, kHighlightColour);
    colour(QStringLiteral("Edge Colour..."), s.edgeColour, kEdgeColour);
    toggle(QStringLiteral("Display Clashes"), s.clashes, nullptr, !model.clashes.empty());
    colour(QStringLiteral("Clash Colour..."), s.clashColour, kClashColour);
    toggle(QStringLiteral("Ground Plane"), s.ground, kGround);
    colour(QStringLiteral("Ground Colour..."), s.groundColour, kGroundColour, s.ground);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Attribute Display..."), this, &CModroverView::AttributeDisplay);
    menu.addAction(QStringLiteral("Show All"), this, &CModroverView::ShowAll);
    menu.addAction(QStringLiteral("Transparency..."), this, &CModroverView::Transparency);
    menu.addAction(QStringLiteral("Ground Elevation..."), this, &CModroverView::GroundElevation);
    menu.addAction(QStringLiteral("Find Mark..."), this, &CModroverView::FindMark);
    menu.addAction(QStringLiteral("Find Assembly..."), this, &CModroverView::FindAssembly);
}

// Each cast is guarded by the matching type test in the same condition. A kind that doesn't suit
// the body, such as "shf" on a plate, reaches no lookup and gives false with an empty path.
bool CModroverView::DrawingOf(KelGLBody* body, const QString& kind, QString& path) const {
    std::string p;
    bool exists = false;
    const KelModelDoc& model = doc_->Model();
    if (kind == QLatin1String("shf") && body->IsMember())
        exists = static_cast<KelGLMember*>(body)->ShaftDrawingExists(model, p);
    else if (kind == QLatin1String("fab") && body->IsMember())
        exists = static_cast<KelGLMember*>(body)->FabricationDrawingExists(model, p);
    else if (kind == QLatin1String("fit") && body->IsPlate())
        exists = static_cast<KelGLPlate*>(body)->FittingDrawingExists(model, p);
    else if (kind == QLatin1String("fit") && body->IsCleat())
        exists = static_cast<KelGLCleat*>(body)->FittingDrawingExists(model, p);
    else if (kind == QLatin1String("ass")) {
        if (KelGLAssembly* a = model.AssemblyOfBody(body))
            exists = a->DrawingExists(model, p);
    }
    path = QString::fromStdString(p);
    return exists;
}

void CModroverView::ShowDrawing(KelGLBody* body, const QString& kind) {
    QString path;
    // Looked up again here rather than handed over by the menu, so that the path and its existence
    // are those at the moment of choosing.
    const bool exists = DrawingOf(body, kind, path);
    // A fitting drawing is shown whether it exists or not; the others only when they exist.
    if (path.isEmpty() || (!exists && kind != QLatin1String("fit")))
        return;
    if (!KelLaunchDrawing(path))
        QMessageBox::critical(this, QStringLiteral("Modrover"),
                              QStringLiteral("Error: unable to display drawing in viewer"));
}

// Lights up the member together with its shop fittings. Highlights already set on other bodies
// stay, and Changed is emitted once, after the last fitting. A body that is not a member changes
// nothing and emits nothing.
void CModroverView::HighlightShopFittings(KelGLBody* body) {
    if (!body->IsMember())
        return;
    body->SetHighlight(true);
    std::vector<KelGLBody*> fittings;
    static_cast<KelGLMember*>(body)->CollectShopFittings(doc_->Model(), fittings);
    for (KelGLBody* f : fittings)
        f->SetHighlight(true);
    emit doc_->Changed();
}

void CModroverView::HighlightAssembly(KelGLBody* body) {
    if (KelGLAssembly* a = doc_->Model().AssemblyOfBody(body)) {
        a->SetHighlight(true);
        emit doc_->Changed();
    }
}

// The highlight and drawing entries act on the body given here, but the display modes, Colour and
// Enquire go through the view's selected body. Callers must therefore pass the selected body, or
// one menu would act on two different bodies.
void CModroverView::FillBodyMenu(QMenu& menu, KelGLBody* body) {
    const bool member = body->IsMember();
    const bool fitting = body->IsCleat() || body->IsPlate();
    KelGLAssembly* assembly = doc_->Model().AssemblyOfBody(body);
    // Only there because DrawingOf needs somewhere to put the path; the menu uses just its true or
    // false result.
    QString path;
    QAction* shop = menu.addAction(QStringLiteral("Highlight Shop Fittings"), this,
                                   [this, body] { HighlightShopFittings(body); });
    shop->setEnabled(member);
    QString assemblyText = QStringLiteral("Highlight Assembly");
    if (assembly != nullptr)
        assemblyText += QStringLiteral(" \"%1\"").arg(QString::fromStdString(assembly->Name()));
    QAction* ass = menu.addAction(assemblyText, this, [this, body] { HighlightAssembly(body); });
    ass->setEnabled(assembly != nullptr);
    menu.addSeparator();
    auto drawing = [&](const QString& text, const QString& kind, bool enabled) {
        QAction* a = menu.addAction(text, this, [this, body, kind] { ShowDrawing(body, kind); });
        a->setEnabled(enabled);
    };
    drawing(QStringLiteral("Shaft Drawing..."), QStringLiteral("shf"),
            member && DrawingOf(body, QStringLiteral("shf"), path));
    drawing(QStringLiteral("Fabrication Drawing..."), QStringLiteral("fab"),
            member && DrawingOf(body, QStringLiteral("fab"), path));
    drawing(QStringLiteral("Fitting Drawing..."), QStringLiteral("fit"),
            fitting && DrawingOf(body, QStringLiteral("fit"), path));
    drawing(QStringLiteral("Assembly Drawing..."), QStringLiteral("ass"),
            assembly != nullptr && DrawingOf(body, QStringLiteral("ass"), path));
    menu.addSeparator();
    int mode = 0;
    // The order of the texts is the display mode's number: "Hide" is 0 and "Edges and Faces" is 3.
    // The lambda copies the number, so each entry keeps its own value while the counter moves on.
    for (const char* text : {"Hide", "Edges", "Faces", "Edges and Faces"}) {
        QAction* a = menu.addAction(QString::fromLatin1(text), this,
                                    [this, mode] { SetSelectedMode(mode); });
        a->setCheckable(true);
        a->setChecked(body->GetDisplayMode() == mode);
        ++mode;
    }
    menu.addAction(QStringLiteral("Colour"), this, &CModroverView::ColourSelected);
    menu.addAction(QStringLiteral("Enquire..."), this, &CModroverView::EnquireSelected);
}

void CModroverView::FillSnapMenu(QMenu& menu) {
    menu.setTitle(QStringLiteral("&Snap"));
    const KelSnapMode* modes = KelSnapModes();
    // The id is copied into the lambda for the same reason as the display mode above. The entry
    // whose id equals the measuring tool's current mode gets the check mark.
    for (int i = 0; i < kelsnap::kCount; ++i) {
        const int id = modes[i].id;
        QAction* a = menu.addAction(QString::fromLatin1(modes[i].menuText), this,
                                    [this, id] { SetSnapMode(id); });
        a->setCheckable(true);
        a->setChecked(measure_.SnapMode() == id);
    }
}
