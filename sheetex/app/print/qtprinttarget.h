#pragma once
// The print target of a QPrinter: the system's printers (CUPS), the preview and PDF files.
// Printed to a file, every job is a file of its own: the first job takes the printer's file
// name, job n that name with "-n" before its ".pdf". Each file is written under a temporary
// name beside it and renamed into place when its job ends, so a failed job leaves no half file.

#include "printtarget.h"

#include <QPainter>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class TQtCanvas;

class TQtPrintTarget : public TPrintTarget {
public:
    // Whether the jobs of a printer that prints to a file become files of their own (the preview
    // draws on its printer without one).
    enum class TJobFiles { ByOutputFile, None };

    // The printer is not owned and must outlive the target.
    explicit TQtPrintTarget(QPrinter& printer, TJobFiles files = TJobFiles::ByOutputFile);
    // A job still open (after an error) is abandoned; its temporary file is removed.
    ~TQtPrintTarget() override;
    TQtPrintTarget(const TQtPrintTarget&) = delete;
    TQtPrintTarget& operator=(const TQtPrintTarget&) = delete;

    void BeginJob(const std::string& title) override;
    void NewPage() override;
    void EndJob() override;
    TCanvas& Canvas() override;
    int PageWidth() const override;
    int PageHeight() const override;
    double DotsPerInchX() const override;
    double DotsPerInchY() const override;
    bool MakesCopies() const override;
    int CopyCount() const override;
    void SetCopyCount(int copies) override;
    void SetClip(const TDevRect& rect) override;
    void RestoreClip() override;

    // The file of job n (1 first) for a printer that prints to the file name.
    static QString JobFileName(const QString& fileName, int job);
    // The files written so far, in job order (empty when printing to a printer).
    const QStringList& Files() const { return files_; }
    // The titles of the jobs begun, in order.
    const QStringList& Titles() const { return titles_; }

private:
    void Abandon();

    QPrinter& printer_;
    QString fileName_;
    QString jobFile_;
    QString tempFile_;
    QPainter painter_;
    std::unique_ptr<TQtCanvas> canvas_;
    QRegion savedClip_;
    bool savedClipping_ = false;
    QStringList files_;
    QStringList titles_;
};
