/*
 * Prints drawings to a TPrintTarget, either a batch of files or one drawing already in memory.
 * PrintBatch loads file after file into one reused TPrintKdw and counts jobs and skipped files;
 * the other two functions print the drawing they are given. The jobs run inside
 * ReportPrinterErrors, which turns an EPrinterError into a message and a false result. Copies come
 * either from the target or from loops here, not both: where a loop repeats the output, the
 * target's copy count is first set to 1.
 */
#include "printkdw.h"

#include "drawdxf.h"
#include "messages.h"

#include <algorithm>
#include <filesystem>

namespace {

// Only A to Z are lowered, by hand, so "PLAN.DXF" matches whatever the locale.
bool EndsWithDxf(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext == ".dxf";
}

bool FileExists(const std::string& path) {
    // The overload with an error code does not throw for file system errors; a path that cannot be
    // examined counts as missing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Runs a print job body; a printer error is shown as a message and answers false.
template <class Body> bool ReportPrinterErrors(Body body) {
    try {
        body();
        return true;
    } catch (const EPrinterError& e) {
        Messages().Message(e.what(), "");
        return false;
    }
}

} // namespace

TPrintKdw::TPrintKdw(const TColorMap* colours) : colours_(colours) {
    drawing_.ColorMap = colours_;
}

bool TPrintKdw::Load(const std::string& path) {
    TMessages& messages = Messages();
    messages.ProgressCaption("Printing Quarrik Drawing ...");
    messages.ProgressRange(0, 100);
    messages.ProgressPosition(0);
    messages.ProgressText("Reading \"" + path + "\"");
    messages.ProgressShow();
    // One drawing object serves every file of a batch, so the previous contents must go before the
    // next read.
    drawing_.Clear();
    drawing_.ColorMap = colours_;
    bool loaded = false;
    try {
        // A DXF file counts as loaded only if at least one section was read. A file that cannot be
        // opened leaves the result false, and the progress display is still hidden below.
        loaded = EndsWithDxf(path) ? drawing_.ReadDxfFile(path) && drawing_.SectionsRead > 0
                                   : drawing_.LoadDrawing(path);
    } catch (const EFOpenError& e) {
        messages.Message(e.what(), "");
    }
    messages.ProgressHide();
    return loaded;
}

void TPrintKdw::PrintPage(TPrintTarget& target, const TPrintOptions& options) {
    PrintDrawingPage(drawing_, view_, target, options);
    Messages().ProgressHide();
}

TBatchResult PrintBatch(const std::vector<std::string>& names,
                        const std::function<std::string(std::size_t)>& kdwPath,
                        TPrintTarget& target, const TPrintOptions& options, int dialogCopies,
                        bool dialogCollate, const TColorMap* colours) {
    dialogCopies = std::max(dialogCopies, 1);
    const bool collated = dialogCollate || options.collated;
    int sets = 1;
    int copiesPerDrawing = 1;
    // For 3 copies of drawings A and B, collating prints the sets AB AB AB. Without it, a target
    // that makes no copies gets AAA BBB from the inner loop, while one that does keeps its own
    // copy count and both loops run once.
    if (collated) {
        sets = dialogCopies;
        target.SetCopyCount(1);
    } else if (!target.MakesCopies()) {
        copiesPerDrawing = dialogCopies;
        target.SetCopyCount(1);
    }

    TBatchResult result;
    TPrintKdw printer(colours);
    // A printer error leaves all the loops at once; the counts of jobs and skipped files reached
    // so far stay in the result.
    result.printerFailed = !ReportPrinterErrors([&] {
        for (int set = 1; set <= sets; ++set) {
            if (options.batched) {
                target.BeginJob("SHEETEX Batch - Set " + std::to_string(set));
                ++result.jobs;
            }
            for (size_t i = 0; i < names.size(); ++i) {
                const std::string& name = names[i];
                if (!options.batched) {
                    // With several sets the number keeps the job names apart, as in "plan (2)".
                    target.BeginJob(sets < 2 ? name : name + " (" + std::to_string(set) + ")");
                    ++result.jobs;
                }
                const std::string path = kdwPath(i);
                if (FileExists(path) && printer.Load(path)) {
                    for (int copy = 0; copy < copiesPerDrawing; ++copy) {
                        if (copy > 0)
                            target.NewPage();
                        printer.PrintPage(target, options);
                    }
                } else {
                    // A skipped file still has its own job when not batched, and still takes part
                    // in the page change when batched.
                    ++result.skipped;
                }
                // In a batch the page changes only between files, so no empty page follows the
                // last one.
                if (!options.batched)
                    target.EndJob();
                else if (i + 1 < names.size())
                    target.NewPage();
            }
            if (options.batched)
                target.EndJob();
        }
    });
    return result;
}

bool PrintDrawingCopies(TDrawing& drawing, TPrintTarget& target, const TPrintOptions& options,
                        int dialogCopies) {
    int copies = 1;
    if (!target.MakesCopies()) {
        copies = std::max(dialogCopies, 1);
        // The copies are the jobs made here; the printer makes one of each.
        target.SetCopyCount(1);
    }
    TViewPort view;
    return ReportPrinterErrors([&] {
        for (int copy = 0; copy < copies; ++copy) {
            target.BeginJob(drawing.Name);
            PrintDrawingPage(drawing, view, target, options);
            target.EndJob();
        }
    });
}

// Prints the given window of the drawing as a single job and leaves the target's copy count alone.
bool PrintDrawingWindow(TDrawing& drawing, TPrintTarget& target, const TPrintOptions& options,
                        const TDrawingWindow& window) {
    TViewPort view;
    return ReportPrinterErrors([&] {
        target.BeginJob(drawing.Name);
        PrintDrawingPage(drawing, view, target, options, window);
        target.EndJob();
    });
}
