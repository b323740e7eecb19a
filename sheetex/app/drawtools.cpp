/*
 * Turns mouse and key events in a drawing window into selecting, moving, deleting, zooming and
 * panning. A press records Anchor in device pixels, moves update Current and the rubber shape, and
 * the release converts to world coordinates through View and changes the drawing or the view.
 * Pressed, or Panning in the pan tool, ties the three events together, so a move or release
 * without an accepted press does nothing. Attach supplies View and Window, and either may be null
 * while no window is active.
 */
#include "drawtools.h"

#include "cursors.h"
#include "drawing.h"
#include "scrollview.h"

#include <cstdio>
#include <cstdlib>

// Both pointers are borrowed. Clearing Pressed drops a drag that was under way, so its late
// release is ignored by the tools that test Pressed.
void TDrawTool::Attach(TDrawView* view, TToolWindow* window) {
    View = view;
    Window = window;
    State = 0;
    Pressed = false;
}

void TDrawTool::SetViewCursor(int cursor) {
    if (Window)
        Window->ToolScrollView().viewport()->setCursor(ToolCursor(cursor));
}

void TDrawTool::Repaint() {
    if (View)
        View->Repaint();
}

int TDrawTool::Distance(TDevPoint a, TDevPoint b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

void TDrawTool::ShowRubberRect(TDevPoint a, TDevPoint b) {
    TRubberShape shape;
    shape.a = a;
    shape.b = b;
    if (Window)
        Window->ToolScrollView().SetRubber({shape});
}

void TDrawTool::ClearRubber() {
    if (Window)
        Window->ToolScrollView().ClearRubber();
}

// Both corners are converted with the mapping in force before FitRect changes it. The scroll bars
// are updated after the fit because they depend on the new view.
void TDrawTool::FitDeviceRect(TDevPoint a, TDevPoint b) {
    if (!View)
        return;
    View->FitRect(View->DeviceToWorld(a), View->DeviceToWorld(b));
    View->UpdateScrollBars();
    View->UpdateScrollPositions();
    Repaint();
}

// ---- select ----------------------------------------------------------------------------------

void TSelectTool::Attach(TDrawView* view, TToolWindow* window) {
    // This comparison needs the old View, so it must come before the base Attach overwrites it.
    // Attaching the same view again keeps the selection.
    if (view != View)
        ForgetSelection();
    TDrawTool::Attach(view, window);
    Moving = false;
}

// Drops only this tool's pointer; the drawing's own selection list is left as it is.
void TSelectTool::ForgetSelection() {
    Selection = nullptr;
}

// Requires a non-null View. The corners are sorted after conversion because the view's mapping may
// swap which of them is left or top. Computing the box from world bounds on each call keeps it
// right after a zoom or pan.
TDevRect TSelectTool::SelectionDeviceBox() const {
    TDevPoint a = View->WorldToDevice(SelMin);
    TDevPoint b = View->WorldToDevice(SelMax);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void TSelectTool::ShowHighlight() {
    Repaint(); // the frame and the highlighted selection are drawn with the drawing
}

void TSelectTool::DrawFrame(TViewPort& view) {
    if (!Selection || !View || !View->Drawing || !view.Canvas)
        return;
    // The draw mode is switched just for the highlighted entities and put back, as the caller goes
    // on using the same viewport.
    const std::uint8_t mode = view.DrawMode;
    view.SetDrawMode(1);
    View->Drawing->DrawSelection(view);
    view.SetDrawMode(mode);
    TDevRect box = SelectionDeviceBox();
    TCanvas& canvas = *view.Canvas;
    const TPen pen = canvas.Pen();
    const TBrush brush = canvas.Brush();
    canvas.SetPen(TPen{0, 0, TPenStyle::Dot, TPenMode::Not});
    canvas.SetBrush(TBrush{0, TBrushStyle::Clear});
    // The frame lies one pixel outside the box, and the first corner is repeated to close the
    // line. A box from 10 to 20 gives a frame from 9 to 21.
    const TDevPoint corners[5] = {{box.left - 1, box.top - 1},
                                  {box.right + 1, box.top - 1},
                                  {box.right + 1, box.bottom + 1},
                                  {box.left - 1, box.bottom + 1},
                                  {box.left - 1, box.top - 1}};
    canvas.Polyline(corners, 5);
    // The canvas is shared with the rest of the painting, so the pen and brush saved above are
    // restored.
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
}

void TSelectTool::TakeSelection() {
    if (!View || !View->Drawing || View->Drawing->SelectionCount() == 0) {
        ForgetSelection();
        return;
    }
    // Points into the drawing's own list instead of copying it, so the pointer must be dropped
    // when the view changes. SelMin and SelMax hold its bounds in world units.
    Selection = &View->Drawing->Selection;
    TDrawing::BoundsOf(*Selection, SelMin, SelMax);
    if (Window) {
        char text[64];
        std::snprintf(text, sizeof text, "%d object(s) selected", View->Drawing->SelectionCount());
        Window->ShowToolStatus(text);
    }
    ShowHighlight();
}

void TSelectTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (button != TMouseButton::Left || !View)
        return;
    Anchor = Current = {x, y};
    Pressed = true;
    // A press inside the box of the current selection, edges included, starts a move. A press
    // elsewhere gives the selection up and starts a new selection rectangle.
    if (Selection) {
        TDevRect box = SelectionDeviceBox();
        if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) {
            Moving = true;
            MoveRect = box;
            ShowRubberRect({box.left, box.top}, {box.right, box.bottom});
            return;
        }
        ForgetSelection();
        ShowHighlight(); // hides the highlight
    }
    Moving = false;
    ShowRubberRect(Anchor, Current);
}

