/*
 * Runs print jobs on a QPrinter through one QPainter, and gives each job a PDF file of its own
 * where the printer was set to write one. BeginJob opens the painter and a canvas on it, NewPage
 * replaces the canvas, and EndJob closes the painter before it renames the temporary file. Abandon
 * is the shared way out: it drops an open job and its temporary file, at the start of the next
 * job, on failures and in the destructor.
 */
#include "qtprinttarget.h"

#include "qtcanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <filesystem>

// The output name is read once here, because BeginJob overwrites the printer's with temporary
// names; the destructor puts it back.
TQtPrintTarget::TQtPrintTarget(QPrinter& printer, TJobFiles files)
    : printer_(printer),
      fileName_(files == TJobFiles::ByOutputFile && printer.outputFormat() == QPrinter::PdfFormat
                    ? printer.outputFileName()
                    : QString()) {}

TQtPrintTarget::~TQtPrintTarget() {
    Abandon();
    if (!fileName_.isEmpty())
        printer_.setOutputFileName(fileName_);
}

// Job 3 of "plan.PDF" becomes "plan-3.PDF", the ending kept as typed; a name without that ending
// gets the number at its end.
QString TQtPrintTarget::JobFileName(const QString& fileName, int job) {
    if (job <= 1)
        return fileName;
    const QString number = "-" + QString::number(job);
    if (fileName.endsWith(".pdf", Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 4) + number + fileName.right(4);
    return fileName + number;
}

void TQtPrintTarget::BeginJob(const std::string& title) {
    Abandon();
    // The number of titles is the job number, so a job that fails to begin still uses one up.
    titles_ << QString::fromLocal8Bit(title.c_str());
    if (!fileName_.isEmpty()) {
        jobFile_ = JobFileName(fileName_, int(titles_.size()));
        const QFileInfo info(jobFile_);
        QTemporaryFile temp(info.absoluteDir().filePath("." + info.fileName() + ".XXXXXX"));
        // Only the unique name is wanted from this object; the file must outlast it for the
        // printer to write to.
        temp.setAutoRemove(false);
        if (!temp.open())
            throw EPrinterError("Cannot create \"" + jobFile_.toStdString() + "\"");
        tempFile_ = temp.fileName();
        temp.close();
        printer_.setOutputFileName(tempFile_);
    }
    printer_.setDocName(titles_.back());
    if (!painter_.begin(&printer_)) {
        Abandon();
        throw EPrinterError("Printer cannot begin the job \"" + title + "\"");
    }
    canvas_ = std::make_unique<TQtCanvas>(painter_);
}

void TQtPrintTarget::NewPage() {
    if (!painter_.isActive() || !printer_.newPage())
        throw EPrinterError("Printer cannot start a new page");
    // The new page starts with a fresh canvas state.
    canvas_ = std::make_unique<TQtCanvas>(painter_);
}

void TQtPrintTarget::EndJob() {
    if (!painter_.isActive())
        throw EPrinterError("No print job is open");
    // The canvas draws through the painter, so it goes before the painter ends.
    canvas_.reset();
    const bool ended = painter_.end();
    if (!ended) {
        Abandon();
        throw EPrinterError("Printer cannot end the job");
    }
    if (!tempFile_.isEmpty()) {
        std::error_code error;
        std::filesystem::rename(tempFile_.toStdString(), jobFile_.toStdString(), error);
        if (error) {
            Abandon();
            throw EPrinterError("Cannot write \"" + jobFile_.toStdString() + "\"");
        }
        tempFile_.clear();
        files_ << jobFile_;
    }
}

void TQtPrintTarget::Abandon() {
    canvas_.reset();
    if (painter_.isActive())
        painter_.end();
    if (!tempFile_.isEmpty()) {
        QFile::remove(tempFile_);
        tempFile_.clear();
    }
}

TCanvas& TQtPrintTarget::Canvas() {
    if (!canvas_)
        throw EPrinterError("No print job is open");
    return *canvas_;
}

int TQtPrintTarget::PageWidth() const {
    return printer_.width();
}

int TQtPrintTarget::PageHeight() const {
    return printer_.height();
}

double TQtPrintTarget::DotsPerInchX() const {
    return printer_.logicalDpiX();
}

double TQtPrintTarget::DotsPerInchY() const {
    return printer_.logicalDpiY();
}

bool TQtPrintTarget::MakesCopies() const {
    return printer_.supportsMultipleCopies();
}

int TQtPrintTarget::CopyCount() const {
    return printer_.copyCount();
}

void TQtPrintTarget::SetCopyCount(int copies) {
    printer_.setCopyCount(copies);
}

void TQtPrintTarget::SetClip(const TDevRect& rect) {
    // Holds one level only: a second SetClip before RestoreClip would replace the saved clip.
    savedClipping_ = painter_.hasClipping();
    savedClip_ = painter_.clipRegion();
    // QRect counts both corner points as inside, so the right and bottom pixels are still printed.
    painter_.setClipRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)));
}

void TQtPrintTarget::RestoreClip() {
    if (savedClipping_)
        painter_.setClipRegion(savedClip_);
    else
        painter_.setClipping(false);
}
