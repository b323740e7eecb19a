/*
 * Lets the user pick one of the model's attribute names and records the pick twice: its number in
 * the main form's options and its name in the package session. The list row doubles as the
 * attribute number, so the names must be loaded in model order. The dialog itself stores nothing;
 * the function that runs it writes both values after OK.
 */
#include "userattributes.h"

#include "mainform.h"
#include "modelpar.h"
#include "packagecommands.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

std::string UserAttributeText(const std::string& name, int number) {
    return name + "[" + std::to_string(number) + "]";
}

TUserAttDlg::TUserAttDlg(QWidget* parent)
    : QDialog(parent), edit(new QLineEdit), list(new QListWidget) {
    setWindowTitle("Select User Attribute");
    edit->setReadOnly(true);
    // Clicking the third entry, say "Grade", shows "Grade[2]", because rows count from 0.
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        edit->setText(
            QString::fromStdString(UserAttributeText(item->text().toStdString(), list->row(item))));
    });
    connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
}

void TUserAttDlg::Load(const std::vector<std::string>& names, int number, const std::string& name) {
    edit->setText(QString::fromStdString(UserAttributeText(name, number)));
    list->clear();
    for (const std::string& n : names)
        list->addItem(QString::fromStdString(n));
    // Start with no row selected, so that OK without a pick reports no choice instead of the first
    // name.
    list->setCurrentRow(-1);
    list->clearSelection();
}

bool TUserAttDlg::Chosen(int& number, std::string& name) const {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return false;
    number = list->row(selected.front());
    name = selected.front()->text().toStdString();
    return true;
}

bool ShowUserAttributeDialog(TMainForm& main) {
    const std::vector<std::string>& names = ModPar().UserAtts;
    TPackageSession& session = main.Package();
    const int number = main.Options.userAttributeNumber;
    // A session without a name takes it from the saved number: with three names, 2 gives the last
    // one and 3 leaves the name empty. This happens before the dialog runs, so it stays after
    // Cancel.
    if (session.userAttributeName.empty() && number >= 0 && std::size_t(number) < names.size())
        session.userAttributeName = names[std::size_t(number)];
    TUserAttDlg dialog(&main);
    dialog.Load(names, number, session.userAttributeName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    int chosen = 0;
    std::string name;
    if (!dialog.Chosen(chosen, name))
        return false;
    main.Options.userAttributeNumber = chosen;
    session.userAttributeName = name;
    return true;
}
