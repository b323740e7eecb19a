/*
 * Looks the viewer up anew for each drawing and starts it detached, so it keeps running after this
 * program ends; an empty program path means none was found.
 */
#include "drawinglaunch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString KelSheetexProgram() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/sheetex");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("sheetex"));
}

bool KelLaunchDrawing(const QString& path) {
    const QString program = KelSheetexProgram();
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {path});
}
