/*
 * Edits the list of status codes and assigns one of them to drawings, with the main window's
 * Options as the shared state. The codes editor copies both lists into tree rows, changes only
 * those rows, and writes them back in accept, so Cancel leaves the options as they were. The
 * status dialog fills its choices from the same lists and turns the chosen text back into an
 * index, which a stored callback passes to the drawing register. That makes the order of the codes
 * significant: a status is handed over as a position, not as text.
 */
#include "statusforms.h"

#include "childform.h"
#include "dialogs.h"
#include "drawreg.h"
#include "mainform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TStatusCodes StatusCodesOf(const TSheetexOptions& options) {
    TStatusCodes codes;
    codes.codes = options.statusCodes;
    codes.descriptions = options.statusDescriptions;
    // Makes the two lists equally long, so that Fill can index both with one counter. With four
    // codes and three descriptions the fourth description becomes empty; surplus descriptions are
    // dropped.
    codes.descriptions.resize(codes.codes.size());
    return codes;
}

// ---- entry dialog ------------------------------------------------------------------------------

TStatusDescForm::TStatusDescForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Drawing Status Codes");
    // With the customize hint only the listed decorations are asked for, so the title bar comes
    // without a close button and the dialog is left by OK, Cancel or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    code_ = new QLineEdit(this);
    code_->setMaxLength(20);
    description_ = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->addRow("Status Code", code_);
    form->addRow("Description", description_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both fields drive the same OK button, and the later change wins: the button reflects the
    // field that was edited last, not the two together.
    connect(code_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
    connect(description_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TStatusDescForm::SetEntry(const QString& code, const QString& description) {
    code_->setText(code);
    description_->setText(description);
    // Needed after the two setText calls: a changed description would have set OK by its own text,
    // and unchanged texts emit no signal at all. For "Read" with an empty description OK ends up
    // enabled, because the code decides here.
    ok_->setEnabled(!code.isEmpty());
    code_->setFocus();
}

// ---- codes editor ------------------------------------------------------------------------------

TStatusCodesForm::TStatusCodesForm(TMainForm* main) : QDialog(main), main_(main) {
    setWindowTitle("Drawing Status Codes");
    rows_ = new QTreeWidget(this);
    rows_->setHeaderLabels({"Status", "Description"});
    rows_->setColumnWidth(0, 100);
    rows_->setColumnWidth(1, 200);
    rows_->setRootIsDecorated(false);
    rows_->setAllColumnsShowFocus(true);
    rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In-place editing is off so that changes go through the entry dialog and the uniqueness check
    // in ApplyEntry.
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setSortingEnabled(false);
    // The tree receives the key presses first, so Delete and Enter have to be caught by a filter
    // on it rather than in the dialog's own key handler.
    rows_->installEventFilter(this);
    // One entry dialog is created here and reused for each edit, which is why SetEntry has to
    // overwrite both fields every time.
    entry_ = new TStatusDescForm(this);

    auto* menu = new QMenu(this);
    menu->addAction("&Add ...", this, &TStatusCodesForm::AddRow);
    menu->addAction("&Edit ...", this, [this] {
        if (QTreeWidgetItem* item = rows_->currentItem())
            EditRow(rows_->indexOfTopLevelItem(item));
    });
    QAction* remove = menu->addAction("&Delete", this, [this] {
        if (QTreeWidgetItem* item = rows_->currentItem())
            DeleteRow(rows_->indexOfTopLevelItem(item));
    });
    // The state of Delete is worked out just before the menu opens, from the row that is current
    // then. An index of 2 or more means at least three rows exist, so the warning in DeleteRow is
    // met through the Delete key, not through this menu.
    connect(menu, &QMenu::aboutToShow, this, [this, remove] {
        QTreeWidgetItem* item = rows_->currentItem();
        remove->setEnabled(item && rows_->indexOfTopLevelItem(item) >= 2);
    });
    rows_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rows_, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(rows_->viewport()->mapToGlobal(p)); });
    connect(rows_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { EditRow(rows_->indexOfTopLevelItem(item)); });

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // Buttons in a dialog are auto-default unless told otherwise; switching that off keeps Enter
    // for editing rows instead of pressing a button that happens to have the focus.
    for (QAbstractButton* b : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(b))
            push->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { main_->ShowHelp(312); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows_);
    layout->addWidget(buttons);
    resize(360, 280);
}

void TStatusCodesForm::showEvent(QShowEvent* event) {
    Fill();
    QDialog::showEvent(event);
}

void TStatusCodesForm::Fill() {
    // The rows are rebuilt from the options, so edits left behind by an earlier Cancel disappear.
    rows_->clear();
    const TStatusCodes codes = StatusCodesOf(main_->Options);
    for (std::size_t i = 0; i < codes.codes.size(); ++i)
        rows_->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromStdString(codes.codes[i]),
                                            QString::fromStdString(codes.descriptions[i])}));
}

