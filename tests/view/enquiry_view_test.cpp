// Picking in the Modrover program, headless: Enquire on each body kind and on holes, measuring
// with its status prompt and snap menu, the body and "View" pop-up menus, and the display and find
// dialogs with their effect on the bodies' display flags and their remembered state. Dialogs and
// message boxes go through the view's hooks, so nothing waits for a click. Views draw through
// OpenGL off screen, so an X display must be present (Xvfb).

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <optional>

#include "displaydialogs.h"
#include "finddialogs.h"
#include "infodialogs.h"
#include "kelfind.h"
#include "kelglassembly.h"
#include "kelglbody.h"
#include "kelglfittings.h"
#include "kelglmember.h"
#include "keloffscreenview.h"
#include "kelviewpick.h"
#include "mainframe.h"
#include "modelbrowser.h"
#include "modelpick.h"
#include "modroverdoc.h"
#include "modroverplaces.h"
#include "modroverview.h"
#include "samplebuild.h"

namespace {

// Every test's init writes the sample again to the same name in the folder, so each test opens a
// freshly built model. An empty string stands for a failed write; init hands the result straight
// to OpenDocumentFile.
QString WriteSample(const QString& folder) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    const QString path = folder + QStringLiteral("/sample.mrv");
    return doc.WriteModelFile(path.toStdString()) ? path : QString();
}

// What the runDialog hook saw of one dialog. The fields, keyed by widget object name, are filled
// only for a CInfoDialog; for any other dialog the map stays empty. The result is written after
// onDialog_ has run.
struct Shown {
    int result = 0;
    QString className;
    QString caption;
    QMap<QString, QString> fields;
};

// A pixel of the view where a type 0 pick meets the body, searched around its centre after the
// view is brought onto it.
std::optional<QPoint> PixelOn(CModroverView* view, KelGLBody* body) {
    KelModelDoc& model = view->Document()->Model();
    const auto it = std::find(model.bodies.begin(), model.bodies.end(), body);
    // The item is addressed by its index in the model's list, so the body must belong to this
    // document.
    view->ShowFoundItem({KelFoundItem::Kind::Body, int(it - model.bodies.begin())}, true);
    // Widens the view by half again, leaving a margin around the body. The tests rely on that
    // margin when they click near a corner of the view to hit nothing.
    view->Camera().halfExtent *= 1.5;
    const KelPixel c = view->Camera().WorldToPixel(body->WorldCentre(), view->ClientRect());
    // Searches square rings that grow by 3 pixels, because the centre may show a gap or another
    // body. At r = 3, dx runs over -3, 0 and 3 and dy over -3 and 3, which together with the
    // swapped points below covers the 8 points around the centre. The first hit is thus on the
    // innermost ring that has one.
    for (int r = 0; r < 200; r += 3)
        for (int dx = -r; dx <= r; dx += 3)
            for (int dy : {-r, r}) {
                // The first point walks the top and bottom edges of the ring; the second, with the
                // offsets swapped, walks its left and right edges.
                for (const QPoint p : {QPoint(c.x + dx, c.y + dy), QPoint(c.x + dy, c.y + dx)}) {
                    KelPickResult pick;
                    if (KelPickAtPixel(view->Document()->Picker(), view->Camera(),
                                       view->ClientRect(), p.x(), p.y(), 0, pick) &&
                        pick.body == body)
                        return p;
                }
            }
    // No ring out to 198 pixels met the body, for example because others cover it. Callers check
    // for this before they use the point.
    return std::nullopt;
}

} // namespace

