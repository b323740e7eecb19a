/*
 * Builds the dialogs that change display modes, colours, member transparency and ground elevation,
 * and writes the choices straight into the model or the view settings. In Display Control the
 * attribute box decides which values are listed; a click on a status, colour or dummy button then
 * looks up the bodies for the selected values, changes them and calls changed_. Box and list rows
 * serve as indices into the model's attribute lists, so those lists must keep their order while
 * the dialog is open.
 */
#include "displaydialogs.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "kelattriblist.h"
#include "kelglbody.h"
#include "kellength.h"
#include "kelstrings.h"
#include "kelviewsettings.h"
#include "modeldoc.h"

namespace {
QString Text(const std::string& ansi) {
    return QString::fromStdString(KelAnsiToUtf8(ansi));
}

// Unchecks every button of an exclusive group.
void Clear(QButtonGroup* group) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // loop. The buttons change without idClicked being emitted, so no display change is triggered.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// These numbers are passed to SelectByAttribute as its category, like the ids of the colour
// buttons; 5 is also the id of "Dummy...".
constexpr int kDummyCategory = 5;
constexpr int kAllCategories = 6;
} // namespace

CDisplayDialog::CDisplayDialog(KelModelDoc& model, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), model_(model), changed_(std::move(changed)) {
    setWindowTitle(QStringLiteral("Display Control"));
    // SetColour calls this function at each click, so a replacement set after construction takes
    // effect.
    chooseColour = [this] { return QColorDialog::getColor(Qt::white, this); };
    auto* layout = new QVBoxLayout(this);

    auto* modify = new QGroupBox(QStringLiteral("Modify display of"), this);
    auto* modifyLayout = new QVBoxLayout(modify);
    attributes_ = new QComboBox(modify);
    values_ = new QListWidget(modify);
    values_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    modifyLayout->addWidget(attributes_);
    modifyLayout->addWidget(values_);
    layout->addWidget(modify);

    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    auto* statusLayout = new QHBoxLayout(status);
    status_ = new QButtonGroup(this);
    int mode = 0;
    // The order of the texts fixes the button ids, which SetMode hands to the bodies as display
    // modes: 0 is hidden and 3 is edges and faces.
    for (const char* text : {"Hidden", "Edges", "Faces", "Edges and Faces"}) {
        auto* b = new QRadioButton(QString::fromLatin1(text), status);
        status_->addButton(b, mode++);
        statusLayout->addWidget(b);
    }
    layout->addWidget(status);

    auto* colour = new QGroupBox(QStringLiteral("Colour"), this);
    auto* colourLayout = new QGridLayout(colour);
    colours_ = new QButtonGroup(this);
    // The buttons are listed in screen order, three to a row, each with its own category.
    // "Bolt..." is the fifth, so cell 4 puts it in row 1, column 1, with category 3.
    const std::pair<const char*, int> colourButtons[] = {{"Member...", 0}, {"Cleat...", 1},
                                                         {"Plate...", 2},  {"Dummy...", 5},
                                                         {"Bolt...", 3},   {"Weld...", 4}};
    int cell = 0;
    for (const auto& [text, category] : colourButtons) {
        auto* b = new QPushButton(QString::fromLatin1(text), colour);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // open a colour choice.
        b->setAutoDefault(false);
        colours_->addButton(b, category);
        colourLayout->addWidget(b, cell / 3, cell % 3);
        ++cell;
    }
    layout->addWidget(colour);

    auto* dummy = new QGroupBox(QStringLiteral("Dummy Fittings"), this);
    auto* dummyLayout = new QHBoxLayout(dummy);
    dummies_ = new QButtonGroup(this);
    dummies_->addButton(new QRadioButton(QStringLiteral("On"), dummy), 0);
    dummies_->addButton(new QRadioButton(QStringLiteral("Off"), dummy), 1);
    for (QAbstractButton* b : dummies_->buttons())
        dummyLayout->addWidget(b);
    layout->addWidget(dummy);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // The boxes are filled before the signals are connected, so adding the first attribute does
    // not run the handler. The first fill of the values is therefore called directly.
    for (const KelAttribList* list : model_.attribLists)
        attributes_->addItem(Text(list->Name()));
    FillValues();
    connect(attributes_, &QComboBox::currentIndexChanged, this, [this] {
        FillValues();
        Clear(status_);
    });
    // A status or dummy button shows what was last applied to the selection, so a new selection
    // starts with none checked. That also makes the next click count as a fresh choice.
    connect(values_, &QListWidget::itemSelectionChanged, this, [this] {
        Clear(status_);
        Clear(dummies_);
    });
    connect(status_, &QButtonGroup::idClicked, this, &CDisplayDialog::SetMode);
    connect(colours_, &QButtonGroup::idClicked, this, &CDisplayDialog::SetColour);
    connect(dummies_, &QButtonGroup::idClicked, this, [this](int id) { SetDummies(id == 0); });
}

void CDisplayDialog::FillValues() {
    // Emptying the list can drop a selection; the blocker keeps that from reaching the selection
    // handler.
    const QSignalBlocker block(values_);
    values_->clear();
    const int i = attributes_->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= model_.attribLists.size())
        return;
    for (const std::string& v : model_.attribLists[static_cast<std::size_t>(i)]->Values())
        values_->addItem(Text(v));
}

