/*
 * Connects the main window's print commands to the printing routines: each finds its drawing,
 * opens a dialog or a target on a printer, and hands over drawing and options. Printing a
 * selection takes two steps: PrintActiveDrawing only arms the window tool, and PrintWindow gets
 * the rectangle later. The commands share the main window's printer, so settings made in one
 * dialog are there for the next, except that print and preview set landscape each time.
 */
#include "printing.h"

#include "childform.h"
#include "drawing.h"
#include "mainform.h"
#include "printkdw.h"
#include "qtprinttarget.h"
#include "waitcursor.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

TPrintOptions PrintOptionsOf(const TSheetexOptions& options) {
    TPrintOptions print;
    print.colours = options.printColours;
    print.collated = options.printCollated;
    print.batched = options.printBatched;
    print.toFit = options.printToFit;
    print.font = options.fontName;
    return print;
}

void PrintActiveDrawing(TMainForm& main) {
    TChildForm* child = main.ActiveDrawingWindow();
    if (!child || !child->Drawing())
        return;
    QPrinter& printer = main.Printer();
    printer.setPageOrientation(QPageLayout::Landscape);
    // The shared printer keeps its range, so a Selection chosen earlier is cleared before the
    // dialog opens.
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, &main);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (printer.printRange() == QPrinter::Selection) {
        main.ArmWindowPrint();
        return;
    }
    TWaitCursor wait;
    TQtPrintTarget target(printer);
    PrintDrawingCopies(*child->Drawing(), target, PrintOptionsOf(main.Options),
                       printer.copyCount());
}

void PreviewActiveDrawing(TMainForm& main) {
    TChildForm* child = main.ActiveDrawingWindow();
    if (!child || !child->Drawing())
        return;
    QPrinter& printer = main.Printer();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer, &main);
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&main, child](QPrinter* preview) {
            TWaitCursor wait;
            // Qt asks for the pages again whenever the preview has to be laid out anew, so each
            // request gets a fresh target.
            TQtPrintTarget target(*preview, TQtPrintTarget::TJobFiles::None);
            PrintDrawingCopies(*child->Drawing(), target, PrintOptionsOf(main.Options), 1);
        });
    dialog.exec();
}

void PrintSetup(TMainForm& main) {
    QPageSetupDialog dialog(&main.Printer(), &main);
    dialog.exec();
}

void PrintWindow(TMainForm& main, TChildForm& window, const TDevRect& rect) {
    if (!window.View() || !window.Drawing())
        return;
    // The rectangle is in pixels of the screen view, so that view must turn it into drawing
    // coordinates; the page has a mapping of its own.
    const TDrawingWindow corners{window.View()->DeviceToWorld({rect.left, rect.top}),
                                 window.View()->DeviceToWorld({rect.right, rect.bottom})};
    TWaitCursor wait;
    TQtPrintTarget target(main.Printer());
    PrintDrawingWindow(*window.Drawing(), target, PrintOptionsOf(main.Options), corners);
}
