#pragma once
// The user attribute chooser (`TUserAttDlg`, "Select User Attribute"): which of the model's user
// attributes the register shows in its last column.

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class TMainForm;

class TUserAttDlg : public QDialog {
    Q_OBJECT
public:
    explicit TUserAttDlg(QWidget* parent = nullptr);

    // The edit shows the current attribute as name + "[" + number + "]"; the list holds the
    // model's attribute names in order.
    void Load(const std::vector<std::string>& names, int number, const std::string& name);
    // The entry chosen in the list: its index and text. False without a selection.
    bool Chosen(int& number, std::string& name) const;

    QLineEdit* edit;
    QListWidget* list;
};

// The edit's text for an attribute.
std::string UserAttributeText(const std::string& name, int number);

// Options > "&User Attribute ...": modal; OK with an entry chosen makes it the attribute the
// register shows ("User Attribute Number"). True when the attribute changed.
bool ShowUserAttributeDialog(TMainForm& main);
