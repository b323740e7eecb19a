// Copy, Cut and Paste of a drawing window's mark-up through the clipboard.

#include "childform.h"
#include "drawkdw.h"
#include "mainform.h"
#include "markupclipboard.h"
#include "markupfiles.h"
#include "scrollview.h"

#include <QApplication>
#include <QClipboard>

// Without a KDW drawing or a selection this returns early and leaves the clipboard's present
// content alone.
void TChildForm::CopyToClipboard() {
    auto* kdw = dynamic_cast<TKDWDrawing*>(drawing_.get());
    if (!kdw || drawing_->SelectionCount() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string text = kdw->CopyToText();
    const std::string metafile = SelectionMetafile(*drawing_);
    const QImage image = SelectionImage(*drawing_);
    // The clipboard takes ownership of the mime data, so it isn't deleted here.
    QApplication::clipboard()->setMimeData(NewMarkupMimeData(text, metafile, image));
    QApplication::restoreOverrideCursor();
    main_->UpdateMenuItems();
}

void TChildForm::CutToClipboard() {
    auto* kdw = dynamic_cast<TKDWDrawing*>(drawing_.get());
    if (!kdw || !markupLayer_ || SelectedMarkupCount(*kdw, *markupLayer_) == 0)
        return;
    // Only mark-up is cut: the drawing's own entities leave the selection first.
    const TLayerDef* markup = markupLayer_;
    drawing_->Selection.RemoveIf([markup](TDrawObj* entity) { return entity->Layer != markup; },
                                 false);
    // Copying has to come before the deletion, which removes the very entities being copied. The
    // mark-up count checked above ensures that some selection remains after the filter.
    CopyToClipboard();
    drawing_->DeleteSelection();
    // The select tool belongs to the main window and may be attached to another view, whose
    // selection must stay untouched.
    if (TSelectTool* select = main_->SelectTool(); select && select->View == view_.get())
        select->ForgetSelection();
    scrollView_->Invalidate();
    main_->UpdateMenuItems();
}

// Pasting needs mark-up text on the clipboard, a KDW drawing, a mark-up layer and annotations
// already merged; otherwise nothing changes.
void TChildForm::PasteFromClipboard() {
    auto* kdw = dynamic_cast<TKDWDrawing*>(drawing_.get());
    const std::optional<std::string> text = MarkupTextOf(QApplication::clipboard()->mimeData());
    if (!text || !kdw || !markupLayer_ || !OpenForMarkup())
        return;
    if (main_->SelectTool())
        main_->SetSelectTool();
    PasteMarkupText(*kdw, *markupLayer_, *text);
    // Runs after the paste so that the tool picks up the selection as the paste left it.
    if (TSelectTool* select = main_->SelectTool(); select && select->View == view_.get())
        select->TakeSelection();
    scrollView_->Invalidate();
    main_->UpdateMenuItems();
}
