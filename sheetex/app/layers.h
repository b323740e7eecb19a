#pragma once
// The layers dialog ("Drawing Layers"): one row per layer of a drawing with its colour, style,
// width and a Visible cell that the user toggles; OK makes the layers' visibility follow the
// Visible cells.

#include <QDialog>
#include <QPoint>

#include <string>

class QPushButton;
class QTreeWidget;
class TColorMap;
class TDrawing;

// The name of a layer's line style number; empty for numbers without one.
std::string LineStyleName(int style);

class TLayerDlg : public QDialog {
    Q_OBJECT
public:
    enum TColumn { NameColumn, ColourColumn, StyleColumn, WidthColumn, VisibleColumn };

    TLayerDlg(QWidget* parent, const TDrawing& drawing, const TColorMap& colours);

    // Each layer becomes visible exactly when its row reads "Yes".
    void Apply(TDrawing& drawing) const;

    // "Yes" becomes "No", any other text "Yes".
    void ToggleRow(int row);
    void ShowAll();
    void HideAll();

    QTreeWidget* List() const { return list_; }
    QPushButton* ShowAllButton() const { return showAll_; }
    QPushButton* HideAllButton() const { return hideAll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAll(const QString& text);

    QTreeWidget* list_;
    QPushButton* showAll_;
    QPushButton* hideAll_;
    // The last mouse position over the list (viewport co-ordinates).
    QPoint mouse_;
};
