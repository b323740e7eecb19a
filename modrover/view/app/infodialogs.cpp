/*
 * Builds read-only property dialogs for the bodies of the model. KelMakeInfoDialog tests the
 * body's kind and constructs the matching subclass; that constructor casts the body down without a
 * check and passes its values as text to the base class, which lays them out in a form above the
 * OK button. No dialog keeps a reference to its body, so it shows the values as they were when it
 * was made.
 */
#include "infodialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "kelglfittings.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelstrings.h"

namespace {
// QString::fromStdString reads its bytes as UTF-8, so the model's ANSI strings are converted
// first; otherwise letters outside ASCII would come out wrong.
QString Text(const std::string& ansi) {
    return QString::fromStdString(KelAnsiToUtf8(ansi));
}

QString Length(double mm, const KelLengthUnits& units) {
    return QString::fromStdString(FormatLength(mm, units));
}
} // namespace

CInfoDialog::CInfoDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    // The form stands above the buttons from the start, so the rows that derived constructors add
    // later still come above OK.
    form_ = new QFormLayout;
    layout->addLayout(form_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void CInfoDialog::AddField(const QString& label, const QString& text) {
    // The dialog is the parent so that Field can find the edit among its children.
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(label);
    edit->setReadOnly(true);
    form_->addRow(label, edit);
}

void CInfoDialog::AddList(const QString& label, const QStringList& lines) {
    auto* list = new QListWidget(this);
    list->setObjectName(label);
    list->addItems(lines);
    form_->addRow(label, list);
}

// Looks among the single-line fields first, then among the lists. A label that was never added
// gives a null string, which compares equal to the text of an empty field.
QString CInfoDialog::Field(const QString& label) const {
    if (auto* edit = findChild<QLineEdit*>(label))
        return edit->text();
    if (auto* list = findChild<QListWidget*>(label)) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines.append(list->item(i)->text());
        return lines.join('\n');
    }
    return {};
}

CMemberDialog::CMemberDialog(const KelGLBody& body, QWidget* parent)
    : CInfoDialog(QStringLiteral("Member Information"), parent) {
    // The cast relies on the caller: KelMakeInfoDialog comes here for members and for curved
    // members, so both must be KelGLMember objects.
    const auto& member = static_cast<const KelGLMember&>(body);
    QStringList attributes;
    for (int i = 0; i < member.GetAttributeCount(); ++i) {
        std::string name, value;
        member.GetAttribute(i, name, value);
        // Name and value are parted by a tab: name "Phase" with value "2" becomes the line
        // "Phase", tab, "2".
        attributes.append(Text(name) + '\t' + Text(value));
    }
    AddField(QStringLiteral("Mark"), Text(member.GetMark()));
    AddField(QStringLiteral("Stocksize"), Text(member.GetStocksize()));
    AddList(QStringLiteral("Attribs"), attributes);
    AddField(QStringLiteral("Grade"), Text(member.GetGrade()));
    AddField(QStringLiteral("Member Number"), QString::number(member.Number()));
}

CCleatDialog::CCleatDialog(const KelGLBody& body, QWidget* parent)
    : CInfoDialog(QStringLiteral("Cleat Information"), parent) {
    const auto& cleat = static_cast<const KelGLCleat&>(body);
    AddField(QStringLiteral("Joint Number"), QString::number(cleat.joint));
    AddField(QStringLiteral("Stocksize"), Text(cleat.GetStocksize()));
    AddField(QStringLiteral("Mark"), Text(cleat.GetMark()));
    AddField(QStringLiteral("Grade"), Text(cleat.GetGrade()));
}

CPlateDialog::CPlateDialog(const KelGLBody& body, const KelLengthUnits& units, QWidget* parent)
    : CInfoDialog(QStringLiteral("Plate Information"), parent) {
    const auto& plate = static_cast<const KelGLPlate&>(body);
    AddField(QStringLiteral("Joint Number"), QString::number(plate.joint));
    AddField(QStringLiteral("Mark"), Text(plate.GetMark()));
    AddField(QStringLiteral("Stocksize"), Text(plate.GetStocksize()));
    AddField(QStringLiteral("Length"), Length(plate.length, units));
    AddField(QStringLiteral("Grade"), Text(plate.GetGrade()));
}

CBoltDialog::CBoltDialog(const KelGLBody& body, const KelLengthUnits& units, QWidget* parent)
    : CInfoDialog(QStringLiteral("Bolt Information"), parent) {
    const auto& group = static_cast<const KelGLBoltGroup&>(body);
    // A group whose solid is no bolt has no bolt values.
    const KelGLBolt* bolt = group.Solid() != nullptr && group.Solid()->IsBolt()
                                ? static_cast<const KelGLBolt*>(group.Solid())
                                : nullptr;
    // Stands in for the text values when there is no bolt; the lengths fall back to 0.0, still
    // formatted in the chosen units. The rows are thus the same for every group.
    const std::string none;
    AddField(QStringLiteral("Joint Number"), QString::number(group.joint));
    AddField(QStringLiteral("Diameter"), Length(bolt ? bolt->diameter : 0.0, units));
    AddField(QStringLiteral("Bolt Length"), Length(bolt ? bolt->length : 0.0, units));
    AddField(QStringLiteral("Grip Length"), Length(bolt ? bolt->grip : 0.0, units));
    AddField(QStringLiteral("Grade"), Text(bolt ? bolt->grade : none));
    AddField(QStringLiteral("Bolt Type"), Text(bolt ? bolt->type : none));
    AddField(QStringLiteral("Hold Down Spec"), Text(bolt ? bolt->holdDown : none));
    AddField(QStringLiteral("Number in X"), QString::number(group.numberX));
    AddField(QStringLiteral("Number in Y"), QString::number(group.numberY));
    AddField(QStringLiteral("Pitch in X"), Length(group.pitchX, units));
    AddField(QStringLiteral("Pitch in Y"), Length(group.pitchY, units));
}

CWeldDialog::CWeldDialog(const KelGLBody& body, const KelLengthUnits& units, QWidget* parent)
    : CInfoDialog(QStringLiteral("Weld Information"), parent) {
    const auto& weld = static_cast<const KelGLWeld&>(body);
    AddField(QStringLiteral("Joint Number"), QString::number(weld.joint));
    AddField(QStringLiteral("Weld specification"), Text(weld.specification));
    AddField(QStringLiteral("Weld Size"), Length(weld.size, units));
}

// The first kind that matches decides the dialog. The returned pointer owns it although it may
// also have a Qt parent, so the pointer must delete or release it before that parent is destroyed,
// or it would be deleted twice.
std::unique_ptr<CInfoDialog> KelMakeInfoDialog(const KelGLBody& body, const KelLengthUnits& units,
                                               QWidget* parent) {
    if (body.IsMember() || body.IsCurve())
        return std::make_unique<CMemberDialog>(body, parent);
    if (body.IsCleat())
        return std::make_unique<CCleatDialog>(body, parent);
    if (body.IsPlate())
        return std::make_unique<CPlateDialog>(body, units, parent);
    if (body.IsBoltGroup())
        return std::make_unique<CBoltDialog>(body, units, parent);
    if (body.IsWeld())
        return std::make_unique<CWeldDialog>(body, units, parent);
    return nullptr;
}
