/*
 * Draws the mouse cursors of the tools as 32 by 32 pixel pictures and hands them out by number.
 * RegisterCursors draws them once into a map that the whole program shares. It has to run before
 * ToolCursor is asked for a drawn shape, because a number not in the map gets the plain arrow. The
 * blank and cross cursors come straight from Qt and need no registration.
 */
#include "cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {

// The map is created on the first call and lives until the program ends. An empty map means that
// nothing has been registered yet.
std::map<int, QCursor>& Registered() {
    static std::map<int, QCursor> cursors;
    return cursors;
}

// Every shape is drawn black with a white outline so it shows on any paper colour.
void Stroke(QPainter& p, const QPainterPath& path, qreal width = 1.6) {
    // The path is drawn twice, the wider white line first so that the black one lies on top. At
    // the default width of 1.6 the white line is 3.6 wide and shows 1 pixel on either side.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// For closed shapes: a white body with a thin black edge, where Stroke leaves the inside
// transparent.
void Fill(QPainter& p, const QPainterPath& path) {
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

QPainterPath Hand(bool closed) {
    QPainterPath path;
    if (closed) {
        // The closed hand has a palm from x 8 to 24 and four short fingers, each 4 wide, which
        // start at x 8, 12, 16 and 20 and so span it exactly.
        path.addRoundedRect(QRectF(8, 12, 16, 13), 4, 4);
        for (int i = 0; i < 4; ++i)
            path.addRoundedRect(QRectF(8 + i * 4, 9, 4, 6), 2, 2);
    } else {
        path.addRoundedRect(QRectF(8, 14, 16, 12), 4, 4);
        // The open hand has longer fingers. The outer two start at y 6 and the middle two at y 4,
        // and all reach down into the palm, which begins at y 14.
        for (int i = 0; i < 4; ++i)
            path.addRoundedRect(QRectF(8 + i * 4, 4 + (i == 0 || i == 3 ? 2 : 0), 4, 12), 2, 2);
        path.addRoundedRect(QRectF(3, 14, 8, 4), 2, 2);
    }
    return path.simplified();
}

QCursor Make(int number) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The hot spot is the centre unless a case below moves it.
    QPoint hot(16, 16);
    switch (number) {
    case crHand:
        Fill(p, Hand(false));
        break;
    case crGrab:
        Fill(p, Hand(true));
        break;
    case crMagnify: {
        QPainterPath lens;
        lens.addEllipse(QRectF(3, 3, 16, 16));
        QPainterPath handle;
        handle.moveTo(17, 17);
        handle.lineTo(28, 28);
        // The handle comes first so that the rim of the lens is drawn over its upper end.
        Stroke(p, handle, 4);
        Stroke(p, lens, 2);
        QPainterPath plus;
        plus.moveTo(7, 11);
        plus.lineTo(15, 11);
        plus.moveTo(11, 7);
        plus.lineTo(11, 15);
        Stroke(p, plus, 1.5);
        // The centre of the lens, whose circle runs from 3 to 19 both ways.
        hot = QPoint(11, 11);
        break;
    }
    case crIBeam: {
        QPainterPath beam;
        beam.moveTo(12, 6);
        beam.lineTo(20, 6);
        beam.moveTo(16, 6);
        beam.lineTo(16, 26);
        beam.moveTo(12, 26);
        beam.lineTo(20, 26);
        Stroke(p, beam, 1.5);
        // On the stem, 4 pixels above its foot at y 26.
        hot = QPoint(16, 22);
        break;
    }
    case crPen: {
        QPainterPath pen;
        pen.moveTo(2, 30);
        pen.lineTo(5, 22);
        pen.lineTo(24, 3);
        pen.lineTo(29, 8);
        pen.lineTo(10, 27);
        pen.closeSubpath();
        Fill(p, pen);
        // The tip of the pen, the point where its outline starts.
        hot = QPoint(2, 30);
        break;
    }
    case crBox: {
        QPainterPath box;
        box.addRect(QRectF(8, 8, 16, 16));
        QPainterPath cross;
        cross.moveTo(16, 2);
        cross.lineTo(16, 30);
        cross.moveTo(2, 16);
        cross.lineTo(30, 16);
        // The cross is drawn before the box, so the sides of the box lie over its arms.
        Stroke(p, cross, 1);
        Stroke(p, box, 1.2);
        break;
    }
    // A number without a shape yields a fully transparent cursor, so a new number needs a case
    // here.
    default:
        break;
    }
    // Painting is finished before the cursor is made from the pixmap.
    p.end();
    return QCursor(pixmap, hot.x(), hot.y());
}

} // namespace

void RegisterCursors() {
    auto& cursors = Registered();
    // A repeated call returns here and leaves the cursors as they are.
    if (!cursors.empty())
        return;
    // Relies on the numbers from crHand to crBox being consecutive.
    for (int number = crHand; number <= crBox; ++number)
        cursors.emplace(number, Make(number));
}

QCursor ToolCursor(int number) {
    if (number == crNone)
        return QCursor(Qt::BlankCursor);
    if (number == crCross)
        return QCursor(Qt::CrossCursor);
    auto& cursors = Registered();
    auto found = cursors.find(number);
    // Returns a copy, so the caller cannot alter the registered cursor.
    return found == cursors.end() ? QCursor(Qt::ArrowCursor) : found->second;
}

QString CursorName(int number) {
    static const char* names[] = {"HAND", "GRAB", "MAGNIFY", "IBEAM", "PEN", "BOX"};
    // The table must follow the order of the numbers, with crHand as 1 so that it finds "HAND" at
    // index 0. A number outside the range gives a null string, which includes crNone and crCross
    // if they lie outside it.
    return number >= crHand && number <= crBox ? names[number - 1] : QString();
}
