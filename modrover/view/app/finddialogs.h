#pragma once
// Find Mark and Find Assembly: search a mark or assembly name, step through what was found, and
// bring each item into the view that opened the dialog. What a dialog found, its position and
// "Fit to view" are kept for the next opening (KelMarkFinder, KelAssemblyFinder).

#include <QDialog>

class CModroverView;
class KelFinder;
class QCheckBox;
class QComboBox;
class QLabel;

// The program's two searches.
KelFinder& KelMarkFinder();
KelFinder& KelAssemblyFinder();

class CFindDialog : public QDialog {
    Q_OBJECT
public:
    QComboBox* Text() const { return text_; }
    QLabel* Position() const { return position_; }
    QCheckBox* Fit() const { return fit_; }
    // The buttons' actions.
    void Find();
    void Next();
    void Previous();

protected:
    // Binds the search to the view's document, lists the choices and shows the current item
    // again.
    CFindDialog(const QString& caption, KelFinder& finder, CModroverView* view, QWidget* parent);

private:
    void ShowCurrent();

    KelFinder& finder_;
    CModroverView* view_;
    QComboBox* text_;
    QLabel* position_;
    QCheckBox* fit_;
};

class CFindMarkDialog : public CFindDialog {
    Q_OBJECT
public:
    explicit CFindMarkDialog(CModroverView* view, QWidget* parent = nullptr);
};

class CFindAssDialog : public CFindDialog {
    Q_OBJECT
public:
    explicit CFindAssDialog(CModroverView* view, QWidget* parent = nullptr);
};
