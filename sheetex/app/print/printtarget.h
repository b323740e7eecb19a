#pragma once
// The printer as printing drives it: jobs of pages, each page drawn on a canvas. The program's
// printer and PDF files are a QPrinter (TQtPrintTarget); tests record the jobs.

#include "canvas.h"

#include <stdexcept>
#include <string>

// A printer error: the job cannot be begun, continued or ended. It ends a batch.
class EPrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The main window's four print switches and its drawing font.
struct TPrintOptions {
    bool colours = false;  // draw mode 3 (entity colours) instead of 2 (black)
    bool collated = false; // batch: the collate box's first state; collated sets
    bool batched = false;  // batch: one job for all drawings of a set
    bool toFit = true;     // fit to the page instead of 1 drawing unit = 1 mm
    // Face of the texts; empty takes the drawing's own font.
    std::string font;
};

class TPrintTarget {
public:
    virtual ~TPrintTarget() = default;

    // The job's life; each throws EPrinterError when the printer fails.
    virtual void BeginJob(const std::string& title) = 0;
    virtual void NewPage() = 0;
    virtual void EndJob() = 0;

    // The canvas of the current page of the open job.
    virtual TCanvas& Canvas() = 0;
    // The printable area of a page in device pixels, and pixels per inch.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual double DotsPerInchX() const = 0;
    virtual double DotsPerInchY() const = 0;

    // Whether the printer makes copies of a job itself, and how many it makes.
    virtual bool MakesCopies() const = 0;
    virtual int CopyCount() const = 0;
    virtual void SetCopyCount(int copies) = 0;

    // Clips the current page's output to a device rectangle; RestoreClip brings back the clip
    // that was there before.
    virtual void SetClip(const TDevRect& rect) = 0;
    virtual void RestoreClip() = 0;
};
