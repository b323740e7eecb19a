/*
 * Fills the tree of assemblies and marks from the document's model and turns the user's selection
 * back into body numbers for highlighting, isolating and showing. Every item carries its bodies as
 * item data, so reading a selection needs no new search in the model. Changes are made in the
 * model first and then announced through the document's Changed signal, on which the views redraw.
 * The document is held by a QPointer, which becomes null when the document is destroyed, so code
 * that uses the model tests it first.
 */
#include "modelbrowser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "displaydialogs.h"
#include "kelbrowser.h"
#include "kelstrings.h"
#include "modroverdoc.h"

namespace {
// Where an item keeps its bodies.
constexpr int kBodiesRole = Qt::UserRole;

// Converts a node and, by recursion, all its children; a count can appear on the top node only,
// since the children are made with false. The caller owns the result until it is added to a parent
// item.
QTreeWidgetItem* Item(const KelBrowserNode& node, bool withCount) {
    QString text = QString::fromStdString(KelAnsiToUtf8(node.text));
    if (withCount)
        text += QStringLiteral(" (%1)").arg(node.bodies.size());
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kBodiesRole,
                  QVariant::fromValue(QList<int>(node.bodies.begin(), node.bodies.end())));
    for (const KelBrowserNode& child : node.children)
        item->addChild(Item(child, false));
    return item;
}
} // namespace

CModelBrowser::CModelBrowser(QWidget* parent) : QDockWidget(QStringLiteral("Model"), parent) {
    setObjectName(QStringLiteral("modelBrowser"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    search_ = new QLineEdit(body);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    tree_ = new QTreeWidget(body);
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QHBoxLayout;
    isolate_ = new QPushButton(QStringLiteral("Isolate"), body);
    showAll_ = new QPushButton(QStringLiteral("Show all"), body);
    buttons->addWidget(isolate_);
    buttons->addWidget(showAll_);
    layout->addWidget(search_);
    layout->addWidget(tree_);
    layout->addLayout(buttons);
    setWidget(body);

    connect(search_, &QLineEdit::textChanged, this, &CModelBrowser::Fill);
    connect(isolate_, &QPushButton::clicked, this, &CModelBrowser::Isolate);
    connect(showAll_, &QPushButton::clicked, this, &CModelBrowser::ShowAll);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!doc_)
            return;
        KelHighlightOnly(doc_->Model(), SelectedBodies());
        emit doc_->Changed();
    });
    // Null passes the equality test in SetDocument although doc_ is null already, so this disables
    // the buttons.
    SetDocument(nullptr);
}

void CModelBrowser::SetDocument(CModroverDoc* doc) {
    // The same document again keeps the tree and its selection. Null goes on, because doc_ may
    // have become null by itself and left old items and enabled buttons behind.
    if (doc == doc_ && doc != nullptr)
        return;
    doc_ = doc;
    isolate_->setEnabled(doc != nullptr);
    showAll_->setEnabled(doc != nullptr);
    Fill();
}

void CModelBrowser::Fill() {
    // Rebuilding the tree must not run the selection handler, which would replace the model's
    // highlights.
    const QSignalBlocker block(tree_);
    tree_->clear();
    if (!doc_)
        return;
    const std::string search = KelUtf8ToAnsi(search_->text().toStdString());
    const KelModelDoc& model = doc_->Model();
    auto* assemblies = new QTreeWidgetItem(QStringList{QStringLiteral("Assemblies")});
    for (const KelBrowserNode& n : KelBrowseAssemblies(model, search))
        assemblies->addChild(Item(n, false));
    auto* marks = new QTreeWidgetItem(QStringList{QStringLiteral("Marks")});
    for (const KelBrowserNode& n : KelBrowseMarks(model, search))
        marks->addChild(Item(n, true));
    tree_->addTopLevelItem(assemblies);
    tree_->addTopLevelItem(marks);
    assemblies->setExpanded(true);
    // The marks open by themselves only while a search narrows them.
    marks->setExpanded(!search.empty());
}

std::vector<int> CModelBrowser::SelectedBodies() const {
    std::vector<int> out;
    for (const QTreeWidgetItem* item : tree_->selectedItems())
        for (int i : item->data(0, kBodiesRole).value<QList<int>>())
            out.push_back(i);
    // Selected items can share bodies, as an assembly and its member do. Sorting brings equal
    // numbers together for unique: 4, 2, 4 becomes 2, 4.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void CModelBrowser::Isolate() {
    if (!doc_)
        return;
    const std::vector<int> bodies = SelectedBodies();
    if (bodies.empty())
        return;
    KelIsolate(doc_->Model(), bodies);
    emit doc_->Changed();
}

void CModelBrowser::ShowAll() {
    if (!doc_)
        return;
    KelShowAllHidden(doc_->Model(), 2);
    emit doc_->Changed();
}
