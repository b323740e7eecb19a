#pragma once
// The model browser: a dock listing the active document's assemblies (with their members) and
// marks, narrowed by a search field. Selecting items highlights their bodies; "Isolate" hides
// every other body and "Show all" shows the hidden ones with faces, through the bodies' display
// modes as the display dialogs do.

#include <QDockWidget>
#include <QPointer>

class CModroverDoc;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CModelBrowser : public QDockWidget {
    Q_OBJECT
public:
    explicit CModelBrowser(QWidget* parent = nullptr);

    // The document of the active view (null when none is open).
    void SetDocument(CModroverDoc* doc);
    CModroverDoc* Document() const { return doc_; }

    QLineEdit* Search() const { return search_; }
    QTreeWidget* Tree() const { return tree_; }
    void Isolate();
    void ShowAll();
    // The bodies of the selected items.
    std::vector<int> SelectedBodies() const;

private:
    void Fill();

    QPointer<CModroverDoc> doc_;
    QLineEdit* search_;
    QTreeWidget* tree_;
    QPushButton* isolate_;
    QPushButton* showAll_;
};
