#pragma once
// File > Print, its preview and set-up for the active drawing window, and the window print that
// the armed window tool starts. The dialogs are Qt's; the printing itself is TPrintKdw's unit.

#include "floating.h"
#include "printtarget.h"

class TChildForm;
class TMainForm;
struct TSheetexOptions;

// The main window's print switches and drawing font.
TPrintOptions PrintOptionsOf(const TSheetexOptions& options);

// Landscape; the print dialog with a "Selection" range, which arms the window tool for a window
// print; otherwise the whole drawing once per copy the printer does not make itself.
void PrintActiveDrawing(TMainForm& main);
// The active drawing as File > Print would print it, in Qt's preview dialog.
void PreviewActiveDrawing(TMainForm& main);
// The page set-up dialog of the main window's printer.
void PrintSetup(TMainForm& main);
// One job of the device rectangle of the window's view, on the main window's printer.
void PrintWindow(TMainForm& main, TChildForm& window, const TDevRect& rect);
