// The entity base and the simple entities: line, polyline, fill and ellipse.
#include "drawing.h"
#include "drawpens.h"

#include <cmath>
#include <cstdlib>

// Keeps the shape of lines, polylines, fills and ellipses in world coordinates and turns it into
// canvas calls. Box goes with the shape: constructors and Transform rebuild it, while Move shifts
// shape and Box by the same delta, so culling and picking can rely on it. A change to a shape must
// therefore bring Box along in the same step. Draw first drops what lies outside the window by
// Box, then sets the pen under a TCanvasStateKeeper and passes device points to the canvas. What
// an entity does not set itself comes from the pen already on the canvas, depending on DrawMode.
TPenStyle LineStylePen(int style) {
    switch (style) {
    case 2:
        return TPenStyle::Dash;
    case 3:
    case 6:
    case 7:
        return TPenStyle::Dot;
    case 4:
        return TPenStyle::DashDot;
    case 5:
        return TPenStyle::DashDotDot;
    // Codes 0, 1 and 8 end here as well.
    default:
        return TPenStyle::Solid;
    }
}

// The sides are inverted so that the first point taken in sets all four: (5, 7) gives {5, 7, 5,
// 7}. This holds for coordinates within 1e12 of zero; an x of 2e12 would leave xmin at 1e12.
TBox EmptyBox() {
    return {1e12, 1e12, -1e12, -1e12};
}

void TakeIn(TBox& box, const TPoint2& point) {
    box.xmin = MinOf(box.xmin, point.x);
    box.ymin = MinOf(box.ymin, point.y);
    box.xmax = MaxOf(box.xmax, point.x);
    box.ymax = MaxOf(box.ymax, point.y);
}

void TakeIn(TBox& box, const TBox& other) {
    box.xmin = MinOf(box.xmin, other.xmin);
    box.ymin = MinOf(box.ymin, other.ymin);
    box.xmax = MaxOf(box.xmax, other.xmax);
    box.ymax = MaxOf(box.ymax, other.ymax);
}

// ---- TDrawObj

TDrawObj* TDrawObj::CopyTransformed(const TPoint2&, const TPoint2&, double, double, double,
                                    const TEntityAttribs&) const {
    // TPolyLine and TEllipse inherit this, so a caller that copies entities must expect nullptr.
    return nullptr;
}

// TFill and TEllipse keep this answer, so no rectangle hits them.
bool TDrawObj::HitRect(const TViewPort&, const TDevRect&) const {
    return false;
}

bool TDrawObj::SnapPoint(const TViewPort&, const TDevRect&, TPoint2&) const {
    return false;
}

void TDrawObj::Move(const TPoint2& delta) {
    Box.xmin += delta.x;
    Box.xmax += delta.x;
    Box.ymin += delta.y;
    Box.ymax += delta.y;
}

// Maps two opposite corners and sorts the results, since the mapping can swap left with right or
// top with bottom. The classes below override this without calling it, because their own points
// give the new box directly.
void TDrawObj::Transform(const TPoint2& base, const TPoint2& destination, double xScale,
                         double yScale, double angle) {
    const TPoint2 a =
        TransformPoint(base, destination, {Box.xmin, Box.ymin}, xScale, yScale, angle);
    const TPoint2 b =
        TransformPoint(base, destination, {Box.xmax, Box.ymax}, xScale, yScale, angle);
    Box = {MinOf(a.x, b.x), MinOf(a.y, b.y), MaxOf(a.x, b.x), MaxOf(a.y, b.y)};
}

// Mode 3 uses the entity's colour whatever its layer; mode 4 asks the layer, and an entity without
// one counts as no. In other modes the canvas pen keeps its colour.
bool TDrawObj::UsesOwnColor(const TViewPort& view) const {
    if (view.DrawMode == 3)
        return true;
    if (view.DrawMode == 4)
        return Layer != nullptr && Layer->ShowColor;
    return false;
}

// Width is in drawing units: 0.5 at an XScale of 10 gives 5 pixels, and 0.001 gives 0. The
// absolute value keeps a negative scale or width from giving a negative pen.
int TDrawObj::PenWidth(const TViewPort& view) const {
    return std::abs(RoundToInt(Width * view.XScale));
}