// The row is appended before the dialog opens because EditRow and ApplyEntry work on an existing
// row number. It also becomes the current row, so the user sees which one is being filled.
void TStatusCodesForm::AddRow() {
    rows_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), QString()}));
    const int row = rows_->topLevelItemCount() - 1;
    rows_->setCurrentItem(rows_->topLevelItem(row));
    EditRow(row);
}

void TStatusCodesForm::EditRow(int row) {
    // topLevelItem gives null for a number out of range, including the -1 that indexOfTopLevelItem
    // returns for an unknown item, so such calls end here.
    QTreeWidgetItem* item = rows_->topLevelItem(row);
    if (!item)
        return;
    entry_->SetEntry(item->text(0), item->text(1));
    // At the editor's left edge, 50 pixels above its bottom edge.
    const QRect frame = frameGeometry();
    entry_->move(frame.left(), frame.bottom() - 50);
    if (entry_->exec() == QDialog::Accepted)
        ApplyEntry(row, entry_->CodeEdit()->text().toStdString(),
                   entry_->DescriptionEdit()->text().toStdString());
}

void TStatusCodesForm::ApplyEntry(int row, const std::string& code,
                                  const std::string& description) {
    QTreeWidgetItem* item = rows_->topLevelItem(row);
    if (!item)
        return;
    // The list holds the codes of all rows, this one's old code included. The row number is passed
    // along with it so that the check can tell the edited row from the others; a result of 0 or
    // more names a conflicting row.
    std::vector<std::string> codes;
    for (int i = 0; i < rows_->topLevelItemCount(); ++i)
        codes.push_back(rows_->topLevelItem(i)->text(0).toStdString());
    if (ConflictingStatusRow(codes, code, std::size_t(row)) >= 0)
        Dialogs().Message("Items must be unique !", "");
    else
        item->setText(0, QString::fromStdString(code.substr(0, 20)));
    item->setText(1, QString::fromStdString(description));
}

void TStatusCodesForm::DeleteRow(int row) {
    const int count = rows_->topLevelItemCount();
    if (row < 0 || row >= count)
        return;
    // The count is tested before the row, so with two rows left the user gets the warning
    // whichever row is current. With more rows CanDeleteStatusRow decides, and a refusal is
    // silent.
    if (count <= 2) {
        Dialogs().Message("You must provide at least two status codes\r"
                          "Two codes must correspond to \"UnRead\" and \"Read\"",
                          "Warning");
        return;
    }
    // takeTopLevelItem detaches the item and hands its ownership to the caller, so it must be
    // deleted here.
    if (CanDeleteStatusRow(std::size_t(count), std::size_t(row)))
        delete rows_->takeTopLevelItem(row);
}

