/*
 * Keeps the visible part of a drawing, its zoom and the scroll bars consistent. ZoomFit sets the
 * home window, the world area that the scroll bars span. Zooming changes the scale and corner and
 * then pushes ranges and positions to the bars, while SyncToScroll goes the other way and derives
 * the corner from the bars. Scroll may be null, and the calls that need it then do nothing.
 */
#include "drawview.h"

#include "drawing.h"

#include <cmath>
#include <cstdlib>

namespace {
bool caretExists = false;
}

TDrawView::TDrawView(TDrawing* drawing, TScrollModel* scroll) : Drawing(drawing), Scroll(scroll) {
    Left = 0.0;
    Top = 0.0;
    XScale = 1.0;
    // Negative because world y grows upwards and device y downwards.
    YScale = -1.0;
    TextAspect = 1.5625;
}

void TDrawView::SetPaper(bool showColors, TColor paper) {
    if (Scroll)
        Scroll->SetBackground(showColors, paper);
}

void TDrawView::ZoomFit() {
    TPoint2 minimum{0.0, 0.0}, maximum{1000.0, 1000.0};
    if (Drawing)
        Drawing->GetExtents(minimum, maximum);
    if (Scroll) {
        DeviceWidth = Scroll->ClientWidth();
        DeviceHeight = Scroll->ClientHeight();
    }
    FitRect(minimum, maximum);
    // The far edges invert the scaling: 800 pixels at scale 2 from Left 10 give HomeRight 410.
    HomeLeft = Left;
    HomeTop = Top;
    HomeRight = DeviceWidth / XScale + Left;
    HomeBottom = DeviceHeight / YScale + Top;
}

bool TDrawView::CanZoomIn() const {
    // Tests the scale as it would be after the step: 600 may go to 900, but 700 would reach 1050
    // and is refused. YScale is negative, hence the absolute values.
    return !(std::fabs(XScale * ZoomFactor) > 1000.0 || std::fabs(YScale * ZoomFactor) > 1000.0);
}

bool TDrawView::CanZoomOut() const {
    return !(std::fabs(XScale / ZoomFactor) < 0.001 || std::fabs(YScale / ZoomFactor) < 0.001);
}

void TDrawView::ZoomInAboutCentre() {
    const double w = DeviceWidth / XScale;
    const double h = DeviceHeight / YScale;
    // The visible width shrinks from w to w / 1.5, and half the loss goes to each side: with w =
    // 300, Left moves by 50 and 200 units stay visible.
    Left += (ZoomFactor - 1.0) * w / ZoomFactor / 2.0;
    Top += (ZoomFactor - 1.0) * h / ZoomFactor / 2.0;
    XScale *= ZoomFactor;
    YScale *= ZoomFactor;
    UpdateWorldWindow();
}

void TDrawView::ZoomOutAboutCentre() {
    // The scales change first here, so w is the new, larger width and the shift exactly undoes a
    // zoom in.
    XScale /= ZoomFactor;
    YScale /= ZoomFactor;
    const double w = DeviceWidth / XScale;
    const double h = DeviceHeight / YScale;
    Left -= (ZoomFactor - 1.0) * w / ZoomFactor / 2.0;
    Top -= (ZoomFactor - 1.0) * h / ZoomFactor / 2.0;
    UpdateWorldWindow();
}

void TDrawView::ZoomIn() {
    if (!CanZoomIn())
        return;
    ZoomInAboutCentre();
    ScrollRefresh();
}

void TDrawView::ZoomOut() {
    if (!CanZoomOut())
        return;
    ZoomOutAboutCentre();
    ScrollRefresh();
}

void TDrawView::ShowAt(const TDevPoint& device, const TPoint2& world) {
    const TPoint2 shown = DeviceToWorld(device);
    Left += world.x - shown.x;
    Top += world.y - shown.y;
    UpdateWorldWindow();
}

void TDrawView::ZoomInAt(const TDevPoint& point, bool keepPoint) {
    if (!CanZoomIn())
        return;
    // Taken before the view changes. With keepPoint the point is put back under its pixel after
    // zooming; otherwise it is centred first and zooming leaves it there.
    const TPoint2 world = DeviceToWorld(point);
    if (!keepPoint)
        ShowAt({DeviceWidth / 2, DeviceHeight / 2}, world);
    ZoomInAboutCentre();
    if (keepPoint)
        ShowAt(point, world);
    ScrollRefresh();
}

void TDrawView::ZoomOutAt(const TDevPoint& point, bool keepPoint) {
    if (!CanZoomOut())
        return;
    const TPoint2 world = DeviceToWorld(point);
    if (!keepPoint)
        ShowAt({DeviceWidth / 2, DeviceHeight / 2}, world);
    ZoomOutAboutCentre();
    if (keepPoint)
        ShowAt(point, world);
    ScrollRefresh();
}

void TDrawView::ScrollRefresh() {
    if (!Scroll)
        return;
    Scroll->SetPaintEnabled(false);
    Scroll->Invalidate();
    // Ranges come before positions, since this call may refit the view and change what the
    // positions are computed from.
    UpdateScrollBars();
    UpdateScrollPositions();
    Scroll->SetPaintEnabled(true);
}

void TDrawView::UpdateScrollBars() {
    if (!Scroll)
        return;
    const TDevPoint a = WorldToDevice({HomeLeft, HomeTop});
    const TDevPoint b = WorldToDevice({HomeRight, HomeBottom});
    const int horz = std::abs(b.x - a.x);
    const int vert = std::abs(b.y - a.y);
    if (horz < Scroll->ClientWidth() || vert < Scroll->ClientHeight()) {
        // Zoomed out beyond the whole drawing: back to the fitted view.
        ZoomFit();
        Scroll->SetHorzRange(Scroll->ClientWidth());
        Scroll->SetVertRange(Scroll->ClientHeight());
        Scroll->Repaint();
        return;
    }
    Scroll->SetHorzRange(horz);
    Scroll->SetVertRange(vert);
}

void TDrawView::UpdateScrollPositions() {
    if (!Scroll)
        return;
    const TDevPoint a = WorldToDevice({HomeLeft, HomeTop});
    // With the home edge 200 pixels left of the window, a.x is -200 and the position 200.
    Scroll->SetHorzPosition(-a.x);
    Scroll->SetVertPosition(-a.y);
}

void TDrawView::SyncToScroll() {
    if (!Scroll)
        return;
    if (Scroll->HorzVisible())
        Left = HomeLeft + Scroll->HorzPosition() / XScale;
    if (Scroll->VertVisible())
        Top = HomeTop + Scroll->VertPosition() / YScale;
    UpdateWorldWindow();
}

void TDrawView::ShowCaret(int width, int height, int x, int y) {
    // The flag is shared by all views, so a second request is ignored until DestroyCaret clears
    // it.
    if (caretExists || !Scroll)
        return;
    Scroll->CreateCaret(width, height);
    Scroll->SetCaretPos(x, y);
    Scroll->ShowCaret();
    caretExists = true;
}

void TDrawView::MoveCaret(int x, int y) {
    if (!Scroll)
        return;
    Scroll->SetCaretPos(x, y);
    Scroll->ShowCaret();
}

void TDrawView::HideCaret() {
    if (Scroll)
        Scroll->HideCaret();
}

void TDrawView::DestroyCaret() {
    if (Scroll) {
        Scroll->HideCaret();
        Scroll->DestroyCaret();
    }
    caretExists = false;
}

bool TDrawView::CaretExists() {
    return caretExists;
}

void TDrawView::Repaint() {
    if (Scroll)
        Scroll->Repaint();
}
