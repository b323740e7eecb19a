#pragma once
// The cursor shapes of the tools, registered by number at start-up: 1 "HAND", 2 "GRAB",
// 3 "MAGNIFY", 4 "IBEAM", 5 "PEN", 6 "BOX". Number -2 is the standard arrow, -1 no cursor.

#include <QCursor>
#include <QString>

enum : int {
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crHand = 1,
    crGrab = 2,
    crMagnify = 3,
    crIBeam = 4,
    crPen = 5,
    crBox = 6,
};

// Draws the six shapes (needs a QGuiApplication); later calls do nothing.
void RegisterCursors();
// The cursor registered under a number; unknown numbers give the arrow.
QCursor ToolCursor(int number);
// The resource name of a registered number ("HAND" ...), empty for others.
QString CursorName(int number);