void TSelectTool::MouseMove(TShiftState, int x, int y) {
    if (!Pressed)
        return;
    if (Moving) {
        // The step is measured from the last position, since MoveRect already contains the earlier
        // steps. Current must be updated after it is used here.
        const int dx = x - Current.x;
        const int dy = y - Current.y;
        MoveRect = {MoveRect.left + dx, MoveRect.top + dy, MoveRect.right + dx,
                    MoveRect.bottom + dy};
        Current = {x, y};
        ShowRubberRect({MoveRect.left, MoveRect.top}, {MoveRect.right, MoveRect.bottom});
    } else {
        Current = {x, y};
        ShowRubberRect(Anchor, Current);
    }
}

void TSelectTool::MouseUp(TMouseButton, TShiftState, int x, int y) {
    if (!Pressed || !View)
        return;
    Pressed = false;
    ClearRubber();
    if (Moving) {
        Moving = false;
        Current = {x, y};
        // The whole move is the difference of two converted points, Anchor to Current, so the
        // entities move once on release and not during the drag.
        const TPoint2 from = View->DeviceToWorld(Anchor);
        const TPoint2 to = View->DeviceToWorld(Current);
        const TPoint2 delta{to.x - from.x, to.y - from.y};
        View->Drawing->MoveSelection(delta);
        SelMin = {SelMin.x + delta.x, SelMin.y + delta.y};
        SelMax = {SelMax.x + delta.x, SelMax.y + delta.y};
        ForgetSelection(); // the drawing's selection keeps the moved entities
        Repaint();
        if (Window)
            Window->ToolChanged();
        return;
    }
    Current = {x, y};
    TDevRect rect{std::min(Anchor.x, Current.x), std::min(Anchor.y, Current.y),
                  std::max(Anchor.x, Current.x), std::max(Anchor.y, Current.y)};
    // A click without movement still needs an area to search: a click at (50, 60) becomes the
    // rectangle 50, 60, 51, 61.
    if (rect.right == rect.left)
        ++rect.right;
    if (rect.bottom == rect.top)
        ++rect.bottom;
    if (View->Drawing->SelectInRect(*View, rect))
        TakeSelection();
    if (Window)
        Window->ToolChanged();
}

void TSelectTool::KeyPress(char16_t key) {
    // Key 27 is Escape. Since entities change only on release, clearing Pressed is enough to
    // cancel a move and leave the drawing untouched.
    if (key == 27 && Pressed) {
        Pressed = false;
        Moving = false;
        ClearRubber();
    }
}

void TSelectTool::KeyDown(int key, TShiftState) {
    // The count is tested as well as the pointer, because Selection can point to a list that has
    // since become empty.
    if (key != 46 || !Selection || !View || View->Drawing->SelectionCount() == 0)
        return;
    View->Drawing->DeleteSelection();
    ForgetSelection();
    Repaint();
    if (Window)
        Window->ToolChanged();
}

// ---- window ----------------------------------------------------------------------------------

void TWindowTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (!View)
        return;
    // The middle button zooms out at once and leaves Pressed alone, so it starts no drag.
    if (button == TMouseButton::Middle) {
        View->ZoomOut();
        Repaint();
        return;
    }
    if (button != TMouseButton::Left)
        return;
    Pressed = true;
    Anchor = Current = {x, y};
    ShowRubberRect(Anchor, Current);
}

void TWindowTool::MouseMove(TShiftState, int x, int y) {
    if (!Pressed)
        return;
    Current = {x, y};
    ShowRubberRect(Anchor, Current);
}

void TWindowTool::MouseUp(TMouseButton, TShiftState, int x, int y) {
    if (!Pressed)
        return;
    Pressed = false;
    Current = {x, y};
    ClearRubber();
    Picked = {std::min(Anchor.x, x), std::min(Anchor.y, y), std::max(Anchor.x, x),
              std::max(Anchor.y, y)};
    // Either side under 4 pixels counts as an accidental click: 10 to 13 is dropped, 10 to 14 is
    // accepted. The test precedes the print branch, so PrintWindow is not used up by such a click.
    if (Picked.right - Picked.left < 4 || Picked.bottom - Picked.top < 4)
        return;
    if (PrintWindow) {
        // Disarmed before the call, so the flag is already clear if printing leads back into this
        // tool.
        PrintWindow = false;
        if (Window)
            Window->PrintPickedWindow(Picked);
        return;
    }
    FitDeviceRect(Anchor, Current);
}

void TWindowTool::KeyPress(char16_t key) {
    if (key == 27 && Pressed) {
        Pressed = false;
        ClearRubber();
    }
}

// ---- pan -------------------------------------------------------------------------------------

void TScrollTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (button != TMouseButton::Left || !View)
        return;
    Anchor = {x, y};
    Panning = true;
    SetViewCursor(crGrab);
}

void TScrollTool::MouseMove(TShiftState, int x, int y) {
    if (!Panning || !View)
        return;
    // Dividing pixels by the scale gives world units. With XScale 2, a drag from x 100 to 120
    // gives -10, so Left falls by 10 and the drawing follows the mouse.
    LastDelta = {(Anchor.x - x) / View->XScale, (Anchor.y - y) / View->YScale};
    View->Left += LastDelta.x;
    View->Top += LastDelta.y;
    View->UpdateScrollPositions();
    Repaint();
    // Each move is applied as its own step; without the new Anchor, distance already panned would
    // be added again.
    Anchor = {x, y};
}

void TScrollTool::MouseUp(TMouseButton, TShiftState, int, int) {
    if (!Panning)
        return;
    Panning = false;
    SetViewCursor(Cursor);
}

// ---- zoom ------------------------------------------------------------------------------------

void TZoomTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (!View || button == TMouseButton::Right)
        return;
    Pressed = true;
    Dragging = false;
    // The button is kept from the press because MouseUp decides between zooming in and out by this
    // value, not by its own argument.
    Button = button;
    Anchor = Current = {x, y};
}

void TZoomTool::MouseMove(TShiftState, int x, int y) {
    if (!Pressed)
        return;
    Current = {x, y};
    // Dragging stays set once the distance is reached, even if the mouse returns to the anchor, so
    // the release cannot turn back into a click. A move of 6 across and 5 down gives 11 and starts
    // the drag.
    if (!Dragging && Distance(Anchor, Current) >= DragStart) {
        Dragging = true;
        SetViewCursor(crCross);
    }
    if (Dragging)
        ShowRubberRect(Anchor, Current);
}

void TZoomTool::MouseUp(TMouseButton, TShiftState, int x, int y) {
    if (!Pressed || !View)
        return;
    Pressed = false;
    Current = {x, y};
    SetViewCursor(Cursor);
    if (Dragging) {
        Dragging = false;
        ClearRubber();
        // Both sides must exceed MinWindow. A 6 by 5 drag therefore shows a rubber rectangle but
        // leaves the zoom unchanged, which avoids fitting the view to a sliver.
        if (std::abs(Current.x - Anchor.x) > MinWindow &&
            std::abs(Current.y - Anchor.y) > MinWindow)
            FitDeviceRect(Anchor, Current);
        return;
    }
    if (Button == TMouseButton::Left)
        View->ZoomInAt(Current, false);
    else
        View->ZoomOutAt(Current, false);
    Repaint();
}

void TZoomTool::KeyPress(char16_t key) {
    if (key == 27 && Pressed) {
        Pressed = false;
        Dragging = false;
        ClearRubber();
        SetViewCursor(Cursor);
    }
}
