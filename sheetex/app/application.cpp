/*
 * Sets process-wide names, icon and number format; the icon is painted into pixmaps, so a
 * QApplication must exist first.
 */
#include "application.h"

#include "about.h"

#include <QApplication>
#include <QLocale>

#include <clocale>

void SetUpApplication() {
    QApplication::setApplicationName("Sheetex");
    QApplication::setOrganizationName("QUARRIK");
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setDesktopFileName("sheetex");
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}