// Starts from the canvas pen, so its colour stays where UsesOwnColor is false, and its dash style
// stays in mode 0.
void TDrawObj::SetLinePen(TViewPort& view) const {
    TPen pen = view.Canvas->Pen();
    pen.width = PenWidth(view);
    if (UsesOwnColor(view))
        pen.color = Color;
    if (view.DrawMode != 0)
        pen.style = LineStylePen(Style);
    view.Canvas->SetPen(pen);
}

TDevRect TDrawObj::DeviceBox(const TViewPort& view) const {
    // World y grows upwards, so the top left corner pairs xmin with ymax.
    const TDevPoint a = view.WorldToDevice({Box.xmin, Box.ymax});
    const TDevPoint b = view.WorldToDevice({Box.xmax, Box.ymin});
    return NormaliseRect({a.x, a.y, b.x, b.y});
}

// ---- TLine

TLine::TLine(const TPoint2& start, const TPoint2& end, const TEntityAttribs& attribs)
    : TDrawObj(attribs) {
    SetEnds(start, end);
}

namespace {

// One axis of a line's box: the lower end first, the start's place in flip. Equal values keep the
// start first, so that a -0.0 and a 0.0 both stay as they were; a value that is not a number
// gives the box the other one and is lost, as the box of any entity does.
void AxisOfBox(double start, double end, double& low, double& high, bool& flip) {
    if (std::isnan(start) || std::isnan(end)) {
        low = MinOf(start, end);
        high = MaxOf(start, end);
        flip = false;
        return;
    }
    // For start 8 and end 3 this gives low 3, high 8 and flip true, from which Start() reads 8
    // again.
    flip = start > end;
    low = flip ? end : start;
    high = flip ? start : end;
}

} // namespace

// Box and ClassBits_ must change together, as neither gives the ends alone. From (8, 1) to (3, 5)
// the box is 3..8 by 1..5 with just FlipX set, so Start() is (xmax, ymin) and End() is (xmin,
// ymax).
void TLine::SetEnds(const TPoint2& start, const TPoint2& end) {
    bool flipX = false, flipY = false;
    AxisOfBox(start.x, end.x, Box.xmin, Box.xmax, flipX);
    AxisOfBox(start.y, end.y, Box.ymin, Box.ymax, flipY);
    ClassBits_ = static_cast<std::uint8_t>((flipX ? FlipX : 0) | (flipY ? FlipY : 0));
}

TDrawObj* TLine::CopyTransformed(const TPoint2& base, const TPoint2& destination, double xScale,
                                 double yScale, double angle, const TEntityAttribs& attribs) const {
    // The copy keeps the line's own width.
    return new TLine(TransformPoint(base, destination, Start(), xScale, yScale, angle),
                     TransformPoint(base, destination, End(), xScale, yScale, angle),
                     attribs.WithWidth(Width));
}

void TLine::Draw(TViewPort& view) const {
    if (IsOutside(view))
        return;
    const TDevPoint a = view.WorldToDevice(Start());
    const TDevPoint b = view.WorldToDevice(End());
    TCanvasStateKeeper keep(*view.Canvas);
    SetLinePen(view);
    view.Canvas->MoveTo(a);
    view.Canvas->LineTo(b);
}

bool TLine::HitRect(const TViewPort& view, const TDevRect& rect) const {
    const TDevPoint s = view.WorldToDevice(Start());
    const TDevPoint e = view.WorldToDevice(End());
    if (!RectsIntersect(NormaliseRect({s.x, s.y, e.x, e.y}), rect))
        return false;
    // Half the pen width plus a margin of about two pixels, in whole numbers: width 0 gives 2,
    // width 4 gives 4.
    const int b = (PenWidth(view) + 5) / 2;
    const int dx = e.x < s.x ? -b : b;
    const int dy = e.y < s.y ? -b : b;
    const TDevPoint polygon[4] = {
        {s.x - dx, s.y + dy}, {s.x + dx, s.y - dy}, {e.x - dx, e.y - dy}, {e.x + dx, e.y + dy}};
    return RectMeetsPolygon(rect, polygon, 4);
}

