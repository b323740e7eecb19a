/*
 * Paints the program icon in code and lays out the modal About box that shows it. ProgramIcon
 * builds a fresh icon on each call and keeps nothing, so the box and other callers share only the
 * drawing steps. Child widgets belong to the dialog, which deletes them.
 */
#include "about.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Shapes are given on a 32-unit grid: the 16-pixel icon scales by 0.5, the 128-pixel one
        // by 4.
        const qreal s = size / 32.0;
        p.scale(s, s);
        // A drawing sheet with a red mark-up cloud and an I-section.
        p.setPen(QPen(QColor(40, 40, 40), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 2, 26, 28));
        p.setBrush(QColor(0, 0, 128));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(9, 7, 14, 3));
        p.drawRect(QRectF(14.5, 10, 3, 12));
        p.drawRect(QRectF(9, 22, 14, 3));
        p.setPen(QPen(QColor(220, 0, 0), 1.6));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this leaves the lower right quarter open.
        p.drawArc(QRectF(18, 18, 10, 10), 0, 16 * 270);
        // Painting must finish before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About");
    setModal(true);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(64, 64));
    auto* product = new QLabel("Quarrik Drawing Viewer", this);
    QFont bold = product->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    product->setFont(bold);
    product->setObjectName("product");
    auto* version = new QLabel("Version 15", this);
    version->setObjectName("version");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* text = new QVBoxLayout;
    text->addWidget(product);
    text->addWidget(version);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(text);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}
