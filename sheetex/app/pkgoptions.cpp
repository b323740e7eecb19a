/*
 * Edits the package options in a modal dialog that works on a copy. ShowPackageOptions gathers the
 * current options and the session's locks into a TPackageOptions, and Load puts them into the
 * controls. After OK, Store reads the controls back and ApplyPackageOptions writes the result to
 * the main window; Cancel leaves before both steps. A new option needs its line in Load, Store and
 * ApplyPackageOptions as well as in PackageOptions, or its value is lost on the way.
 */
#include "pkgoptions.h"

#include "mainform.h"
#include "packagecommands.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

// Two captions occur twice, and only the group box around them tells the switches apart:
// hideNotIncluded and xrefsCreate act on creation, hideMissing and xrefsView on viewing. The
// controls start without a parent and pass to the dialog through the group boxes and layouts.
TPkgOptDlg::TPkgOptDlg(QWidget* parent)
    : QDialog(parent), createIn(new QLineEdit),
      hideNotIncluded(new QCheckBox("Hide drawings not included in package")),
      includeCam(new QCheckBox("Include CAM data")),
      xrefsCreate(new QCheckBox("Use packaged xrefs only")),
      hideMissing(new QCheckBox("Hide drawings not included in package")),
      xrefsView(new QCheckBox("Use packaged xrefs only")), extractTo(new QLineEdit),
      overwrite(new QCheckBox("Overwrite existing files ")),
      deleteCancelled(new QCheckBox("Delete cancelled drawings")) {
    setWindowTitle("Package Options");
    createIn->setToolTip("A folder; %MODEL% stands for the model folder");

    auto* creation = new QGroupBox("Package Creation");
    auto* creationForm = new QFormLayout(creation);
    creationForm->addRow("Create in ", createIn);
    creationForm->addRow(hideNotIncluded);
    creationForm->addRow(includeCam);
    creationForm->addRow(xrefsCreate);

    auto* viewing = new QGroupBox("Package Viewing");
    auto* viewingLayout = new QVBoxLayout(viewing);
    viewingLayout->addWidget(hideMissing);
    viewingLayout->addWidget(xrefsView);

    auto* extraction = new QGroupBox("Package Extraction");
    auto* extractionForm = new QFormLayout(extraction);
    extractionForm->addRow("Extract to", extractTo);
    extractionForm->addRow(overwrite);
    extractionForm->addRow(deleteCancelled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(creation);
    layout->addWidget(viewing);
    layout->addWidget(extraction);
    layout->addWidget(buttons);
}

void TPkgOptDlg::Load(const TPackageOptions& o) {
    createIn->setText(QString::fromStdString(o.createPackagesIn));
    hideNotIncluded->setChecked(o.hideNotIncluded);
    includeCam->setChecked(o.includeCamData);
    xrefsCreate->setChecked(o.packagedXRefsCreate);
    hideMissing->setChecked(o.hideMissing);
    // A locked switch still shows its value but cannot be clicked, so Store reads back what Load
    // put in. Enabling is set both ways, so a form loaded again without the lock becomes usable.
    hideMissing->setEnabled(!o.hideMissingLocked);
    xrefsView->setChecked(o.packagedXRefsView);
    xrefsView->setEnabled(!o.packagedXRefsViewLocked);
    extractTo->setText(QString::fromStdString(o.extractPackagesTo));
    overwrite->setChecked(o.overwriteOnExtract);
    deleteCancelled->setChecked(o.deleteCancelledOnExtract);
}

// The two lock fields are not written and keep what the caller passed in; the dialog only obeys
// them.
void TPkgOptDlg::Store(TPackageOptions& o) const {
    o.createPackagesIn = createIn->text().toStdString();
    o.hideNotIncluded = hideNotIncluded->isChecked();
    o.includeCamData = includeCam->isChecked();
    o.packagedXRefsCreate = xrefsCreate->isChecked();
    o.hideMissing = hideMissing->isChecked();
    o.packagedXRefsView = xrefsView->isChecked();
    o.extractPackagesTo = extractTo->text().toStdString();
    o.overwriteOnExtract = overwrite->isChecked();
    o.deleteCancelledOnExtract = deleteCancelled->isChecked();
}

// The locks are left out on purpose of the copy: they live in the package session, where opening a
// package sets them and releasing it clears them.
void ApplyPackageOptions(TMainForm& main, const TPackageOptions& p) {
    TSheetexOptions& o = main.Options;
    o.createPackagesIn = p.createPackagesIn;
    o.extractPackagesTo = p.extractPackagesTo;
    o.hideNotIncluded = p.hideNotIncluded;
    o.includeCamData = p.includeCamData;
    o.packagedXRefsCreate = p.packagedXRefsCreate;
    o.hideMissing = p.hideMissing;
    o.packagedXRefsView = p.packagedXRefsView;
    o.overwriteOnExtract = p.overwriteOnExtract;
    o.deleteCancelledOnExtract = p.deleteCancelledOnExtract;
}

bool ShowPackageOptions(TMainForm& main) {
    TPkgOptDlg dialog(&main);
    // The same object serves Load and Store, so any field without a control comes through
    // unchanged.
    TPackageOptions options = PackageOptions(main);
    dialog.Load(options);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store(options);
    ApplyPackageOptions(main, options);
    return true;
}
