#pragma once
// The viewport of a drawing window: fits the drawing, zooms by a fixed factor and keeps the
// window's scroll bars in step. The window side plugs in through TScrollModel.

#include "viewport.h"

class TDrawing;

// What the drawing view needs of the scrolling control it draws on.
class TScrollModel {
public:
    virtual ~TScrollModel() = default;

    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void SetHorzRange(int range) = 0;
    virtual void SetVertRange(int range) = 0;
    virtual int HorzPosition() const = 0;
    virtual int VertPosition() const = 0;
    virtual void SetHorzPosition(int position) = 0;
    virtual void SetVertPosition(int position) = 0;
    virtual bool HorzVisible() const = 0;
    virtual bool VertVisible() const = 0;
    virtual void SetPaintEnabled(bool enabled) = 0;
    virtual void Invalidate() = 0;
    virtual void Repaint() = 0;
    // Background: the paper colour when showColors, else the system window colour.
    virtual void SetBackground(bool showColors, TColor paper) {
        (void)showColors;
        (void)paper;
    }
    // The text caret of the text tool.
    virtual void CreateCaret(int width, int height) {
        (void)width;
        (void)height;
    }
    virtual void SetCaretPos(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void ShowCaret() {}
    virtual void HideCaret() {}
    virtual void DestroyCaret() {}
};

class TDrawView : public TViewPort {
public:
    static constexpr double ZoomFactor = 1.5;

    // Left = top = 0, x scale 1, y scale -1; the canvas is set by the window.
    TDrawView(TDrawing* drawing, TScrollModel* scroll);

    void SetPaper(bool showColors, TColor paper);
    // Fits the drawing extents into the client area and makes that the home window.
    void ZoomFit();
    void ZoomIn();
    void ZoomOut();
    void ZoomInAt(const TDevPoint& point, bool keepPoint);
    void ZoomOutAt(const TDevPoint& point, bool keepPoint);
    void UpdateScrollBars();
    void UpdateScrollPositions();
    // Follows the scroll bars: called at every paint, before drawing.
    void SyncToScroll();
    TPoint2 NewWorldPoint(const TDevPoint& point) const { return DeviceToWorld(point); }

    void ShowCaret(int width, int height, int x, int y);
    void MoveCaret(int x, int y);
    void HideCaret();
    void DestroyCaret();
    static bool CaretExists();

    void Repaint();

    TDrawing* Drawing;
    TScrollModel* Scroll;

private:
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    void ZoomInAboutCentre();
    void ZoomOutAboutCentre();
    // Shifts the view so that the device point shows the drawing point.
    void ShowAt(const TDevPoint& device, const TPoint2& world);
    void ScrollRefresh();
};
