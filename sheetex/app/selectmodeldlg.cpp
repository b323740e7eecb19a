/*
 * Lets the user choose a model folder by tree, list, typed name or drive, and keeps the choice in
 * selection_. Browsing is separate from choosing: current_ is the folder being looked at, and
 * MoveTo is the one place that sets it, bringing the tree, the label and the model list into line.
 * A choice fills selection_ first, then loads the model parameters from its modelFolder, then
 * closes the dialog with OK. SetModelPath, which the constructor uses to bring back the saved
 * model, does the same without closing and also passes the folder to the main window.
 */
#include "selectmodeldlg.h"

#include "drawdat.h"
#include "mainform.h"
#include "modelpar.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>

namespace {

// Gives one spelling for a folder, so that "/" and a name can be appended to it. "/work/" becomes
// "/work"; the size test keeps the root "/" from shrinking to nothing.
std::string WithoutSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

TSelectModelDlg::TSelectModelDlg(TMainForm* main) : QDialog(main), main_(main) {
    setWindowTitle("Select Quarrik Model");
    name_ = new QLineEdit(this);
    models_ = new QListWidget(this);
    tree_ = new QTreeView(this);
    tree_->setHeaderHidden(true);
    folderLabel_ = new QLabel(this);
    drives_ = new QComboBox(this);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            drives_->addItem(volume.rootPath());

    auto* nameLabel = new QLabel("Model &Name :", this);
    nameLabel->setBuddy(name_);
    auto* treeLabel = new QLabel("&Work Directory :", this);
    treeLabel->setBuddy(tree_);
    auto* drivesLabel = new QLabel("Dri&ves :", this);
    drivesLabel->setBuddy(drives_);
    // The system's connect-network-drive dialog has no counterpart here: network folders are
    // mounted by the desktop and appear as drives and in the tree.
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // OK goes through the accept override, which may keep the dialog open; Cancel closes it
    // directly and leaves selection_ as it was.
    connect(buttons, &QDialogButtonBox::accepted, this, &TSelectModelDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { main_->ShowHelp(102); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(treeLabel, 0, 1);
    layout->addWidget(name_, 1, 0);
    layout->addWidget(folderLabel_, 1, 1);
    layout->addWidget(models_, 2, 0);
    layout->addWidget(tree_, 2, 1);
    layout->addWidget(drivesLabel, 3, 1);
    layout->addWidget(drives_, 4, 1);
    layout->addWidget(buttons, 5, 0, 1, 2);
    resize(560, 400);

    connect(models_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { name_->setText(item->text()); });
    // The list holds bare names, so the current folder is put in front before the model is
    // accepted. A single click only fills the name edit and leaves the decision to OK.
    connect(models_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const std::string folder = WithoutSeparator(current_) + "/" + item->text().toStdString();
        AcceptModel(QFileInfo(QString::fromStdString(folder)).absoluteFilePath().toStdString());
    });
    // textActivated comes only from the user's own choice, not from filling the box in code. The
    // name is cleared because it belonged to the folder being left.
    connect(drives_, &QComboBox::textActivated, this, [this](const QString& root) {
        name_->clear();
        MoveTo(root.toStdString());
    });

    // files_ is still null here, which is fine because SetModelPath never touches the tree. The
    // main window's store and SetModel must already be usable when this dialog is built.
    if (auto saved = main_->Store().ReadSetting("Model Path"))
        SetModelPath(*saved);
}

// selection_ is updated first because the two calls after it take its modelFolder, not the folder
// passed in. The result is true in every case, so it does not tell whether a model was found.
bool TSelectModelDlg::SetModelPath(const std::string& folder) {
    selection_.SetModelPath(folder);
    main_->SetModel(selection_.modelFolder);
    LoadModelPar(selection_.modelFolder);
    return true;
}

void TSelectModelDlg::SaveModelPath() {
    main_->Store().WriteSetting("Model Path", selection_.modelFolder);
}

void TSelectModelDlg::showEvent(QShowEvent* event) {
    if (!files_) {
        // The file system model watches folders from a thread of its own: made when first shown.
        files_ = new QFileSystemModel(this);
        files_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        files_->setRootPath("/");
        tree_->setModel(files_);
        // Column 0, the folder name, is the only one kept visible.
        for (int c = 1; c < files_->columnCount(); ++c)
            tree_->hideColumn(c);
        connect(tree_, &QTreeView::activated, this, [this](const QModelIndex& index) {
            FolderChosen(files_->filePath(index).toStdString());
        });
    }
    // Runs at each showing, so browsing that ended in Cancel is forgotten and the dialog starts
    // again at the chosen model's work folder, or at the home folder when there is none.
    MoveTo(selection_.workFolder.empty() ? QDir::homePath().toStdString() : selection_.workFolder);
    name_->setText(QString::fromStdString(selection_.modelName));
    QDialog::showEvent(event);
}

// Before the first showing there is no file system model, so only the label and the list follow.
// Setting the current index does not emit activated, so this does not lead back into FolderChosen.
void TSelectModelDlg::MoveTo(const std::string& folder) {
    current_ = WithoutSeparator(folder);
    const QModelIndex index =
        files_ ? files_->index(QString::fromStdString(current_)) : QModelIndex();
    if (index.isValid()) {
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index);
    }
    folderLabel_->setText(QString::fromStdString(current_));
    RebuildList();
}

void TSelectModelDlg::RebuildList() {
    models_->clear();
    const QDir dir(QString::fromStdString(current_));
    if (IsModelFolder(current_))
        models_->addItem(".");
    const auto entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (IsModelFolder(dir.filePath(entry).toStdString()))
            models_->addItem(entry);
}

void TSelectModelDlg::FolderChosen(const std::string& folder) {
    if (IsModelFolder(folder)) {
        AcceptModel(folder);
        return;
    }
    MoveTo(folder);
}

void TSelectModelDlg::AcceptModel(const std::string& folder) {
    selection_.SetModelPath(folder);
    LoadModelPar(selection_.modelFolder);
    // The base class is called by name: the override would read the name edit and judge its text
    // instead of the folder just accepted.
    QDialog::accept();
}

void TSelectModelDlg::accept() {
    const std::string text = name_->text().toStdString();
    // AcceptTyped updates selection_ and says what the text meant. Only Model closes the dialog;
    // Moved goes on browsing in the new work folder with an empty name, and Stay leaves everything
    // on screen for another try.
    switch (selection_.AcceptTyped(current_, text)) {
    case TModelSelection::TTyped::Model:
        LoadModelPar(selection_.modelFolder);
        QDialog::accept();
        break;
    case TModelSelection::TTyped::Moved:
        MoveTo(selection_.workFolder);
        name_->clear();
        break;
    case TModelSelection::TTyped::Stay:
        break;
    }
}