// The start is tried first and wins when both ends are inside. The right and bottom edges do not
// count as inside, so the rectangle must be normalised and not empty. The result is the exact
// world end, not the rounded device point, and out is left alone on false.
bool TLine::SnapPoint(const TViewPort& view, const TDevRect& rect, TPoint2& out) const {
    auto inside = [&rect](const TDevPoint& p) {
        return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
    };
    if (inside(view.WorldToDevice(Start()))) {
        out = Start();
        return true;
    }
    if (inside(view.WorldToDevice(End()))) {
        out = End();
        return true;
    }
    return false;
}

void TLine::Move(const TPoint2& delta) {
    // Each end is a corner of the box: moving the box moves them exactly.
    TDrawObj::Move(delta);
}

void TLine::Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                      double angle) {
    // Both ends are mapped before SetEnds runs, which matters because Start() and End() read the
    // Box and flags it overwrites.
    SetEnds(TransformPoint(base, destination, Start(), xScale, yScale, angle),
            TransformPoint(base, destination, End(), xScale, yScale, angle));
}

// ---- TPolyLine

TPolyLine::TPolyLine(std::vector<TPoint2> points, const TEntityAttribs& attribs)
    : TDrawObj(attribs), Points(std::move(points)) {
    UpdateBox();
}

// Without points the box stays the inverted one of EmptyBox, which is why the methods below check
// for an empty list.
void TPolyLine::UpdateBox() {
    Box = EmptyBox();
    for (const TPoint2& p : Points)
        TakeIn(Box, p);
}

void TPolyLine::Draw(TViewPort& view) const {
    if (Points.empty() || IsOutside(view))
        return;
    std::vector<TDevPoint>& device = DevicePointBuffer(Points.size());
    for (std::size_t i = 0; i < Points.size(); ++i)
        device[i] = view.WorldToDevice(Points[i]);
    TCanvasStateKeeper keep(*view.Canvas);
    SetLinePen(view);
    // The count comes from Points, so the call does not depend on the buffer's own size.
    view.Canvas->Polyline(device.data(), Points.size());
}

bool TPolyLine::HitRect(const TViewPort& view, const TDevRect& rect) const {
    // Tests the whole box, not the segments, so a rectangle in the hollow of an L-shaped polyline
    // hits it. The empty check comes first because DeviceBox would turn the inverted box of an
    // empty polyline into a real rectangle.
    return !Points.empty() && RectsIntersect(DeviceBox(view), rect);
}

void TPolyLine::Move(const TPoint2& delta) {
    for (TPoint2& p : Points)
        p = {p.x + delta.x, p.y + delta.y};
    // The box of an empty polyline is a marker, not a place, and must not drift.
    if (!Points.empty())
        TDrawObj::Move(delta);
}

void TPolyLine::Transform(const TPoint2& base, const TPoint2& destination, double xScale,
                          double yScale, double angle) {
    for (TPoint2& p : Points)
        p = TransformPoint(base, destination, p, xScale, yScale, angle);
    UpdateBox();
}

// ---- TFill

TFill::TFill(const TPoint2& p1, const TPoint2& p2, const TPoint2& p3, const TPoint2& p4,
             const TEntityAttribs& attribs)
    : TDrawObj(attribs), P1(p1), P2(p2), P3(p3), P4(p4) {
    UpdateBox();
}

void TFill::UpdateBox() {
    Box = EmptyBox();
    TakeIn(Box, P1);
    TakeIn(Box, P2);
    TakeIn(Box, P3);
    TakeIn(Box, P4);
}

TDrawObj* TFill::CopyTransformed(const TPoint2& base, const TPoint2& destination, double xScale,
                                 double yScale, double angle, const TEntityAttribs& attribs) const {
    auto map = [&](const TPoint2& p) {
        return TransformPoint(base, destination, p, xScale, yScale, angle);
    };
    // Unlike a line's copy, this one takes the given width too; Draw does not use a fill's width.
    // The caller owns the new entity.
    return new TFill(map(P1), map(P2), map(P3), map(P4), attribs);
}

