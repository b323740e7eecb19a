#pragma once
// Dialogs of the "View" pop-up menu that change how bodies are shown: display by attribute, show
// all hidden bodies, the members' transparency and the ground elevation.

#include <QDialog>
#include <functional>

class KelModelDoc;
class KelViewSettings;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSlider;

// Display Control: the bodies of the members whose attribute has one of the selected values get
// a display mode, a colour by category, and dummy fittings on or off.
class CDisplayDialog : public QDialog {
    Q_OBJECT
public:
    // `changed` redraws every view of the document.
    CDisplayDialog(KelModelDoc& model, std::function<void()> changed, QWidget* parent = nullptr);

    // The colour dialog (not preselected); an invalid colour is a cancel. Tests replace it.
    std::function<QColor()> chooseColour;

    QComboBox* Attributes() const { return attributes_; }
    QListWidget* Values() const { return values_; }
    // The "Status" buttons by mode (0 to 3), the dummy buttons (0 "On", 1 "Off").
    QButtonGroup* Status() const { return status_; }
    QButtonGroup* Dummies() const { return dummies_; }
    // The colour buttons by category: 0 "Member...", 1 "Cleat...", 2 "Plate...", 3 "Bolt...",
    // 4 "Weld...", 5 "Dummy...".
    QButtonGroup* Colours() const { return colours_; }

private:
    void FillValues();
    std::vector<std::string> SelectedValues() const;
    void SetMode(int mode);
    void SetColour(int category);
    void SetDummies(bool on);

    KelModelDoc& model_;
    std::function<void()> changed_;
    QComboBox* attributes_;
    QListWidget* values_;
    QButtonGroup* status_;
    QButtonGroup* dummies_;
    QButtonGroup* colours_;
};

// Show all hidden items as...: ends with 1 "Edges", 2 "Faces", 3 "Edges and Faces" or
// 0 "Cancel".
class CShowAllDialog : public QDialog {
    Q_OBJECT
public:
    explicit CShowAllDialog(QWidget* parent = nullptr);
};
// Gives every hidden body of the model the mode (1 to 3); 0 changes nothing.
void KelShowAllHidden(KelModelDoc& model, int mode);

// Transparency: the members' transparency of one view, applied while the slider moves.
class CTransparencyDialog : public QDialog {
    Q_OBJECT
public:
    // `redraw` redraws the view at once.
    CTransparencyDialog(KelViewSettings& settings, std::function<void()> redraw,
                        QWidget* parent = nullptr);
    QSlider* Slider() const { return slider_; }

private:
    QSlider* slider_;
};

// Set Ground elevation: the document's ground elevation in its units.
class CGroundLevelDialog : public QDialog {
    Q_OBJECT
public:
    CGroundLevelDialog(KelModelDoc& model, std::function<void()> changed,
                       QWidget* parent = nullptr);
    QLineEdit* Edit() const { return edit_; }
    void accept() override;

private:
    KelModelDoc& model_;
    std::function<void()> changed_;
    QLineEdit* edit_;
};
