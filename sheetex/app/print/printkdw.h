#pragma once
// Printing drawings: the active drawing once per copy, a picked window of it, and batches of
// drawing files (TPrintKdw loads each into a drawing of its own). Printer errors are reported
// through the message seam and end the printing.

#include "drawkdw.h"
#include "printpage.h"
#include "viewport.h"

#include <functional>
#include <string>
#include <vector>

class TColorMap;

class TPrintKdw {
public:
    // The drawings refer to the colour map like a drawing window's drawing.
    explicit TPrintKdw(const TColorMap* colours);

    // Reads a drawing (KDW, or DXF by its extension) under the progress window's "Reading"
    // line; the reader's messages appear as usual. False when it could not be read.
    bool Load(const std::string& path);
    // Draws the loaded drawing on the target's current page (a job and page are open).
    void PrintPage(TPrintTarget& target, const TPrintOptions& options);

    TKDWDrawing& Drawing() { return drawing_; }

private:
    TKDWDrawing drawing_;
    TViewPort view_;
    const TColorMap* colours_;
};

// What a batch did: jobs begun, drawings skipped (file missing or not read), and whether it
// ended early on a printer error.
struct TBatchResult {
    int jobs = 0;
    int skipped = 0;
    bool printerFailed = false;
};

// The batch of the named drawings, in list order. dialogCopies and dialogCollate are the print
// dialog's copy count and collate box; kdwPath gives the file of the drawing at an index of the
// list (asked when the drawing is printed).
TBatchResult PrintBatch(const std::vector<std::string>& names,
                        const std::function<std::string(std::size_t)>& kdwPath,
                        TPrintTarget& target, const TPrintOptions& options, int dialogCopies,
                        bool dialogCollate, const TColorMap* colours);

// A drawing in memory (the active window's): one job per copy the printer does not make itself,
// titled with the drawing's name. False after a printer error.
bool PrintDrawingCopies(TDrawing& drawing, TPrintTarget& target, const TPrintOptions& options,
                        int dialogCopies);

// One job of the drawing's window (two corners in drawing coordinates), titled with the
// drawing's name. False after a printer error.
bool PrintDrawingWindow(TDrawing& drawing, TPrintTarget& target, const TPrintOptions& options,
                        const TDrawingWindow& window);
