#pragma once
// The package options (`TPkgOptDlg`, "Package Options"): where packages are made and extracted
// to, and the switches of creating, viewing and extracting them.

#include "packageheader.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TMainForm;

class TPkgOptDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPkgOptDlg(QWidget* parent = nullptr);

    // Every control takes its option; a viewing switch that the open package's header forces is
    // shown disabled.
    void Load(const TPackageOptions& options);
    // Every control back into the options (OK).
    void Store(TPackageOptions& options) const;

    QLineEdit* createIn;
    QCheckBox* hideNotIncluded;
    QCheckBox* includeCam;
    QCheckBox* xrefsCreate;
    QCheckBox* hideMissing;
    QCheckBox* xrefsView;
    QLineEdit* extractTo;
    QCheckBox* overwrite;
    QCheckBox* deleteCancelled;
};

// The options back into the main window's options.
void ApplyPackageOptions(TMainForm& main, const TPackageOptions& options);
// Options > "P&ackage Options ...": modal; OK copies every control back, Cancel changes
// nothing. True on OK.
bool ShowPackageOptions(TMainForm& main);