void TFill::Draw(TViewPort& view) const {
    // A fill wholly outside the window cannot show; skipping it changes nothing on the device.
    if (IsOutside(view))
        return;
    TCanvas& canvas = *view.Canvas;
    TCanvasStateKeeper keep(canvas);
    TPen pen = canvas.Pen();
    TBrush brush;
    if (UsesOwnColor(view))
        pen.color = Color;
    // Brush and outline share one colour, taken after the choice above: the entity's own, or else
    // that of the canvas pen.
    brush.color = pen.color;
    brush.style = TBrushStyle::Solid;
    pen.width = 0;
    if (view.DrawMode != 0)
        pen.style = TPenStyle::Solid;
    canvas.SetPen(pen);
    canvas.SetBrush(brush);
    // P1, P2, P4, P3: the corners are stored in the order of the file's solid, not around.
    const TDevPoint polygon[4] = {view.WorldToDevice(P1), view.WorldToDevice(P2),
                                  view.WorldToDevice(P4), view.WorldToDevice(P3)};
    // With P1 (0, 0), P2 (1, 0), P3 (0, 1) and P4 (1, 1) this order walks round the square; 1, 2,
    // 3, 4 would cross over itself into a bow tie.
    canvas.Polygon(polygon, 4);
}

void TFill::Move(const TPoint2& delta) {
    for (TPoint2* p : {&P1, &P2, &P3, &P4})
        *p = {p->x + delta.x, p->y + delta.y};
    TDrawObj::Move(delta);
}

void TFill::Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                      double angle) {
    for (TPoint2* p : {&P1, &P2, &P3, &P4})
        *p = TransformPoint(base, destination, *p, xScale, yScale, angle);
    UpdateBox();
}

// ---- TEllipse

TEllipse::TEllipse(const TPoint2& centre, double xRadius, double yRadius, double rotation,
                   const TEntityAttribs& attribs)
    : TDrawObj(attribs), Centre(centre), XRadius(xRadius), YRadius(yRadius), Rotation(rotation) {
    UpdateBox();
}

// A radius can be negative, for instance after a mirroring scale, and would invert the box without
// fabs: centre 10 with radius -4 gives 6..14. Rotation is left out, as in Draw.
void TEllipse::UpdateBox() {
    const double rx = std::fabs(XRadius);
    const double ry = std::fabs(YRadius);
    Box = {Centre.x - rx, Centre.y - ry, Centre.x + rx, Centre.y + ry};
}

void TEllipse::Draw(TViewPort& view) const {
    if (IsOutside(view))
        return;
    const TDevPoint a = view.WorldToDevice({Centre.x - XRadius, Centre.y + YRadius});
    const TDevPoint b = view.WorldToDevice({Centre.x + XRadius, Centre.y - YRadius});
    TCanvasStateKeeper keep(*view.Canvas);
    SetLinePen(view);
    // Corners less than two pixels apart in either direction give a horizontal line instead of an
    // ellipse: (10, 20) and (40, 21) draw from (10, 20) to (40, 20). The absolute values are
    // needed because a negative radius swaps the corners.
    if (std::abs(b.x - a.x) < 2 || std::abs(b.y - a.y) < 2) {
        view.Canvas->MoveTo({a.x, a.y});
        view.Canvas->LineTo({b.x, a.y});
        return;
    }
    view.Canvas->Ellipse({a.x, a.y, b.x, b.y});
}

void TEllipse::Move(const TPoint2& delta) {
    Centre = {Centre.x + delta.x, Centre.y + delta.y};
    TDrawObj::Move(delta);
}

void TEllipse::Transform(const TPoint2& base, const TPoint2& destination, double xScale,
                         double yScale, double angle) {
    Centre = TransformPoint(base, destination, Centre, xScale, yScale, angle);
    XRadius *= xScale;
    YRadius *= xScale;
    // The sum is not wrapped into one turn: 350 plus 20 stays 370.
    Rotation += angle;
    UpdateBox();
}
