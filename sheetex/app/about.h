#pragma once
// The About box: program icon, product name, version and OK; Esc closes it.

#include <QDialog>

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

// The program's icon (drawn, so it needs no image file).
QIcon ProgramIcon();
