/*
 * Lays out a document window as two rows of splitters and fills them with views. InitialUpdate
 * must run first to create the top left pane, which Split copies when it opens the other three and
 * keeps when it closes them. The panes are not stored: Views reads them from the splitters each
 * time.
 */
#include "childframe.h"

#include <QApplication>
#include <QSplitter>
#include <QVBoxLayout>

#include "kelviewparams.h"
#include "modroverdoc.h"
#include "modroverview.h"

CChildFrame::CChildFrame(CModroverDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rows_ = new QSplitter(Qt::Vertical, this);
    top_ = new QSplitter(Qt::Horizontal, rows_);
    bottom_ = new QSplitter(Qt::Horizontal, rows_);
    for (QSplitter* s : {rows_, top_, bottom_})
        s->setChildrenCollapsible(false);
    rows_->addWidget(top_);
    rows_->addWidget(bottom_);
    // An empty lower row stays hidden so that the single pane gets the whole height.
    bottom_->hide();
    layout->addWidget(rows_);
    setWindowTitle(doc->Title());
}

CModroverView* CChildFrame::NewView(const KelViewParams* record) {
    auto* view = new CModroverView(doc_);
    // Connected before InitialUpdate, so a state change signalled during the set-up is passed on
    // too.
    connect(view, &CModroverView::StateChanged, this, &CChildFrame::ViewStateChanged);
    // The view has no parent yet; the splitter that the caller adds it to takes ownership.
    view->InitialUpdate(record);
    return view;
}

void CChildFrame::InitialUpdate(const KelViewParams* record) {
    top_->addWidget(NewView(record));
}

QList<CModroverView*> CChildFrame::Views() const {
    QList<CModroverView*> views;
    for (QSplitter* s : {top_, bottom_})
        for (int i = 0; i < s->count(); ++i)
            if (auto* v = qobject_cast<CModroverView*>(s->widget(i)))
                views.append(v);
    return views;
}

CModroverView* CChildFrame::ActiveView() const {
    const QList<CModroverView*> views = Views();
    for (CModroverView* v : views)
        if (v->hasFocus())
            return v;
    return views.isEmpty() ? nullptr : views.front();
}

bool CChildFrame::IsSplit() const {
    return Views().size() > 1;
}

void CChildFrame::Split(bool split) {
    const QList<CModroverView*> views = Views();
    if (split && views.size() == 1) {
        // Each new pane starts as a copy of the first: same camera and settings.
        KelViewParams record;
        views.front()->StoreRecord(record);
        top_->addWidget(NewView(&record));
        bottom_->addWidget(NewView(&record));
        bottom_->addWidget(NewView(&record));
        bottom_->show();
        // The floor of 20 keeps the sizes above zero in a frame not yet laid out. A width of 801
        // asks for 400 per pane.
        const int w = std::max(20, width() / 2);
        const int h = std::max(20, height() / 2);
        top_->setSizes({w, w});
        bottom_->setSizes({w, w});
        rows_->setSizes({h, h});
    } else if (!split && views.size() > 1) {
        // Deleting a view also takes it out of its splitter, so the loop runs over the list copied
        // beforehand.
        for (int i = 1; i < views.size(); ++i)
            delete views[i];
        bottom_->hide();
    }
}
