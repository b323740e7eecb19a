/*
 * Paints the title picture once into a pixmap and shows it in a label that two timers, both
 * started by showEvent, then act on. The repeating timer calls Shrink, which lowers the label step
 * by step and at last hides it, while the single-shot timer ends in CloseSplash. Key and mouse
 * presses take that same exit, so the timers are stopped in one place.
 */
#include "splash.h"

#include "about.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QPixmap SplashPicture() {
    QPixmap pixmap(420, 220);
    pixmap.fill(QColor(0, 0, 128));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(24, 24, ProgramIcon().pixmap(96, 96));
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(140, 40, 270, 80), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               "Quarrik Drawing Viewer");
    QFont small = p.font();
    small.setPointSize(10);
    small.setBold(false);
    p.setFont(small);
    p.setPen(Qt::yellow);
    p.drawText(QRect(140, 130, 270, 30), Qt::AlignLeft, "Version 15");
    return pixmap;
}

} // namespace

TSplashForm::TSplashForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QString("Quarrik Drawing Viewer - Version ") + "15");
    setAutoFillBackground(true);
    // The window has the same navy as the picture's fill, so the area the shrinking label gives up
    // blends in.
    QPalette navy = palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(navy);
    picture_ = new QLabel(this);
    picture_->setPixmap(SplashPicture());
    picture_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(picture_);
    setFixedSize(424, 224);
    shrinkTimer_.setInterval(70);
    closeTimer_.setInterval(3200);
    closeTimer_.setSingleShot(true);
    connect(&shrinkTimer_, &QTimer::timeout, this, &TSplashForm::Shrink);
    connect(&closeTimer_, &QTimer::timeout, this, &TSplashForm::CloseSplash);
}

void TSplashForm::showEvent(QShowEvent* event) {
    // The base handler goes first because QDialog may place the window itself; the move below then
    // has the last word.
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QRect area = parentWidget()->geometry();
        move(area.center() - rect().center());
    }
    shrinkTimer_.start();
    closeTimer_.start();
}

void TSplashForm::Shrink() {
    const int height = picture_->height() - 8;
    // From the full 220 pixels, 26 ticks bring the label down to 12; the next would give 4, so it
    // is hidden instead, after about 1.9 seconds.
    if (height < 9) {
        picture_->hide();
    } else {
        picture_->setFixedHeight(height);
    }
    activateWindow();
}

int TSplashForm::PictureHeight() const {
    return picture_->height();
}

bool TSplashForm::PictureVisible() const {
    return picture_->isVisible();
}

void TSplashForm::CloseSplash() {
    // The timers stop before the window hides, since every Shrink tick also activates it.
    shrinkTimer_.stop();
    closeTimer_.stop();
    hide();
}

void TSplashForm::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::yellow);
    // An outline drawn with this pen reaches one pixel past the rectangle's width and height,
    // hence the -1; the layout's 2 pixel margin keeps the label off it.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TSplashForm::keyPressEvent(QKeyEvent*) {
    CloseSplash();
}

void TSplashForm::mousePressEvent(QMouseEvent*) {
    CloseSplash();
}
