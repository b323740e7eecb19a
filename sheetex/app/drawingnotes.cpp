// Annotations of a drawing window: the mark-up layer saved to the drawing's "_NOTES.kdw" file
// beside it, the question on closing a changed window, and the notes merged on opening.

#include "childform.h"
#include "commandline.h"
#include "dialogs.h"
#include "drawkdw.h"
#include "mainform.h"
#include "markupfiles.h"
#include "messages.h"
#include "packagecommands.h"
#include "scrollview.h"
#include "ziptool.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool TChildForm::SaveAnnotations(const std::string& path) {
    auto* kdw = dynamic_cast<TKDWDrawing*>(drawing_.get());
    if (!kdw || !markupLayer_)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TMessages& messages = Messages();
    messages.ProgressCaption("Saving Annotations to Drawing ...");
    messages.ProgressPosition(0);
    messages.ProgressText("Writing \"" + path + "\"");
    messages.ProgressShow();
    // Written beside the target and renamed over it: a failed write leaves the old file.
    const bool written = kdw->WriteDrawing(path, markupLayer_);
    messages.ProgressHide();
    QApplication::restoreOverrideCursor();
    return written;
}

bool TChildForm::SaveChanges() {
    bool saved = true;
    if (drawing_->Modified && markupLayer_ && !filePath_.empty()) {
        const std::string notes = NotesPathOf(filePath_);
        // A drawing of a package under review keeps its notes in the package.
        const bool packaged =
            !main_->PackagePath.empty() && (main_->ZipMode == 2 || main_->ZipMode == 3);
        if (drawing_->CountOnLayer(markupLayer_) == 0) {
            // No mark-up left: no notes file, rather than an empty one.
            std::error_code ec;
            const fs::file_type type = fs::symlink_status(notes, ec).type();
            if (type == fs::file_type::directory ||
                (type != fs::file_type::not_found && !fs::remove(notes, ec))) {
                Messages().Message("Cannot delete file \"" + notes + "\"", "");
                saved = false;
            } else if (packaged) {
                main_->Package().Engine().RemovePackageFile(notes);
            }
        } else {
            saved = SaveAnnotations(notes);
            if (saved && packaged) {
                MarkPackageFile(*main_, notes);
                SavePackage(*main_);
            }
        }
        if (saved)
            drawing_->Modified = false;
    }
    main_->UpdateMenuItems();
    return saved;
}

bool TChildForm::QueryClose() {
    if (!drawing_ || !drawing_->Modified)
        return true;
    switch (Dialogs().Ask("Save Changes to Drawing ?", "", TButtons::YesNoCancel)) {
    case TAnswer::Yes:
        // A save that failed keeps the window, and the mark-up, open.
        return SaveChanges();
    case TAnswer::No:
        return true;
    default:
        return false;
    }
}

void TChildForm::LoadNotes(const std::string& notesPath) {
    auto* kdw = dynamic_cast<TKDWDrawing*>(drawing_.get());
    if (!kdw || !markupLayer_ || drawing_->AnnotationsMerged)
        return;
    drawing_->AnnotationsMerged = true;
    // A window showing the notes file itself has read them already.
    const bool ownFile =
        LowerAscii(QFileInfo(QString::fromStdString(notesPath)).absoluteFilePath().toStdString()) ==
        LowerAscii(filePath_);
    if (!ownFile && QFileInfo(QString::fromStdString(notesPath)).isFile()) {
        MergeAnnotationFile(*kdw, *markupLayer_, notesPath);
        scrollView_->Invalidate();
    }
}

void TMainForm::LoadDrawingNotes(const std::string& path) {
    const std::string full =
        QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    if (LowerAscii(full).find(".kdw") == std::string::npos)
        return;
    const std::string notes = NotesPathOf(full);
    for (TChildForm* child : DrawingWindows()) {
        if (LowerAscii(child->FilePath()) != LowerAscii(full))
            continue;
        child->LoadNotes(notes);
        mdi_->setActiveSubWindow(child);
        child->raise();
        UpdateMenuItems();
        return;
    }
    if (!QFileInfo(QString::fromStdString(notes)).isFile() || !OpenDrawing(notes))
        return;
    for (TChildForm* child : DrawingWindows()) {
        if (LowerAscii(child->FilePath()) == LowerAscii(notes)) {
            child->setWindowTitle(QFileInfo(QString::fromStdString(notes)).fileName());
            child->LoadNotes(notes);
        }
    }
    UpdateMenuItems();
}
