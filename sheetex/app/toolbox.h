#pragma once
// The mark-up palette: a small window captioned "Draw", always on top, with one row of toggling
// buttons that choose the mark-up tools. The window is five buttons wide, so the first five show;
// widening it shows the rest. A hidden empty button is pressed when no palette tool is current.

#include <QWidget>

#include <functional>

class QButtonGroup;
class QToolButton;
class TMainForm;

class TToolForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonSize = 28;

    explicit TToolForm(TMainForm& main);

    // By name: "Text", "Line", "Cloud", "FreeHand", "Select", "Label", "Polyline", "Ellipse";
    // "" is the empty button.
    QToolButton* Button(const QString& name) const;
    // The palette button that is down (the empty one when no palette tool is chosen).
    QString ChosenButton() const;
    // Tool > Mark-Up: the text button goes down and the palette shows.
    void ChooseText();
    // No palette button shows as chosen.
    void ReleaseButtons();
    // Shows the palette; the first time it is placed beside the main window's tool bar.
    void ShowPalette();

    // Run when the palette is hidden (by the program or closed by the user).
    std::function<void()> OnHide;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Chosen(const QString& name);
    void Place();

    TMainForm& main_;
    QButtonGroup* group_;
    QToolButton* empty_;
    bool placed_ = false;
};
