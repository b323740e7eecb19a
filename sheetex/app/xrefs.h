#pragma once
// The external-references dialog ("External References"): the drawings a drawing refers to,
// found or not, and opening the selected ones.

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class TDrawing;
class TMainForm;

// The path shown for a reference: in a package under review (mode 2 or 3) the first
// occurrence of the package's unpacking folder (any case) becomes "<" package name ">".
std::string XRefShownPath(const std::string& stored, int zipMode, const std::string& tempFolder,
                          const std::string& packagePath);

// Opens one reference: a missing file is skipped; a KDW or DXF drawing opens in a drawing
// window, any other file with the desktop's handler.
void OpenXRef(TMainForm& main, const std::string& path);

class TXRefDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 208;
    // Image numbers of the rows (Qt::UserRole of the name cell).
    static constexpr int NotFoundImage = 0;
    static constexpr int FoundImage = 1;

    TXRefDlg(TMainForm& main, const TDrawing& drawing);

    // The stored paths of the selected rows, in the drawing's order.
    std::vector<std::string> SelectedPaths() const;
    // Opens every selected reference in order.
    void OpenSelected();

    QTreeWidget* List() const { return list_; }
    QPushButton* OpenButton() const { return open_; }

private:
    TMainForm& main_;
    QTreeWidget* list_;
    QPushButton* open_;
    std::vector<std::string> paths_;
};