// Row n of the list is value n of the attribute, as FillValues adds them in order. The result
// holds the model's own bytes and not the displayed text, so no conversion back from UTF-8 is
// needed.
std::vector<std::string> CDisplayDialog::SelectedValues() const {
    std::vector<std::string> out;
    const int i = attributes_->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= model_.attribLists.size())
        return out;
    const auto& values = model_.attribLists[static_cast<std::size_t>(i)]->Values();
    for (int row = 0; row < values_->count(); ++row)
        if (values_->item(row)->isSelected() && static_cast<std::size_t>(row) < values.size())
            out.push_back(values[static_cast<std::size_t>(row)]);
    return out;
}

// Applies to bodies of all categories, unlike SetColour and SetDummies, which narrow the selection
// to one.
void CDisplayDialog::SetMode(int mode) {
    const int i = attributes_->currentIndex();
    if (i < 0)
        return;
    std::vector<KelGLBody*> bodies;
    model_.SelectByAttribute(kAllCategories,
                             model_.attribLists[static_cast<std::size_t>(i)]->Name(),
                             SelectedValues(), bodies);
    for (KelGLBody* b : bodies)
        b->SetDisplayMode(mode);
    changed_();
}

void CDisplayDialog::SetColour(int category) {
    const int i = attributes_->currentIndex();
    if (i < 0)
        return;
    std::vector<KelGLBody*> bodies;
    model_.SelectByAttribute(category, model_.attribLists[static_cast<std::size_t>(i)]->Name(),
                             SelectedValues(), bodies);
    const QColor chosen = chooseColour();
    // Cancelling the colour choice leaves the bodies as they are and causes no redraw.
    if (!chosen.isValid())
        return;
    // The bodies take components from 0 to 1, so a red of 51 becomes 0.2.
    for (KelGLBody* b : bodies)
        b->SetColour(chosen.red() / 255.0f, chosen.green() / 255.0f, chosen.blue() / 255.0f);
    changed_();
}

void CDisplayDialog::SetDummies(bool on) {
    const int i = attributes_->currentIndex();
    if (i < 0)
        return;
    std::vector<KelGLBody*> bodies;
    model_.SelectByAttribute(kDummyCategory,
                             model_.attribLists[static_cast<std::size_t>(i)]->Name(),
                             SelectedValues(), bodies);
    for (KelGLBody* b : bodies)
        b->SetDisplayMode(on ? 2 : 0);
    changed_();
}

CShowAllDialog::CShowAllDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Show all hidden items as..."));
    auto* layout = new QHBoxLayout(this);
    int result = 1;
    for (const char* text : {"Edges", "Faces", "Edges and Faces"}) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(text));
        // The lambda copies result, so each button ends the dialog with its own number even though
        // the variable goes on counting.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        layout->addWidget(b);
        ++result;
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // 0 equals QDialog::Rejected, so Escape or closing the window counts as a cancel as well.
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    layout->addWidget(cancel);
}

void KelShowAllHidden(KelModelDoc& model, int mode) {
    // The range check lets the result of CShowAllDialog be passed straight in, with 0 for a cancel
    // doing nothing.
    if (mode < 1 || mode > 3)
        return;
    for (KelGLBody* b : model.bodies)
        if (b->GetDisplayMode() == 0)
            b->SetDisplayMode(mode);
}

CTransparencyDialog::CTransparencyDialog(KelViewSettings& settings, std::function<void()> redraw,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Transparency"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Members"), this));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, 100);
    // The slider works in whole per cent, so a transparency of 0.5 shows as 50. The value is set
    // before the signal is connected, so opening the dialog neither writes the setting nor
    // redraws.
    slider_->setValue(static_cast<int>(std::trunc(100.0 * settings.memberTransparency)));
    row->addWidget(slider_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The settings are captured by reference and must outlive the dialog. Every step takes effect
    // at once, so OK only closes the window.
    connect(slider_, &QSlider::valueChanged, this, [&settings, redraw](int value) {
        settings.memberTransparency = static_cast<float>(value / 100.0);
        redraw();
    });
}

CGroundLevelDialog::CGroundLevelDialog(KelModelDoc& model, std::function<void()> changed,
                                       QWidget* parent)
    : QDialog(parent), model_(model), changed_(std::move(changed)) {
    setWindowTitle(QStringLiteral("Set Ground elevation"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Elevation"), this));
    edit_ = new QLineEdit(
        QString::fromStdString(FormatLength(model.groundElevation, KelUnitsOf(model))), this);
    row->addWidget(edit_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection reaches the override below, which stores the
    // elevation; Cancel goes past it.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CGroundLevelDialog::accept() {
    // The text is read in the model's units and the result kept in millimetres. Text that cannot
    // be read as a length leaves the elevation unchanged, and the dialog closes all the same.
    if (const auto mm = ParseLength(edit_->text().toStdString(), KelUnitsOf(model_))) {
        model_.groundElevation = *mm;
        changed_();
    }
    QDialog::accept();
}
