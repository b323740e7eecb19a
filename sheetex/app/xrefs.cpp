/*
 * Lists a drawing's external references, marked as found or not, and opens those the user selects.
 * The path in a row may be shortened for display, so the stored paths are kept in a vector with
 * the same order as the rows, and opening uses those. Accepting the dialog opens nothing by
 * itself; OpenSelected is a separate call that reads the selection from the list.
 */
#include "xrefs.h"

#include "commandline.h"
#include "dialogs.h"
#include "drawing.h"
#include "mainform.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

std::string XRefShownPath(const std::string& stored, int zipMode, const std::string& tempFolder,
                          const std::string& packagePath) {
    // An empty folder has to be ruled out here, since it would match at position 0 and put the
    // package name in front of the path.
    if ((zipMode != 2 && zipMode != 3) || tempFolder.empty())
        return stored;
    // The position found in the lowered text is used on the original, which relies on lowering to
    // keep the length. With folder "/tmp/P1" and package "a.zip", "/tmp/p1/x.kdw" is shown as
    // "<a.zip>/x.kdw".
    const std::size_t at = LowerAscii(stored).find(LowerAscii(tempFolder));
    if (at == std::string::npos)
        return stored;
    const std::string package =
        QFileInfo(QString::fromStdString(packagePath)).fileName().toStdString();
    std::string shown = stored;
    shown.replace(at, tempFolder.size(), "<" + package + ">");
    return shown;
}

void OpenXRef(TMainForm& main, const std::string& path) {
    if (!QFileInfo(QString::fromStdString(path)).isFile())
        return;
    const std::string lower = LowerAscii(path);
    if (lower.find(".kdw") != std::string::npos || lower.find(".dxf") != std::string::npos)
        main.OpenDrawing(path);
    else
        Dialogs().OpenWithDesktop(path);
}

TXRefDlg::TXRefDlg(TMainForm& main, const TDrawing& drawing) : QDialog(&main), main_(main) {
    setWindowTitle("External References");
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels({"Name", "Path"});
    list_->header()->resizeSection(0, 100);
    list_->header()->setStretchLastSection(true);
    // The order must follow NotFoundImage (0) and FoundImage (1), which index this array.
    const QIcon images[] = {style()->standardIcon(QStyle::SP_MessageBoxWarning),
                            style()->standardIcon(QStyle::SP_FileIcon)};
    for (const auto& xref : drawing.XRefs) {
        const std::string shown =
            XRefShownPath(xref->Path, main.ZipMode, main.PackageTempFolder, main.PackagePath);
        auto* row = new QTreeWidgetItem(
            list_, {QString::fromStdString(xref->Name), QString::fromStdString(shown)});
        const int image = xref->Loaded ? FoundImage : NotFoundImage;
        row->setIcon(0, images[image]);
        row->setData(0, Qt::UserRole, image);
        // One path is added per row, loaded or not. Sorting the list or skipping a row would make
        // SelectedPaths return the wrong files.
        paths_.push_back(xref->Path);
    }

    auto* buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton("Open", QDialogButtonBox::AcceptRole);
    open_->setDefault(true);
    // Nothing is selected at first; the selection handler below enables the button.
    open_->setEnabled(false);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { main_.ShowHelp(HelpContext); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { open_->setEnabled(!list_->selectedItems().isEmpty()); });
    // The check keeps a double-click that leaves no row selected from accepting an empty choice.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!list_->selectedItems().isEmpty())
            accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(560, 300);
}

std::vector<std::string> TXRefDlg::SelectedPaths() const {
    std::vector<std::string> selected;
    // Walking the rows gives the drawing's order, whatever order the user selected them in.
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        if (list_->topLevelItem(row)->isSelected())
            selected.push_back(paths_[static_cast<std::size_t>(row)]);
    return selected;
}

void TXRefDlg::OpenSelected() {
    for (const std::string& path : SelectedPaths())
        OpenXRef(main_, path);
}
