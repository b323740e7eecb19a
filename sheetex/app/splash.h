#pragma once
// The splash window: stay-on-top, centred, navy with a picture that shrinks every 70 ms; it
// closes itself after 3200 ms or at a key or mouse press.

#include <QDialog>
#include <QTimer>

class QLabel;

class TSplashForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    void CloseSplash();
    int PictureHeight() const;
    bool PictureVisible() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Shrink();

    QLabel* picture_;
    QTimer shrinkTimer_;
    QTimer closeTimer_;
};