// Returning true consumes the key, so Enter on a row opens the entry dialog and does not go on to
// the dialog's default button. Without a current row the key takes its normal path.
bool TStatusCodesForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rows_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QTreeWidgetItem* item = rows_->currentItem();
        if (item && key == Qt::Key_Delete) {
            DeleteRow(rows_->indexOfTopLevelItem(item));
            return true;
        }
        if (item && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            EditRow(rows_->indexOfTopLevelItem(item));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TStatusCodesForm::accept() {
    std::vector<std::string> codes;
    std::vector<std::string> descriptions;
    for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
        codes.push_back(rows_->topLevelItem(i)->text(0).toStdString());
        descriptions.push_back(rows_->topLevelItem(i)->text(1).toStdString());
    }
    main_->Options.statusCodes = std::move(codes);
    main_->Options.statusDescriptions = std::move(descriptions);
    // FillCodes reads the options, so this must come after both lists have been replaced. The
    // status dialog may not exist, hence the test.
    if (TDwgStatusForm* status = main_->DwgStatusForm())
        status->FillCodes();
    QDialog::accept();
}

// ---- status dialog -----------------------------------------------------------------------------

TDwgStatusForm::TDwgStatusForm(TMainForm* main) : QDialog(main), main_(main) {
    setWindowTitle("Drawing Status");
    name_ = new QLineEdit(this);
    name_->setReadOnly(true);
    codes_ = new QComboBox(this);
    // An editable box can show a text that is not in its list, so a drawing whose status is no
    // longer among the codes still displays it.
    codes_->setEditable(true);
    // Typed text must not become an item, because the items are meant to mirror the option list.
    codes_->setInsertPolicy(QComboBox::NoInsert);
    auto* form = new QFormLayout;
    form->addRow("Drawing", name_);
    form->addRow("Status", codes_);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { main_->ShowHelp(406); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    FillCodes();
}

void TDwgStatusForm::showEvent(QShowEvent* event) {
    // FillCodes clears the box and with it the text. Saving and restoring it keeps the status that
    // Prepare set before the dialog was shown.
    const QString text = codes_->currentText();
    FillCodes();
    codes_->setCurrentText(text);
    QDialog::showEvent(event);
}

void TDwgStatusForm::FillCodes() {
    codes_->clear();
    for (const std::string& code : main_->Options.statusCodes)
        codes_->addItem(QString::fromStdString(code));
}

void TDwgStatusForm::Prepare(const std::string& name, std::function<void(int)> apply) {
    // Filling comes first, since it would wipe the status text set below.
    FillCodes();
    name_->setText(QString::fromStdString(name));
    // Without a register the status starts out empty.
    TDrawRegForm* reg = main_->DrawRegister();
    codes_->setCurrentText(reg ? QString::fromStdString(reg->FindStatus(name)) : QString());
    apply_ = std::move(apply);
}

// Compares the text rather than asking for the current index, because the user may have typed it.
// The match is exact, case included: with the default codes "Approved" gives 2, while "approved"
// matches none. The first equal code wins.
void TDwgStatusForm::Apply() {
    const std::string text = codes_->currentText().toStdString();
    const auto& codes = main_->Options.statusCodes;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == text) {
            // The callback is empty until Prepare has been called, and calling an empty
            // std::function would throw.
            if (apply_)
                apply_(int(i));
            return;
        }
}

void TDwgStatusForm::EditStatus(const std::string& name) {
    TDrawRegForm* reg = main_->DrawRegister();
    Prepare(name, [reg](int n) {
        if (reg)
            reg->SetSelectionStatus(n);
    });
    if (exec() == QDialog::Accepted)
        Apply();
}

void TDwgStatusForm::EditDrawingStatus(const std::string& name) {
    TDrawRegForm* reg = main_->DrawRegister();
    // The name is captured by value because the callback stays in apply_ after this method has
    // returned.
    Prepare(name, [reg, name](int n) {
        if (reg)
            reg->SetDrawingStatus(name, n);
    });
    if (exec() == QDialog::Accepted)
        Apply();
}

void EditWindowStatus(TMainForm& main, const TChildForm& window) {
    // The register is asked by file name without folder and last extension: "jobs/A-101.rev2.dwg"
    // becomes "A-101.rev2".
    if (TDwgStatusForm* form = main.DwgStatusForm())
        form->EditDrawingStatus(
            QFileInfo(QString::fromStdString(window.FilePath())).completeBaseName().toStdString());
}
