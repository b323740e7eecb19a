#pragma once
// The label text dialog: the lines of a label's text, asked for when the label tool's leader is
// finished. The text stays for the next label.

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class TMainForm;

class TLabelTextForm : public QDialog {
    Q_OBJECT
public:
    explicit TLabelTextForm(TMainForm& main);

    // Shows the dialog modally; on OK the memo's lines in Windows-1252.
    bool Ask(std::vector<std::string>& lines);
    // The memo's lines in Windows-1252, one per line of the memo.
    std::vector<std::string> Lines() const;

    QPlainTextEdit* Memo() const { return memo_; }
    QPushButton* FontButton() const { return font_; }

private:
    QPlainTextEdit* memo_;
    QPushButton* font_;
};
