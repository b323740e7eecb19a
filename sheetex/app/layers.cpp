/*
 * Shows a drawing's layers as table rows and lets the user flip the text in the last column by
 * space bar, double click, header click or button. The rows are a working copy: nothing reaches
 * the drawing until Apply reads the texts back. Apply pairs rows with layers by position alone, so
 * the layers must keep their order in between. The text "Yes" is itself the state, so the code
 * that fills, toggles and applies it must spell it alike.
 */
#include "layers.h"

#include "colours.h"
#include "drawing.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <cstdio>

// The style number indexes the table, in which several numbers share a name: 4 gives "DashDot",
// while 3, 6 and 7 all give "Dot". The range check comes first, so -1 or 9 yields an empty string
// and never reaches the table.
std::string LineStyleName(int style) {
    static const std::array<const char*, 9> names{"Solid",      "Solid", "Dash", "Dot",  "DashDot",
                                                  "DashDotDot", "Dot",   "Dot",  "Solid"};
    if (style < 0 || style >= static_cast<int>(names.size()))
        return {};
    return names[static_cast<std::size_t>(style)];
}

TLayerDlg::TLayerDlg(QWidget* parent, const TDrawing& drawing, const TColorMap& colours)
    : QDialog(parent) {
    setWindowTitle("Drawing Layers");
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels({"Name", "Colour", "Style", "Line Width", "Visible"});
    const int widths[] = {150, 100, 75, 75, 75};
    for (int column = 0; column < 5; ++column)
        list_->header()->resizeSection(column, widths[column]);
    list_->header()->setSectionsClickable(true);
    list_->viewport()->setMouseTracking(true);
    // A scroll area gets its mouse events on the viewport but its key events on the widget itself,
    // so eventFilter has to be installed on both.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    for (const auto& layer : drawing.Layers) {
        char width[64];
        std::snprintf(width, sizeof width, "%f", layer->Width);
        auto* row = new QTreeWidgetItem(
            list_, {QString::fromStdString(layer->Name),
                    QString::fromStdString(colours.GetColorName(layer->ColorIndex)),
                    QString::fromStdString(LineStyleName(layer->Style)), QString(width),
                    layer->Visible ? "Yes" : "No"});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == VisibleColumn)
            ShowAll();
    });

    auto* buttons = new QDialogButtonBox(this);
    auto add = [&](const QString& text, QDialogButtonBox::ButtonRole role) {
        QPushButton* button = buttons->addButton(text, role);
        // A button that could take the focus would also take the space bar, which eventFilter
        // needs on the list to toggle a row.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        return button;
    };
    add("OK", QDialogButtonBox::AcceptRole);
    add("Cancel", QDialogButtonBox::RejectRole);
    showAll_ = add("&Show All", QDialogButtonBox::ActionRole);
    hideAll_ = add("&Hide All", QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(showAll_, &QPushButton::clicked, this, &TLayerDlg::ShowAll);
    connect(hideAll_, &QPushButton::clicked, this, &TLayerDlg::HideAll);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(520, 360);
}

void TLayerDlg::Apply(TDrawing& drawing) const {
    // The smaller count bounds the loop, so surplus rows are ignored and surplus layers keep the
    // visibility they have.
    const int rows = std::min(drawing.Layers.Count(), list_->topLevelItemCount());
    for (int row = 0; row < rows; ++row)
        drawing.Layers[row]->Visible = list_->topLevelItem(row)->text(VisibleColumn) == "Yes";
}

// An index outside the list gives a null item and changes nothing.
void TLayerDlg::ToggleRow(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item)
        return;
    item->setText(VisibleColumn, item->text(VisibleColumn) == "Yes" ? "No" : "Yes");
}

void TLayerDlg::ShowAll() {
    SetAll("Yes");
}

void TLayerDlg::HideAll() {
    SetAll("No");
}

void TLayerDlg::SetAll(const QString& text) {
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        list_->topLevelItem(row)->setText(VisibleColumn, text);
}

bool TLayerDlg::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidgetItem* selected =
        list_->selectedItems().isEmpty() ? nullptr : list_->selectedItems().front();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            if (selected)
                ToggleRow(list_->indexOfTopLevelItem(selected));
            // The space bar is consumed even when no row is selected, so the list's own key
            // handling never sees it.
            return true;
        }
    } else if (watched == list_->viewport()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            mouse_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            mouse_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (selected) {
                // Only the height is compared, so a double click in any column of the selected row
                // toggles it, while one above or below that row does not.
                const QRect rect = list_->visualItemRect(selected);
                if (mouse_.y() >= rect.top() && mouse_.y() <= rect.bottom())
                    ToggleRow(list_->indexOfTopLevelItem(selected));
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
