#pragma once
// A document window: up to 2 x 2 splitter panes, each a view with its own camera and settings.

#include <QList>
#include <QWidget>

class CModroverDoc;
class CModroverView;
class KelViewParams;
class QSplitter;

class CChildFrame : public QWidget {
    Q_OBJECT
public:
    CChildFrame(CModroverDoc* doc, QWidget* parent = nullptr);

    CModroverDoc* Document() const { return doc_; }
    // The panes' views, top left first, by rows.
    QList<CModroverView*> Views() const;
    // The pane with the keyboard focus, else the first.
    CModroverView* ActiveView() const;
    // Two rows and two columns of panes, or back to one pane.
    void Split(bool split);
    bool IsSplit() const;
    void InitialUpdate(const KelViewParams* record);

signals:
    void ViewStateChanged();

private:
    CModroverView* NewView(const KelViewParams* record);

    CModroverDoc* doc_;
    QSplitter* rows_;
    QSplitter* top_;
    QSplitter* bottom_;
};
