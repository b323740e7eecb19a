#pragma once
// The mouse tools of the drawing windows. One instance of each lives for the whole run; the
// current one receives the mouse and keys of every drawing window. This unit holds the base and
// the navigation tools: select, window, pan and zoom.

#include "dllist.h"
#include "drawview.h"

#include <QString>

#include <string>

class TDrawObj;
class TScrollView;

enum class TMouseButton { Left, Right, Middle };

// Shift state of a mouse or key event.
enum TShiftFlags : unsigned {
    ssShift = 1,
    ssCtrl = 2,
    ssAlt = 4,
};
using TShiftState = unsigned;

// What a tool needs of the drawing window it works in.
class TToolWindow {
public:
    virtual ~TToolWindow() = default;
    virtual TScrollView& ToolScrollView() = 0;
    // Status bar panel 1.
    virtual void ShowToolStatus(const std::string& text) = 0;
    // The main window recomputes its menu items.
    virtual void ToolChanged() = 0;
    // The view's normal draw mode (3 with "Show Colours", else 4).
    virtual int NormalDrawMode() const = 0;
    // The window tool armed for printing picked this device rectangle of the window's view.
    virtual void PrintPickedWindow(const TDevRect& rect) = 0;
};

class TDrawTool {
public:
    TDrawTool(int cursor, std::string hint) : Cursor(cursor), Hint(std::move(hint)) {}
    virtual ~TDrawTool() = default;

    virtual void MouseDown(TMouseButton, TShiftState, int, int) {}
    virtual void MouseMove(TShiftState, int, int) {}
    virtual void MouseUp(TMouseButton, TShiftState, int, int) {}
    virtual void KeyPress(char16_t) {}
    virtual void KeyDown(int, TShiftState) {}

    // A drawing window became active (or closed: nullptr); the tool goes idle.
    virtual void Attach(TDrawView* view, TToolWindow* window);
    void SetViewCursor(int cursor);
    void Repaint();

    TDrawView* View = nullptr;
    TToolWindow* Window = nullptr;
    TDevRect MoveRect{0, 0, 0, 0};
    TDevPoint Anchor{0, 0};
    TDevPoint Current{0, 0};
    TPoint2 P1{0, 0};
    TPoint2 P2{0, 0};
    int LastFontHeight = 0;
    int State = 0; // 0 idle
    int Cursor;
    std::string Hint;
    bool Pressed = false;

protected:
    // |dx| + |dy| in pixels.
    static int Distance(TDevPoint a, TDevPoint b);
    void ShowRubberRect(TDevPoint a, TDevPoint b);
    void ClearRubber();
    // Fits the view to a device rectangle, updates the scroll bars and repaints.
    void FitDeviceRect(TDevPoint a, TDevPoint b);
};

// Selects mark-up by a dragged rectangle, moves the selection, deletes it with Delete.
class TSelectTool : public TDrawTool {
public:
    TSelectTool() : TDrawTool(-2, "Click or Drag to Select Objects") {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;
    void KeyDown(int key, TShiftState shift) override;
    void Attach(TDrawView* view, TToolWindow* window) override;

    // The drawing's new selection (paste, select all) becomes this tool's selection.
    void TakeSelection();
    // Drawn by the window at every paint while the select tool is current.
    void DrawFrame(TViewPort& view);
    void ForgetSelection();
    bool HasSelection() const { return Selection != nullptr; }

    const TDLList<TDrawObj>* Selection = nullptr;
    TPoint2 SelMin{0, 0};
    TPoint2 SelMax{0, 0};
    bool Moving = false;

private:
    TDevRect SelectionDeviceBox() const;
    void ShowHighlight();
};

// Zooms to a dragged window; in print-window mode hands the window to printing (a rectangle
// under 4 pixels wide or high prints nothing and the mode stays armed).
class TWindowTool : public TDrawTool {
public:
    TWindowTool() : TDrawTool(-2, "") {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;

    bool PrintWindow = false;
    TDevRect Picked{0, 0, 0, 0};
    TDrawTool* ReturnTool = nullptr;
};

// Pans the view by dragging.
class TScrollTool : public TDrawTool {
public:
    TScrollTool() : TDrawTool(1, "Click and Drag to Pan") {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    bool Panning = false;
    TPoint2 LastDelta{0, 0};
};

// Left click zooms in, middle click zooms out (the clicked point comes to the centre); a drag
// of 11 pixels or more draws a window to zoom to.
class TZoomTool : public TDrawTool {
public:
    static constexpr int DragStart = 11;
    static constexpr int MinWindow = 5;
    TZoomTool() : TDrawTool(3, "Click Left to Zoom In, Middle to Zoom Out, Drag to Zoom Window") {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;

    bool Dragging = false;
    TMouseButton Button = TMouseButton::Left;
};
