#pragma once
// Drawing review statuses: the codes editor ("Drawing Status Codes") with its entry dialog, and
// the status dialog ("Drawing Status") of the register's selection or of one drawing window.

#include "statuscodes.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TChildForm;
class TMainForm;
struct TSheetexOptions;

// The status lists of the options as the register's codes.
TStatusCodes StatusCodesOf(const TSheetexOptions& options);

// The entry dialog of one code: "Status Code" (at most 20 characters) and "Description"; OK is
// enabled while the field last changed is not empty.
class TStatusDescForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatusDescForm(QWidget* parent = nullptr);
    void SetEntry(const QString& code, const QString& description);
    QLineEdit* CodeEdit() const { return code_; }
    QLineEdit* DescriptionEdit() const { return description_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QLineEdit* code_;
    QLineEdit* description_;
    QPushButton* ok_;
};

// The codes editor (Options > "Drawing S&tatus Codes ..."), modal.
class TStatusCodesForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatusCodesForm(TMainForm* main);

    // Fills the rows from the main window's lists (on every show).
    void Fill();
    // "&Add ...": an empty row, then the entry dialog for it.
    void AddRow();
    // "&Edit ...", double-click, Enter: the entry dialog for a row.
    void EditRow(int row);
    // The entry dialog's OK: a code another row's code begins with is refused ("Items must be
    // unique !") and the row keeps its code; the row always takes the description.
    void ApplyEntry(int row, const std::string& code, const std::string& description);
    // "&Delete" and the Delete key: only the third row or later while more than two exist.
    void DeleteRow(int row);
    // OK: the rows replace both lists and the status dialog's choices.
    void accept() override;

    QTreeWidget* Rows() const { return rows_; }
    TStatusDescForm* EntryDialog() const { return entry_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainForm* main_;
    QTreeWidget* rows_;
    TStatusDescForm* entry_;
};

// The status dialog: the drawing's name and a choice of the codes.
class TDwgStatusForm : public QDialog {
    Q_OBJECT
public:
    explicit TDwgStatusForm(TMainForm* main);

    // The choices follow the main window's codes (on creation, every show, after editing).
    void FillCodes();
    // Shows the dialog modally for a name (or "(multiple)"); OK gives the chosen code to every
    // selected row of the register's current page.
    void EditStatus(const std::string& name);
    // The same for the drawing of a drawing window: OK gives the code to that drawing's row.
    void EditDrawingStatus(const std::string& name);
    // Sets the name and the drawing's current status; apply runs on OK with the code number.
    void Prepare(const std::string& name, std::function<void(int)> apply);
    // The OK action: the index of the chosen text among the codes (typed text that is no code
    // gives none, and nothing happens).
    void Apply();

    QLineEdit* NameEdit() const { return name_; }
    QComboBox* Codes() const { return codes_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMainForm* main_;
    QLineEdit* name_;
    QComboBox* codes_;
    std::function<void(int)> apply_;
};

// The drawing window's pop-up "&Status ...".
void EditWindowStatus(TMainForm& main, const TChildForm& window);
