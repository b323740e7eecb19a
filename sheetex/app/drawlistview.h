#pragma once
// One list of the drawing register: the rows of a page (drawings, reports or other files) in a
// table model, shown in a multi-select, whole-row, read-only tree view without branches. Rows
// are sorted by the register's comparison; state images show package membership.

#include "drawlist.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QTreeView>

#include <string>
#include <vector>

// The rows of one page and their texts.
class TDrawListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDrawListModel(QObject* parent = nullptr);

    // Column headers: the caption's header first.
    void SetHeaders(const QStringList& headers);
    void SetUserAttribute(int number) { userAttribute_ = number; }
    // State images show only while a package is open.
    void SetShowStates(bool on);
    // Takes a new set of rows (the page's category may be none: reports and other files).
    void Reset(TRegisterPage page);
    // Sorts by the program-wide sort column (reset to -1 when it is beyond the columns) and
    // gives the new position of each old row.
    std::vector<int> Sort(int& sortColumn);
    // A row's texts changed (status, state).
    void RowChanged(int row);

    TRegisterPage& Page() { return page_; }
    const TRegisterPage& Page() const { return page_; }
    // The texts after the caption.
    std::vector<std::string> Columns(const TRegisterRow& row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The state images: 0 not in the package, 1 in it, 2 in it with its annotations.
    static const QIcon& StateIcon(int state);

private:
    TRegisterPage page_;
    QStringList headers_;
    int userAttribute_ = 0;
    bool showStates_ = false;
};

// The list view of a page; the category key is that of its page ("rep" for reports, empty for
// the other-files page).
class TDrawListView : public QTreeView {
    Q_OBJECT
public:
    TDrawListView(std::string key, QWidget* parent = nullptr);

    const std::string& Key() const { return key_; }
    TDrawListModel* Model() const { return model_; }
    // Selected rows in list order.
    std::vector<int> SelectedRows() const;
    int FocusedRow() const;
    void SelectRow(int row, bool add = false);

private:
    std::string key_;
    TDrawListModel* model_;
};