// Each private slot is one test, apart from init and cleanup, which Qt Test runs around every one
// of them. A failed QVERIFY or QCOMPARE only returns from the function it stands in, so tests may
// leave the model changed: the next init opens a new window and document.
class EnquiryViewTest : public QObject {
    Q_OBJECT
public:
    // Qt Test calls this before it creates the application object, so the environment and the
    // surface format are in place before any window or settings object exists. The folder is
    // static so that it lasts until the program ends. Pointing the configuration there keeps the
    // clear() in init away from the user's own settings.
    static void initMain() {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("MODROVER_MACHINE_SETTINGS", QByteArray());
        KelSetDefaultSurfaceFormat();
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<CMainFrame> main_;
    // Taken from main_ in init and not owned here; it must not be used once cleanup has destroyed
    // the window.
    CModroverView* view_ = nullptr;
    // Texts the view wanted to show, in order. Tests compare the whole list, so an unexpected
    // extra message fails them too.
    QStringList messages_;
    QList<Shown> dialogs_;
    // What the dialog hook does with each dialog before it "closes" with the result.
    std::function<int(QDialog&)> onDialog_;

    KelModelDoc& Model() { return view_->Document()->Model(); }
    // The first body in model order that satisfies the predicate, or null when there is none.
    template <class Pred> KelGLBody* First(Pred pred) {
        for (KelGLBody* b : Model().bodies)
            if (pred(b))
                return b;
        return nullptr;
    }

private slots:
    void init() {
        // Dialogs remember their state between openings, so settings left by an earlier test would
        // change what a later one finds, such as the initial state of "Fit to view".
        QSettings(kOrganisation, kApplication).clear();
        main_ = std::make_unique<CMainFrame>(QStringLiteral("Eng"));
        main_->resize(900, 700);
        main_->show();
        QVERIFY(main_->OpenDocumentFile(WriteSample(dir_.path())));
        view_ = main_->ActiveView();
        // The view gets its final size only when events are processed after show(). This check
        // keeps processing them until the size is there; the pixel searches and clicks depend on
        // it.
        QTRY_VERIFY(view_->height() > 200);
        messages_.clear();
        dialogs_.clear();
        onDialog_ = nullptr;
        view_->showMessage = [this](QMessageBox::Icon, const QString& text) {
            messages_.append(text);
        };
        // Stands in for running the dialog: nothing is shown, and the callback works on the dialog
        // object directly. Without a callback the result is 0, as if the dialog had been
        // cancelled.
        view_->runDialog = [this](QDialog& dialog) {
            Shown shown{
                0, QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle(), {}};
            // Reads the named fields while the dialog still exists. Names starting with "qt_"
            // belong to Qt's own inner widgets and are skipped.
            if (auto* info = qobject_cast<CInfoDialog*>(&dialog))
                for (QWidget* w : info->findChildren<QWidget*>())
                    if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
                        shown.fields[w->objectName()] = info->Field(w->objectName());
            dialogs_.append(shown);
            // A negative result marks a check inside the dialog that failed.
            const int result = onDialog_ ? onDialog_(dialog) : 0;
            // The result goes to the last entry, so a callback must not open a second dialog
            // through the view, or the wrong entry would receive it.
            dialogs_.last().result = result;
            return result;
        };
    }
    // Qt Test runs this after a failed test as well, so no window outlives its test.
    void cleanup() { main_.reset(); }

    void enquireOpensTheDialogOfEachKind() {
        struct Case {
            std::function<bool(KelGLBody*)> pick;
            const char* className;
            const char* caption;
            QMap<QString, QString> fields;
        };
        // The maps list just the fields to be compared. An empty map means that the class and
        // caption alone are checked.
        const QList<Case> cases = {
            {[](KelGLBody* b) { return b->IsMember() && KelMarkText(*b) == "C1"; },
             "CMemberDialog",
             "Member Information",
             {{"Mark", "C1"},
              {"Stocksize", "UC203x203x46"},
              {"Grade", "S355"},
              {"Member Number", "1"},
              {"Attribs", "Phase\t1\nLayer\tColumns"}}},
            {[](KelGLBody* b) { return b->IsPlate() && KelMarkText(*b) == "BP1"; },
             "CPlateDialog",
             "Plate Information",
             {{"Mark", "BP1"}, {"Stocksize", "PL400x20"}, {"Length", "400.00"}}},
            {[](KelGLBody* b) { return b->IsCleat() && KelMarkText(*b) == "CL1"; },
             "CCleatDialog",
             "Cleat Information",
             {{"Mark", "CL1"}, {"Stocksize", "L100x100x10"}, {"Grade", "S275"}}},
            {[](KelGLBody* b) { return b->IsBoltGroup(); }, "CBoltDialog", "Bolt Information", {}},
            {[](KelGLBody* b) { return b->IsWeld(); }, "CWeldDialog", "Weld Information", {}},
        };
        for (const Case& c : cases) {
            KelGLBody* body = First(c.pick);
            QVERIFY(body != nullptr);
            // Only the body is shown, so that nothing stands in front of it.
            std::vector<int> modes;
            for (KelGLBody* b : Model().bodies) {
                // Recorded for every body, the picked one included, so that index i here matches
                // index i in the model when the modes are put back.
                modes.push_back(b->GetDisplayMode());
                if (b != body)
                    b->SetDisplayMode(0);
            }
            const std::optional<QPoint> at = PixelOn(view_, body);
            QVERIFY2(at.has_value(), c.className);
            dialogs_.clear();
            // Gives Enquire a known mode to fall back to; the check after the click expects Pan
            // again.
            view_->SetMode(kelcmd::kPan);
            view_->SetMode(kelcmd::kEnquire);
            QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, *at);
            // A failed pick would have produced a message and no dialog; a size of 1 also shows
            // that a single click does not open the dialog twice.
            QCOMPARE(dialogs_.size(), 1);
            QCOMPARE(dialogs_[0].className, QString::fromLatin1(c.className));
            QCOMPARE(dialogs_[0].caption, QString::fromLatin1(c.caption));
            for (auto it = c.fields.begin(); it != c.fields.end(); ++it)
                QCOMPARE(dialogs_[0].fields.value(it.key()), it.value());
            // Enquire is a one-shot mode.
            QCOMPARE(view_->Mode(), int(kelcmd::kPan));
            // Needed before the next case: its own body was hidden here and has to be visible to
            // be picked.
            for (std::size_t i = 0; i < modes.size(); ++i)
                Model().bodies[i]->SetDisplayMode(modes[i]);
        }
        // The bolt and weld fields by name, and the member's fields in its order.
        const KelGLBody* bolts = First([](KelGLBody* b) { return b->IsBoltGroup(); });
        const auto bolt = KelMakeInfoDialog(*bolts, {false, 16}, nullptr);
        QCOMPARE(bolt->Field("Number in X"),
                 QString::number(static_cast<const KelGLBoltGroup*>(bolts)->numberX));
        QVERIFY(bolt->Field("Pitch in X").endsWith(".00") || bolt->Field("Pitch in X") == "0.00");
        const KelGLBody* weld = First([](KelGLBody* b) { return b->IsWeld(); });
        const auto w = KelMakeInfoDialog(*weld, {true, 16}, nullptr);
        // Compares emptiness on both sides, so the check holds whether or not the sample's weld
        // has a specification.
        QCOMPARE(w->Field("Weld specification").isEmpty(),
                 static_cast<const KelGLWeld*>(weld)->specification.empty());

        // Empty space.
        view_->SetMode(kelcmd::kEnquire);
        // The camera's right vector has length 1, so this moves the view a million units sideways
        // and leaves no body under the click.
        view_->Camera().SetTarget(view_->Camera().target + 1e6 * view_->Camera().right);
        QTest::mouseClick(view_, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
        // The list was last cleared in init, so this also proves that none of the five enquiries
        // above raised a message.
        QCOMPARE(messages_, QStringList{"Error: no object picked"});
        // Shift kept the mode.
        QCOMPARE(view_->Mode(), int(kelcmd::kEnquire));
    }

    void enquireInsideHolesDescribesThem() {
        // From below, with the bolts out of the way, through the first base plate's holes.
        for (KelGLBody* b : Model().bodies)
            if (b->IsBoltGroup())
                b->SetDisplayMode(0);
        KelCamera& camera = view_->Camera();
        // The eye lies on the side of right × up: (1,0,0) × (0,-1,0) = (0,0,-1), which is below
        // the model, looking up.
        camera.SetDirection({1, 0, 0}, {0, -1, 0});
        camera.halfExtent = 300;
        // The middle of the view shows the camera's target, so setting the target to a point in a
        // hole puts that hole under this pixel.
        const QPoint centre(view_->width() / 2, view_->height() / 2);
        const struct {
            KelVector at;
            const char* text;
        } cases[] = {{{-140, -140, -20}, "Round 22.00 diameter hole"},
                     {{0, 150, -20}, "Round 60.00x22.00 slot"}};
        for (const auto& c : cases) {
            camera.SetTarget(c.at);
            messages_.clear();
            // Called directly, so no mode has to be set. A pick inside a hole is answered by a
            // message instead of a dialog, hence the check that no dialog was run.
            view_->EnquireAt(centre.x(), centre.y());
            QCOMPARE(messages_, QStringList{QString::fromLatin1(c.text)});
            QVERIFY(dialogs_.isEmpty());
        }
    }

    void measuringTakesTwoPointsAndReports() {
        QAction* measure = main_->Action(kelcmd::kMeasure);
        QVERIFY(measure != nullptr);
        measure->trigger();
        QVERIFY(view_->Measure().Active());
        QVERIFY(measure->isChecked());
        QCOMPARE(main_->statusBar()->currentMessage(), QStringLiteral("Pick body - no snap"));

        // The snap menu on a right click while measuring; its items set the mode.
        QMenu snap;
        // Fills a menu owned by the test instead of opening the pop-up, which would wait for a
        // choice.
        view_->FillSnapMenu(snap);
        QCOMPARE(snap.actions().size(), 6);
        QVERIFY(snap.actions()[0]->isChecked());
        snap.actions()[1]->trigger();
        QCOMPARE(view_->Measure().SnapMode(), int(kelsnap::kVertex));
        QCOMPARE(main_->statusBar()->currentMessage(), QStringLiteral("Pick vertex"));
        // Back to no snap, which the picks below and the later check for kNone rely on.
        snap.actions()[0]->trigger();

        KelGLBody* plate = First([](KelGLBody* b) { return b->IsPlate(); });
        // The other bodies stay visible here; the search accepts only a pixel where the plate
        // itself is what the pick returns.
        const std::optional<QPoint> a = PixelOn(view_, plate);
        QVERIFY(a.has_value());
        // The point the next click would take follows the cursor.
        auto moveTo = [this](const QPoint& p) {
            // No button is held, so this is a hover and not a drag. sendEvent delivers it before
            // returning, which lets the hover point be read on the next line.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), view_->mapToGlobal(QPointF(p)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view_, &move);
        };
        moveTo(*a);
        QVERIFY(view_->Hover().has_value());
        moveTo(QPoint(1, 1));
        QVERIFY(!view_->Hover().has_value());
        QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, *a);
        QCOMPARE(view_->Measure().Count(), 1);
        // A miss keeps the first point and says why.
        QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QCOMPARE(messages_, QStringList{"Error: no object picked"});
        QCOMPARE(view_->Measure().Count(), 1);
        messages_.clear();
        // Two pixels to the right of the first point. The distance depends on the scale of the
        // view, so only the form of the message is checked, not its number.
        QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, *a + QPoint(2, 0));
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_[0].startsWith("Distance = "));
        QVERIFY(messages_[0].contains("  ("));
        // The second point ends the measurement by itself; the action and the status bar must
        // follow without another trigger.
        QVERIFY(!view_->Measure().Active());
        QVERIFY(!measure->isChecked());
        QCOMPARE(main_->statusBar()->currentMessage(), QStringLiteral("Ready"));
        // The snap mode stays; Escape switches the tool off.
        measure->trigger();
        QTest::keyClick(view_, Qt::Key_Escape);
        QVERIFY(!view_->Measure().Active());
        QCOMPARE(view_->Measure().SnapMode(), int(kelsnap::kNone));
        // A fly-through switches it off and disables it.
        measure->trigger();
        main_->Action(kelcmd::kFly)->trigger();
        QVERIFY(!view_->Measure().Active());
        QVERIFY(!measure->isEnabled());
        // The same action ends the fly-through, after which measuring is available again but stays
        // switched off.
        main_->Action(kelcmd::kFly)->trigger();
        QVERIFY(measure->isEnabled());
    }

    void bodyMenuActsOnTheSelectedBody() {
        KelGLBody* column = First([](KelGLBody* b) { return b->IsMember(); });
        const std::optional<QPoint> at = PixelOn(view_, column);
        QVERIFY(at.has_value());
        view_->SelectAt(at->x(), at->y());
        QCOMPARE(view_->SelectedBody(), column);
        QMenu menu;
        view_->FillBodyMenu(menu, column);
        QMap<QString, QAction*> items;
        // The items are looked up by their exact text below; a text that is not in the menu would
        // yield a null action.
        for (QAction* a : menu.actions())
            items[a->text()] = a;
        QVERIFY(items.value("Faces")->isChecked());
        QVERIFY(!items.value("Hide")->isChecked());
        QVERIFY(items.contains("Highlight Assembly \"A1\""));
        items.value("Edges")->trigger();
        QCOMPARE(column->GetDisplayMode(), 1);
        // Answers with a colour only if the menu passes a valid initial one, so the checks below
        // also cover that argument. The blue channel of 51 becomes 51 / 255 = 0.2.
        view_->chooseColour = [](const QColor& initial) {
            return initial.isValid() ? QColor(255, 0, 51) : QColor();
        };
        items.value("Colour")->trigger();
        float r, g, b;
        column->GetColour(r, g, b);
        QCOMPARE(r, 1.0f);
        QCOMPARE(b, 0.2f);
        items.value("Enquire...")->trigger();
        QCOMPARE(dialogs_.size(), 1);
        QCOMPARE(dialogs_[0].className, QStringLiteral("CMemberDialog"));
        items.value("Hide")->trigger();
        QCOMPARE(column->GetDisplayMode(), 0);
        // A hidden body is not picked: the click finds empty space or what lies behind.
        view_->SelectAt(at->x(), at->y());
        QVERIFY(view_->SelectedBody() != column);
        view_->SelectAt(1, 1);
        QCOMPARE(view_->SelectedBody(), nullptr);
        QMenu viewMenu;
        view_->FillViewMenu(viewMenu);
        QStringList texts;
        for (QAction* a : viewMenu.actions())
            texts.append(a->text());
        // Looks for each text separately, so the menu may hold further entries and separators in
        // any order.
        for (const char* t : {"Attribute Display...", "Show All", "Transparency...",
                              "Ground Elevation...", "Find Mark...", "Find Assembly..."})
            QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
    }

    void displayDialogSetsModesColoursAndDummies() {
        KelModelDoc& model = Model();
        int redraws = 0;
        // Built directly on the model rather than through the view. The callback counts the
        // redraws the dialog asks for.
        CDisplayDialog dialog(model, [&] { ++redraws; });
        QCOMPARE(dialog.Attributes()->currentText(), QStringLiteral("Phase"));
        QCOMPARE(dialog.Values()->count(), 2);
        // No value selected: nothing changes.
        dialog.Status()->button(0)->click();
        for (KelGLBody* b : model.bodies)
            QVERIFY(b->GetDisplayMode() != 0);
        dialog.Values()->item(0)->setSelected(true); // "1"
        // checkedId() returns -1 when no button of the group is checked: selecting a value must
        // not suggest a status that was not chosen.
        QVERIFY(dialog.Status()->checkedId() == -1);
        dialog.Status()->button(0)->click();
        // Fittings, bolts and welds are judged by the member they belong to, since the phase is
        // read from a member's attributes. A body without a member, or whose member has no phase,
        // gives an empty text and so counts as neither "1" nor "2".
        auto phaseOf = [](const KelGLBody* b) -> std::string {
            const KelGLMember* m = nullptr;
            if (b->IsMember())
                m = static_cast<const KelGLMember*>(b);
            else if (b->IsPlate())
                m = static_cast<const KelGLPlate*>(b)->member;
            else if (b->IsCleat())
                m = static_cast<const KelGLCleat*>(b)->member;
            else if (b->IsBoltGroup())
                m = static_cast<const KelGLBoltGroup*>(b)->member;
            else if (b->IsWeld())
                m = static_cast<const KelGLWeld*>(b)->member;
            if (m == nullptr)
                return {};
            for (int i = 0; i < m->GetAttributeCount(); ++i) {
                std::string n, v;
                m->GetAttribute(i, n, v);
                if (n == "Phase")
                    return v;
            }
            return {};
        };
        int hidden = 0;
        for (const KelGLBody* b : model.bodies) {
            // Checks both directions: phase 1 bodies are hidden, and all others, including those
            // without a phase, are still shown.
            QCOMPARE(b->GetDisplayMode() == 0, phaseOf(b) == "1");
            hidden += b->GetDisplayMode() == 0;
        }
        // Keeps the loop above from passing merely because the sample has few or no phase 1
        // bodies.
        QVERIFY(hidden > 4);
        QVERIFY(redraws > 0);
        // Choosing another value clears the status buttons.
        QCOMPARE(dialog.Status()->checkedId(), 0);
        dialog.Values()->item(0)->setSelected(false);
        dialog.Values()->item(1)->setSelected(true); // "2"
        QCOMPARE(dialog.Status()->checkedId(), -1);
        // Dummy fittings of phase 2 members off.
        dialog.Dummies()->button(1)->click();
        // Before this click the phase 2 bodies were all visible, so those hidden now must be
        // exactly the plates and cleats marked "Dummy".
        for (const KelGLBody* b : model.bodies) {
            const bool dummy = (b->IsPlate() || b->IsCleat()) && KelMarkText(*b) == "Dummy";
            if (phaseOf(b) == "2")
                QCOMPARE(b->GetDisplayMode() == 0, dummy);
        }
        // Member colour of phase 2 members.
        dialog.chooseColour = [] { return QColor(0, 255, 0); };
        dialog.Colours()->button(0)->click();
        for (const KelGLBody* b : model.bodies)
            if (b->IsMember() && phaseOf(b) == "2") {
                float r, g, bl;
                b->GetColour(r, g, bl);
                QCOMPARE(g, 1.0f);
                QCOMPARE(r, 0.0f);
            }
    }

    void showAllTransparencyAndGround() {
        KelModelDoc& model = Model();
        model.bodies[0]->SetDisplayMode(0);
        model.bodies[1]->SetDisplayMode(0);
        onDialog_ = [](QDialog&) { return 0; }; // Cancel
        view_->ShowAll();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(model.bodies[0]->GetDisplayMode(), 0);
        // Presses the dialog's own button, found by object name, and passes on the result that the
        // button left in the dialog.
        onDialog_ = [](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("Edges"))->click();
            return d.result();
        };
        view_->ShowAll();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(dialogs_.last().caption, QStringLiteral("Show all hidden items as..."));
        QCOMPARE(model.bodies[0]->GetDisplayMode(), 1);
        QCOMPARE(model.bodies[1]->GetDisplayMode(), 1);

        // The slider works in whole percent and cuts off the rest: 0.456 gives 45.6, shown as 45
        // and not 46.
        view_->Settings().memberTransparency = 0.456f;
        onDialog_ = [this](QDialog& d) {
            QSlider* slider = static_cast<CTransparencyDialog&>(d).Slider();
            if (slider->value() != 45)
                return -1;
            slider->setValue(99);
            // Applied at once, while the dialog is open.
            return view_->Settings().memberTransparency == 0.99f ? 1 : -1;
        };
        view_->Transparency();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(view_->Settings().memberTransparency, 0.99f);

        QCOMPARE(model.groundElevation, -150.0);
        // The text must open with two decimals and accept a number with its unit. accept() is
        // called directly, as OK would do.
        onDialog_ = [](QDialog& d) {
            auto& g = static_cast<CGroundLevelDialog&>(d);
            if (g.Edit()->text() != QStringLiteral("-150.00"))
                return -1;
            g.Edit()->setText(QStringLiteral("250 mm"));
            g.accept();
            return 1;
        };
        view_->GroundElevation();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(model.groundElevation, 250.0);
        model.imperial = true;
        onDialog_ = [](QDialog& d) {
            auto& g = static_cast<CGroundLevelDialog&>(d);
            g.Edit()->setText(QString());
            g.accept(); // an empty text changes nothing
            g.Edit()->setText(QStringLiteral("-10'"));
            g.reject(); // neither does Cancel
            return 0;
        };
        view_->GroundElevation();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(model.groundElevation, 250.0);
        onDialog_ = [](QDialog& d) {
            auto& g = static_cast<CGroundLevelDialog&>(d);
            // In feet: -10 × 304.8 = -3048 mm, so the model keeps millimetres even when it is
            // imperial.
            g.Edit()->setText(QStringLiteral("-10'"));
            g.accept();
            return 1;
        };
        view_->GroundElevation();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(model.groundElevation, -3048.0);
    }

    void findMarkRemembersItsSearch() {
        KelModelDoc& model = Model();
        std::vector<KelFoundItem> columns;
        // Runs the search directly first, to learn which items the dialog should step through and
        // in what order. The highlights are then cleared so that those checked later can only come
        // from the dialog.
        KelFindMark(model, "C1", columns);
        model.ClearHighlights();
        QCOMPARE(int(columns.size()), 4);
        auto centreOf = [&](const KelFoundItem& item) {
            KelVector lo, hi;
            KelFoundItemBox(model, item, lo, hi);
            return 0.5 * (lo + hi);
        };
        onDialog_ = [](QDialog& d) {
            auto& f = static_cast<CFindDialog&>(d);
            if (!f.Fit()->isChecked())
                return -1;
            f.Text()->setEditText(QStringLiteral("C1"));
            f.Find();
            if (f.Position()->text() != QStringLiteral("Displaying 1 of 4"))
                return -2;
            // Stepping back from the first item wraps round to the last.
            f.Previous();
            if (f.Position()->text() != QStringLiteral("Displaying 4 of 4"))
                return -3;
            // From 4 the four steps go to 1, 2, 1 and 4 again, crossing the wrap in both
            // directions. The dialog is thus left on the fourth item, which is columns[3].
            f.Next();
            f.Next();
            f.Previous();
            f.Previous();
            // Switched off after the last step, so it can only show its effect when the dialog is
            // opened again.
            f.Fit()->setChecked(false);
            return 0;
        };
        view_->FindMark();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(dialogs_.last().caption, QStringLiteral("Find Mark"));
        QVERIFY((view_->Camera().target - centreOf(columns[3])).Length() < 1e-6);
        // All four matches stay highlighted, not just the one the view is centred on.
        for (const KelFoundItem& c : columns)
            QVERIFY(model.bodies[std::size_t(c.index)]->GetHighlight());

        // Reopening shows the current item again and keeps "Fit to view" off.
        view_->Camera().SetTarget({0, 0, 0});
        // Taken after the target was moved away: reopening must bring the target back but, with
        // "Fit to view" off, leave this scale alone.
        const double half = view_->Camera().halfExtent;
        QString label;
        bool fit = true;
        QString selected;
        onDialog_ = [&](QDialog& d) {
            auto& f = static_cast<CFindDialog&>(d);
            label = f.Position()->text();
            fit = f.Fit()->isChecked();
            selected = f.Text()->currentText();
            f.Text()->setEditText(QStringLiteral("NOPE"));
            f.Find();
            // The part after the bar is the position text once the search for "NOPE" has failed;
            // it must be empty.
            label += "|" + f.Position()->text();
            return 0;
        };
        view_->FindMark();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(label, QStringLiteral("Displaying 4 of 4|"));
        QVERIFY(!fit);
        QCOMPARE(selected, QStringLiteral("C1"));
        QCOMPARE(messages_, QStringList{"No items with this mark in the model"});
        // The failed search must leave the view on the item that reopening had shown.
        QVERIFY((view_->Camera().target - centreOf(columns[3])).Length() < 1e-6);
        QCOMPARE(view_->Camera().halfExtent, half);
    }

    void browserIsolatesShowsAllAndXray() {
        KelModelDoc& model = Model();
        CModelBrowser* browser = main_->Browser();
        main_->Action(kelcmd::kBrowser)->trigger();
        QVERIFY(browser->isVisible());
        QCOMPARE(browser->Document(), view_->Document());
        // The search filters both branches of the tree: the assemblies at index 0 and the marks at
        // index 1.
        browser->Search()->setText(QStringLiteral("A2"));
        QTreeWidgetItem* assemblies = browser->Tree()->topLevelItem(0);
        QCOMPARE(assemblies->childCount(), 1);
        QCOMPARE(browser->Tree()->topLevelItem(1)->childCount(), 0); // no mark holds "A2"
        assemblies->child(0)->setSelected(true);
        // The second assembly of the sample is the one the tree lists as "A2". Selecting its entry
        // is enough to highlight its members.
        const KelGLAssembly* a2 = model.assemblies[1];
        for (const KelGLMember* m : a2->Members())
            QVERIFY(m->GetHighlight());
        browser->Isolate();
        // Exact in both directions: the members and fittings of the assembly are visible and
        // everything else is hidden.
        for (const KelGLBody* b : model.bodies)
            QCOMPARE(b->GetDisplayMode() != 0, a2->ContainsMember(b) || a2->ContainsFitting(b));
        browser->ShowAll();
        for (const KelGLBody* b : model.bodies)
            QVERIFY(b->GetDisplayMode() != 0);

        // X-ray is a switch of the active view.
        QVERIFY(!view_->Settings().xray);
        main_->Action(kelcmd::kXray)->trigger();
        QVERIFY(view_->Settings().xray);
        QVERIFY(main_->Action(kelcmd::kXray)->isChecked());
        // Asks for a picture with X-ray on, so that this way of drawing is exercised as well as
        // the switch.
        QVERIFY(!view_->Frame().isNull());
        main_->Action(kelcmd::kXray)->trigger();
        QVERIFY(!view_->Settings().xray);
    }

    void findAssemblyWithoutFitOnlyCentres() {
        KelModelDoc& model = Model();
        const double half = view_->Camera().halfExtent;
        onDialog_ = [](QDialog& d) {
            auto& f = static_cast<CFindDialog&>(d);
            // Unlike Find Mark, this dialog starts with "Fit to view" off. The list offers the two
            // assemblies of the sample.
            if (f.Fit()->isChecked() || f.Text()->count() != 2)
                return -1;
            f.Text()->setEditText(QStringLiteral("A2"));
            f.Find();
            return 0;
        };
        view_->FindAssembly();
        QVERIFY(dialogs_.last().result >= 0);
        QCOMPARE(dialogs_.last().caption, QStringLiteral("Find Assembly"));
        KelVector lo, hi;
        QVERIFY(model.assemblies[1]->GetExtents(lo, hi));
        // The target moves to the middle of the assembly's box while the half extent stays as it
        // was, so the view is shifted but not zoomed.
        QVERIFY((view_->Camera().target - 0.5 * (lo + hi)).Length() < 1e-6);
        QCOMPARE(view_->Camera().halfExtent, half);
        for (const KelGLMember* m : model.assemblies[1]->Members())
            QVERIFY(m->GetHighlight());
    }
};

// Supplies main(), which creates the application and runs the slots. The moc output has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(EnquiryViewTest)
#include "enquiry_view_test.moc"
