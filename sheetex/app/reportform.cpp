/*
 * Shows a text file read-only in a window inside the main window, and tells the main window when
 * it closes. LoadFile clears the text, reads the whole file at once under the wait cursor, and
 * takes over caption and path only after success, so a failed read leaves empty text with the
 * former caption and path.
 */
#include "reportform.h"

#include "dialogs.h"
#include "mainform.h"
#include "progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPlainTextEdit>

TReportForm::TReportForm(TMainForm* main) : main_(main) {
    // Closing deletes the object, so no pointer to it may be used after WindowClosed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Quarrik Report");
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    text_->setFont(font);
    setWidget(text_);
}

bool TReportForm::LoadFile(const std::string& path) {
    text_->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString name = QString::fromStdString(path);
    TProgressDlg* progress = main_->Progress();
    if (progress) {
        progress->setWindowTitle("Loading Quarrik Report ...");
        progress->SetText(QString("Reading \"%1\"").arg(name));
        progress->show();
    }
    QFile file(name);
    const bool read = file.open(QIODevice::ReadOnly);
    if (read)
        text_->setPlainText(QString::fromLocal8Bit(file.readAll()).replace("\r\n", "\n"));
    if (progress)
        progress->hide();
    // Cursor and progress window are put away before the error message, which may wait for the
    // user.
    QApplication::restoreOverrideCursor();
    if (!read) {
        Dialogs().Message("Cannot open file \"" + path + "\"", "Error");
        return false;
    }
    setWindowTitle(QFileInfo(name).fileName());
    filePath_ = path;
    return true;
}

void TReportForm::closeEvent(QCloseEvent* event) {
    text_->clear();
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        main_->WindowClosed(this);
}
