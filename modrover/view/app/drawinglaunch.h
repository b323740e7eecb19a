#pragma once
// Starting the 2D viewer on a drawing: the program "sheetex" (beside this program when it is
// there, else on the PATH) with the drawing's path as its one argument, no shell between.
// Modrover does not wait for it.

#include <QString>

// The program started: "sheetex" beside this program, else "sheetex" looked up on the PATH.
QString KelSheetexProgram();
bool KelLaunchDrawing(const QString& path);
