/*
 * Holds the rows of one register page in a flat table model and shows them in a tree view set up
 * as a plain list. Reset puts a page in, Sort reorders its rows in place and reports where each
 * went, and data builds the cell texts from the row on request. Column 0 is the row's name and,
 * when states are shown, its icon; the columns after it come from Columns. The view creates the
 * model and handles selection in terms of row numbers, which hold only until the next Sort or
 * Reset.
 */
#include "drawlistview.h"

#include "alphanumeric.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <numeric>

TDrawListModel::TDrawListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDrawListModel::SetHeaders(const QStringList& headers) {
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, int(headers_.size()) - 1);
}

void TDrawListModel::SetShowStates(bool on) {
    if (showStates_ == on)
        return;
    showStates_ = on;
    // With no rows the last index would be row -1, so nothing is announced. Only the icons in
    // column 0 change.
    if (!page_.rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void TDrawListModel::Reset(TRegisterPage page) {
    // The begin and end calls must enclose the swap: attached views then drop their indexes,
    // selection and current row, which refer to the old rows.
    beginResetModel();
    page_ = std::move(page);
    endResetModel();
}

std::vector<std::string> TDrawListModel::Columns(const TRegisterRow& row) const {
    // Element 0 belongs to table column 1. Without a category the result is empty texts, one for
    // each header after the first: two headers give one text. The size test keeps an empty header
    // list from turning -1 into a huge count.
    if (page_.category)
        return ColumnTexts(*page_.category, row, userAttribute_);
    // Reports have an empty "Description"; other files have no columns after the caption.
    return std::vector<std::string>(headers_.size() > 1 ? std::size_t(headers_.size() - 1) : 0);
}

// Sorts a list of row numbers first and moves the rows only once the order is final, so the
// comparisons can index rows and texts by old position. Stable sorting keeps equal rows in their
// previous order.
std::vector<int> TDrawListModel::Sort(int& sortColumn) {
    const std::size_t n = page_.rows.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (n > 1) {
        // A negative column means sorting by name alone.
        if (sortColumn < 0) {
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return AlphaNumericCompare(page_.rows[a].name, page_.rows[b].name) < 0;
            });
        } else {
            // The texts are built once per row up front, since a sort compares each row several
            // times.
            std::vector<std::vector<std::string>> columns;
            columns.reserve(n);
            for (const TRegisterRow& row : page_.rows)
                columns.push_back(Columns(row));
            // The comparison works on a copy, and a change to it signals that the requested column
            // does not exist. The caller's value is then updated and the sort starts again with
            // it.
            int column = sortColumn;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return ListCompare(page_.rows[a].name, columns[a], page_.rows[b].name, columns[b],
                                   column) < 0;
            });
            if (column != sortColumn) {
                // A column beyond the rows' columns: the captions decide.
                sortColumn = column;
                return Sort(sortColumn);
            }
        }
    }
    std::vector<int> moved(n);
    std::vector<TRegisterRow> sorted;
    sorted.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // order maps new to old and moved is its inverse. With order {2, 0, 1}, moved becomes {1,
        // 2, 0}: old row 0 is now at position 1. Callers can use it to carry remembered row
        // numbers over.
        moved[order[i]] = int(i);
        sorted.push_back(std::move(page_.rows[order[i]]));
    }
    emit layoutAboutToBeChanged();
    page_.rows = std::move(sorted);
    emit layoutChanged();
    return moved;
}

void TDrawListModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TDrawListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children; this keeps the tree view flat.
    // columnCount follows the same rule.
    return parent.isValid() ? 0 : int(page_.rows.size());
}

int TDrawListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant TDrawListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TRegisterRow& row = page_.rows[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return QString::fromStdString(row.name);
        const std::vector<std::string> columns = Columns(row);
        // Column 0 has returned already, so the subtraction cannot go below zero. A header without
        // a matching text gives an empty cell.
        const auto c = std::size_t(index.column() - 1);
        return c < columns.size() ? QString::fromStdString(columns[c]) : QString();
    }
    if (role == Qt::DecorationRole && index.column() == 0 && showStates_)
        return StateIcon(row.state);
    return {};
}

QVariant TDrawListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The icons are drawn on the first call and then kept, because pixmaps need a running
// QGuiApplication and could not be made during static initialization.
const QIcon& TDrawListModel::StateIcon(int state) {
    // An empty frame, a filled sheet, and a sheet with a red pen stroke for its annotations.
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> made;
        for (int s = 0; s < 3; ++s) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setPen(QPen(Qt::darkGray, 1));
            p.setBrush(s == 0 ? QColor(Qt::transparent) : QColor(Qt::white));
            p.drawRect(3, 1, 10, 13);
            if (s >= 1) {
                p.setPen(QPen(Qt::darkBlue, 1));
                for (int y = 4; y <= 10; y += 3)
                    p.drawLine(5, y, 11, y);
            }
            if (s == 2) {
                p.setPen(QPen(Qt::red, 2));
                p.drawLine(6, 13, 14, 5);
            }
            made.emplace_back(pixmap);
        }
        return made;
    }();
    // Out-of-range states take the nearest icon: -1 shows the empty frame, 5 the sheet with the
    // red stroke.
    return icons[std::size_t(std::clamp(state, 0, 2))];
}

// The model is a child of the view and is deleted with it.
TDrawListView::TDrawListView(std::string key, QWidget* parent)
    : QTreeView(parent), key_(std::move(key)), model_(new TDrawListModel(this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets Qt measure one row and use its height for the rest, which keeps long lists quick; rows
    // must therefore stay equally high.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view must not sort by itself, as the order comes from the model's own Sort. Headers are
    // still made clickable so that they report clicks.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setDefaultSectionSize(90);
}

std::vector<int> TDrawListView::SelectedRows() const {
    std::vector<int> rows;
    const auto indexes = selectionModel()->selectedRows();
    rows.reserve(std::size_t(indexes.size()));
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    // The selection model gives no guaranteed order, so the rows are sorted into list order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The focused row need not be selected; -1 means there is none.
int TDrawListView::FocusedRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TDrawListView::SelectRow(int row, bool add) {
    const QModelIndex index = model_->index(row, 0);
    // Also moves the focus to the row, even when add leaves the existing selection in place. The
    // Rows flag extends the selection from column 0 to the whole row, which selectedRows needs to
    // report it.
    selectionModel()->setCurrentIndex(
        index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                   QItemSelectionModel::Rows);
}
