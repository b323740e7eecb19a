/*
 * Turns mouse and key events into new drawing entities. Gestures keep their fixed points in
 * drawing co-ordinates and map them to pixels again while they run, so a zoom in between does not
 * shift them. State (clicks), Pressed (drags) or Typing (text) marks an open gesture. While it is
 * open, handlers rebuild the preview and hand it to ShowShapes; at the end they clear it, reset
 * the mark and add the entity, which DrawNew paints onto the cached image. Escape and a change of
 * view go through the virtual Cancel, which adds nothing to the drawing.
 */
#include "markuptools.h"

#include "codepage.h"
#include "cursors.h"
#include "dialogs.h"
#include "drawing.h"
#include "qtcanvas.h"
#include "scrollview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Control characters as KeyPress receives them; text entry ignores the other codes up to 31.
constexpr char16_t KeyBackspace = 8;
constexpr char16_t KeyEnter = 13;
constexpr char16_t KeyEscape = 27;

TColor ColorOf(const QColor& c) {
    return RGBColor(c.red(), c.green(), c.blue());
}

} // namespace

// Searches a table of what each of the 256 bytes converts to, built on the first call. The
// conversion must give one UTF-16 unit per byte, since the table is filled by index. U+20AC, the
// euro sign, is found at 0x80; if two bytes gave the same character, the lower one would win.
char AnsiOf(char16_t character) {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> codes{};
        std::string all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[std::size_t(i)] = char(i);
        const std::u16string wide = AnsiToUtf16(all, 256);
        for (int i = 0; i < 256; ++i)
            codes[std::size_t(i)] = wide[std::size_t(i)];
        return codes;
    }();
    for (int i = 0; i < 256; ++i)
        if (table[std::size_t(i)] == character)
            return char(i);
    return '?';
}

// ---- shared operations -----------------------------------------------------------------------

void TMarkupTool::Attach(TDrawView* view, TToolWindow* window) {
    if (view == View && window == Window)
        return; // the same window again: the gesture goes on
    // Cancel has to run before the base class takes the new pointers: it clears the shapes, and
    // for text the caret, from the window being left.
    Cancel();
    TDrawTool::Attach(view, window);
}

// Overrides drop their own data and then call this one. It works without a window, in which case
// only the gesture marks are reset.
void TMarkupTool::Cancel() {
    if (Window)
        Window->ToolScrollView().ClearRubber();
    State = 0;
    Pressed = false;
}

// The ellipse tool also starts from this shape and changes its kind, so that a and b become
// opposite corners.
TRubberShape TMarkupTool::BandLine(TDevPoint a, TDevPoint b, bool dotted) {
    TRubberShape shape;
    shape.kind = TRubberShape::Line;
    shape.a = a;
    shape.b = b;
    shape.dotted = dotted;
    return shape;
}

TRubberShape TMarkupTool::CloudSegment(TDevPoint a, TDevPoint b, bool dotted) const {
    TCloudArc arc;
    if (!View || !CloudArcBetween(View->DeviceToWorld(a), View->DeviceToWorld(b), arc))
        return BandLine(a, b, dotted);
    // Angles are in degrees. An arc from 350 to 20 gives -330, and adding 360 makes it the 30
    // degree sweep that is meant.
    double sweep = arc.EndAngle - arc.StartAngle;
    if (sweep < 0)
        sweep += 360.0;
    // About one step every 4 pixels along the arc.
    const double length = arc.Radius * std::abs(View->XScale) * sweep * std::numbers::pi / 180.0;
    // A half circle of 50 pixels radius is about 157 pixels long and gets 39 steps, hence 40
    // points. The limits keep tiny arcs from collapsing to a single line and huge ones from
    // costing too many points.
    const int steps = std::clamp(int(length / 4.0), 4, 180);
    TRubberShape shape;
    shape.kind = TRubberShape::Polyline;
    shape.dotted = dotted;
    shape.points.reserve(std::size_t(steps) + 1);
    const double toRadians = std::numbers::pi / 180.0;
    for (int i = 0; i <= steps; ++i) {
        const double t = (arc.StartAngle + sweep * i / steps) * toRadians;
        shape.points.push_back(View->WorldToDevice(
            {arc.Centre.x + arc.Radius * std::cos(t), arc.Centre.y + arc.Radius * std::sin(t)}));
    }
    // The ends are the clicked points themselves.
    shape.points.front() = a;
    // Rounding on the way to drawing units and back could move an end by a pixel and leave gaps
    // between neighbouring arcs.
    shape.points.back() = b;
    return shape;
}

void TMarkupTool::ShowShapes(std::vector<TRubberShape> shapes) {
    if (Window)
        Window->ToolScrollView().SetRubber(std::move(shapes));
}

// The caller's point is changed when a snap is found, so that the preview and the stored
// co-ordinates agree. Needs a view; without a drawing it just converts.
TPoint2 TMarkupTool::SnapOrMap(TDevPoint& point) const {
    TPoint2 found;
    if (View->Drawing && View->Drawing->Snap(*View, point, found)) {
        point = View->WorldToDevice(found);
        return found;
    }
    return View->DeviceToWorld(point);
}

// 12 points give 4.23 drawing units, which at a scale of 4 pixels per unit is 17 pixels. Without a
// view the scale counts as 1.
void TMarkupTool::SetTextHeight(int points) {
    TextHeight = points * 25.4 / 72.0;
    FontPixelHeight = int(std::lround(TextHeight * (View ? View->XScale : 1.0)));
    if (FontPixelHeight != LastFontHeight)
        LastFontHeight = FontPixelHeight;
}

TFontSpec TMarkupTool::TypedFont(TColor color) const {
    TFontSpec font;
    font.face = View && View->Drawing ? View->Drawing->FontName : std::string();
    // At least 1 in size, because far zoomed out the pixel height rounds to 0.
    font.height = -std::max(1, FontPixelHeight);
    font.fixedPitch = true;
    font.color = color;
    return font;
}

int TMarkupTool::TypedWidth(const std::u16string& text) const {
    // A painter needs something to paint on, so this small image serves for measuring alone and
    // nothing is drawn on it.
    static QImage probe(4, 4, QImage::Format_RGB32);
    QPainter painter(&probe);
    TQtCanvas canvas(painter);
    canvas.SetFont(TypedFont(0));
    return canvas.TextExtent(text).cx;
}

int TMarkupTool::DrawTypedText(TDevPoint point, const std::string& text) {
    // With the last character deleted, the old preview must still go, and the width of 0 brings
    // the caret back to the start.
    if (text.empty()) {
        ShowShapes({});
        return 0;
    }
    TRubberShape shape;
    shape.kind = TRubberShape::Text;
    shape.a = point;
    shape.text = AnsiToUtf16(text);
    shape.font = TypedFont(ToolFontColour(1));
    const int width = TypedWidth(shape.text);
    ShowShapes({std::move(shape)});
    return width;
}

TColor TMarkupTool::ToolFontColour(int mode) const {
    if (!Window)
        return 0;
    const bool showColours = Window->NormalDrawMode() == 3;
    const TColor paper = ColorOf(Window->ToolScrollView().Background());
    if (mode == 0)
        return paper;
    // In draw mode 3 the ink is the paper's complement, masked to 24 bits: white paper FFFFFF
    // gives black 000000. Other modes use the palette's text colour.
    return showColours ? (~paper & 0xFFFFFF)
                       : ColorOf(QApplication::palette().color(QPalette::Text));
}

// Paints just the area around the entity, through the same DrawEntity call as the drawing's own
// code, with the view turned to the cached image for the moment. The entity must already be
// complete, as its box and width decide the area.
void TMarkupTool::DrawNew(const TDrawObj& entity) {
    if (!Window || !View)
        return;
    const TBox box = entity.ReachBox();
    const TDevPoint a = View->WorldToDevice({box.xmin, box.ymax});
    const TDevPoint b = View->WorldToDevice({box.xmax, box.ymin});
    // The box is widened by a margin of 4 pixels plus the line width: a width of 0.5 at scale 4
    // gives 6. Text gets two more pixel heights on each side.
    int grow = 4 + int(std::ceil(entity.Width * std::abs(View->XScale)));
    if (entity.Kind() == TEntityKind::Text)
        grow += 2 * std::max(1, FontPixelHeight);
    const QRect area =
        QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized().adjusted(-grow, -grow, grow, grow);
    Window->ToolScrollView().PaintOnCache(area, [&](QImage& image) {
        QPainter painter(&image);
        TQtCanvas canvas(painter);
        TCanvas* previous = View->Canvas;
        const int mode = View->DrawMode;
        View->Canvas = &canvas;
        View->SetDrawMode(Window->NormalDrawMode());
        View->Drawing->DrawEntity(*View, entity);
        // The canvas is a local of this function, so the view must not keep pointing at it; the
        // draw mode goes back with it.
        View->Canvas = previous;
        View->SetDrawMode(mode);
    });
    Window->ToolChanged();
}

TLine* TMarkupTool::AddMarkupLine(const TPoint2& start, const TPoint2& end) {
    TLine* line = View->Drawing->AddLine(start, end);
    DrawNew(*line);
    return line;
}

TPolyLine* TMarkupTool::AddMarkupPolyline(std::vector<TPoint2> points) {
    TPolyLine* polyline = View->Drawing->AddPolyLine(std::move(points));
    DrawNew(*polyline);
    return polyline;
}

TCloud* TMarkupTool::AddMarkupCloud(std::vector<TPoint2> points) {
    TCloud* cloud = View->Drawing->AddCloud(std::move(points));
    DrawNew(*cloud);
    return cloud;
}

TText* TMarkupTool::AddMarkupText(const TPoint2& point, const std::string& text, double height) {
    // Dividing by the aspect here means that callers pass the height as typed and must not correct
    // it themselves.
    TText* added = View->Drawing->AddText(point, text, height / View->TextAspect, 0.0);
    DrawNew(*added);
    return added;
}

// ---- line ------------------------------------------------------------------------------------

void TLineTool::ShowBand() {
    Anchor = View->WorldToDevice(Start); // the view may have zoomed since the start
    ShowShapes({BandLine(Anchor, Current, true)});
}

// The first left press opens the line and a later one tries to close it. Releasing the button also
// tries, so a drag needs one press, while a plain click leaves the line open because its ends are
// too close.
void TLineTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (!View)
        return;
    Current = {x, y};
    if (button == TMouseButton::Left) {
        if (State != 0) {
            ShowBand();
            Finish();
            return;
        }
        State = 1;
        Anchor = Current;
        // SnapOrMap moves Anchor onto the snap point, and Current follows so that the band starts
        // with no length.
        Start = SnapOrMap(Anchor);
        Current = Anchor;
    } else if (button == TMouseButton::Middle && State == 0 && HasLastEnd) {
        // The next line starts where the last one ended.
        State = 1;
        Start = P2;
        Anchor = View->WorldToDevice(P2);
    } else {
        return;
    }
    ShowBand();
}

void TLineTool::MouseMove(TShiftState, int x, int y) {
    if (State == 0)
        return;
    Current = {x, y};
    ShowBand();
}

void TLineTool::MouseUp(TMouseButton button, TShiftState, int x, int y) {
    if (State == 0 || button != TMouseButton::Left)
        return;
    Current = {x, y};
    ShowBand();
    Finish();
}

void TLineTool::Finish() {
    Anchor = View->WorldToDevice(Start);
    // Measured between pixels before the end is snapped. At 10 pixels or less State stays 1 and
    // the band keeps following the mouse.
    if (Distance(Anchor, Current) <= MinLength)
        return; // too short: the line stays pending until the next click
    ShowShapes({});
    // P2 is kept after the line is added, as the middle button starts the next one from it.
    P2 = SnapOrMap(Current);
    HasLastEnd = true;
    State = 0;
    AddMarkupLine(Start, P2);
}

void TLineTool::KeyPress(char16_t key) {
    if (key == KeyEscape && State != 0)
        Cancel();
}

// ---- free hand -------------------------------------------------------------------------------

void TFreeHandTool::Cancel() {
    Points.clear();
    TMarkupTool::Cancel();
}

// The first point goes in at once, so Points is never empty while Pressed is set; MouseMove relies
// on this when it reads the front.
void TFreeHandTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (!View || button != TMouseButton::Left)
        return;
    Pressed = true;
    Anchor = Current = {x, y};
    Points.clear();
    Points.push_back(View->NewWorldPoint(Anchor));
}

void TFreeHandTool::MouseMove(TShiftState, int x, int y) {
    if (!Pressed)
        return;
    Current = {x, y};
    // The stroke so far, mapped afresh so that it follows a view that has zoomed meanwhile.
    std::vector<TRubberShape> shapes;
    shapes.reserve(Points.size() + 1);
    Anchor = View->WorldToDevice(Points.front());
    for (std::size_t i = 1; i < Points.size(); ++i) {
        const TDevPoint next = View->WorldToDevice(Points[i]);
        shapes.push_back(BandLine(Anchor, next, false));
        Anchor = next;
    }
    // A move of 5 pixels or less is not recorded but still shown by the dotted band. The distance
    // counts from the last recorded point, so slow movement adds up until it passes the limit.
    if (Distance(Anchor, Current) > MinStep) {
        shapes.push_back(BandLine(Anchor, Current, false));
        Points.push_back(View->NewWorldPoint(Current));
        Anchor = Current;
    }
    shapes.push_back(BandLine(Anchor, Current, true));
    ShowShapes(std::move(shapes));
}

// The release position itself is not recorded; the stroke ends at the last point that MouseMove
// kept.
void TFreeHandTool::MouseUp(TMouseButton, TShiftState, int, int) {
    if (!Pressed)
        return;
    Pressed = false;
    ShowShapes({});
    // A click without a stroke adds nothing.
    if (Points.size() > 1)
        AddMarkupPolyline(std::move(Points));
    // Covers both the single point left by a click and the list that was moved from.
    Points.clear();
}

void TFreeHandTool::KeyPress(char16_t key) {
    if (key == KeyEscape && Pressed)
        Cancel();
}

// ---- corners: polyline, cloud, label ---------------------------------------------------------

void TCornerTool::Cancel() {
    Points.clear();
    TMarkupTool::Cancel();
}

// Empties Points, so each Finish must move the corners out before calling it.
void TCornerTool::Done() {
    ShowShapes({});
    Points.clear();
    State = 0;
}

std::vector<TRubberShape> TCornerTool::Segments() {
    // Mapped afresh each time, so that the shapes follow a view that has zoomed meanwhile.
    std::vector<TRubberShape> shapes;
    // With one corner only, Points is still empty and P1 stands in, so Anchor is right even when
    // no segment is made.
    Anchor = View->WorldToDevice(Points.empty() ? P1 : Points.front());
    for (std::size_t i = 1; i < Points.size(); ++i) {
        const TDevPoint next = View->WorldToDevice(Points[i]);
        shapes.push_back(Segment(Anchor, next, false));
        Anchor = next;
    }
    return shapes;
}

void TCornerTool::ShowBand() {
    // Must come first, because it sets Anchor to the last corner, where the dotted band starts.
    std::vector<TRubberShape> shapes = Segments();
    AddClosing(shapes);
    shapes.push_back(Segment(Anchor, Current, true));
    ShowShapes(std::move(shapes));
}

// Ignoring near points lets press and release share this method: a click at one spot offers the
// same point twice and the second is dropped, while a drag of more than 10 pixels adds a corner at
// its end.
void TCornerTool::AddVertex(TDevPoint point) {
    Anchor = View->WorldToDevice(Points.empty() ? P1 : Points.back());
    if (Distance(Anchor, point) <= MinStep)
        return;
    // P1 enters the list together with the second corner, so during a gesture Points holds either
    // nothing or at least two corners.
    if (Points.empty())
        Points.push_back(P1);
    Points.push_back(View->NewWorldPoint(point));
    Current = point;
    ShowBand();
}

void TCornerTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (!View)
        return;
    if (button == TMouseButton::Left) {
        if (State == 0) {
            State = 1;
            Points.clear();
            Anchor = Current = {x, y};
            P1 = View->NewWorldPoint(Anchor);
            ShowBand();
        } else {
            AddVertex({x, y});
        }
    } else if (button == TMouseButton::Middle && State != 0) {
        Finish();
    }
}

void TCornerTool::MouseMove(TShiftState, int x, int y) {
    if (State == 0)
        return;
    Current = {x, y};
    ShowBand();
}

void TCornerTool::MouseUp(TMouseButton button, TShiftState, int x, int y) {
    if (State == 0 || button != TMouseButton::Left)
        return;
    Current = {x, y};
    ShowBand();
    AddVertex({x, y});
}

void TCornerTool::KeyPress(char16_t key) {
    if (key == KeyEscape && State != 0)
        Cancel();
}

TRubberShape TPolyLineTool::Segment(TDevPoint a, TDevPoint b, bool dotted) const {
    return BandLine(a, b, dotted);
}

void TPolyLineTool::Finish() {
    std::vector<TPoint2> points = std::move(Points);
    Done();
    if (points.size() > 1)
        AddMarkupPolyline(std::move(points));
}

TRubberShape TCloudTool::Segment(TDevPoint a, TDevPoint b, bool dotted) const {
    return CloudSegment(a, b, dotted);
}

// Joins the last fixed corner to the first, leaving out the one under the mouse. Even two corners
// close, with one arc out and one back.
void TCloudTool::AddClosing(std::vector<TRubberShape>& shapes) const {
    if (Points.size() > 1)
        shapes.push_back(CloudSegment(View->WorldToDevice(Points.back()),
                                      View->WorldToDevice(Points.front()), false));
}

void TCloudTool::Finish() {
    std::vector<TPoint2> points = std::move(Points);
    Done();
    if (points.size() > 1)
        AddMarkupCloud(std::move(points));
}

void TCloudTool::KeyPress(char16_t key) {
    if (key == KeyEnter && State != 0)
        Finish();
    else
        TCornerTool::KeyPress(key);
}

void TLabelTool::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!View)
        return;
    if (button == TMouseButton::Left)
        SetTextHeight(TextPoints ? TextPoints() : 12);
    TPolyLineTool::MouseDown(button, shift, x, y);
}

// Segments needs the corners and AskText may let other events run, so the gesture stays open until
// the dialog returns. Cancelling the dialog drops the leader along with the text.
void TLabelTool::Finish() {
    // The rubber band goes; the leader stays shown while the dialog asks for the text.
    ShowShapes(Segments());
    std::vector<std::string> lines;
    const bool ok = AskText && AskText(lines);
    if (!View) {
        Cancel(); // the window went while the dialog was up
        return;
    }
    std::vector<TPoint2> points = std::move(Points);
    // After a single click there is no leader, and the text goes at that click.
    const TPoint2 last = points.empty() ? P1 : points.back();
    Done();
    if (!ok)
        return;
    if (points.size() > 1)
        AddMarkupPolyline(std::move(points));
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
            AddMarkupText({last.x, last.y + double(i) * 1.5 * TextHeight}, lines[i], TextHeight);
}

void TLabelTool::KeyPress(char16_t key) {
    if (key != KeyEnter || State == 0) {
        TPolyLineTool::KeyPress(key);
        return;
    }
    std::vector<TPoint2> points = std::move(Points);
    Done();
    if (points.size() > 2)
        AddMarkupPolyline(std::move(points));
    Dialogs().Message("<CR> get text", "");
}

// ---- ellipse ---------------------------------------------------------------------------------

void TEllipseTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (!View || button != TMouseButton::Left)
        return;
    Pressed = true;
    Anchor = Current = {x, y};
    P1 = View->NewWorldPoint(Anchor);
    TRubberShape shape = BandLine(Anchor, Current, true);
    shape.kind = TRubberShape::Ellipse;
    ShowShapes({shape});
}

void TEllipseTool::MouseMove(TShiftState, int x, int y) {
    if (!Pressed)
        return;
    Current = {x, y};
    Anchor = View->WorldToDevice(P1);
    TRubberShape shape = BandLine(Anchor, Current, true);
    shape.kind = TRubberShape::Ellipse;
    ShowShapes({shape});
}

void TEllipseTool::MouseUp(TMouseButton, TShiftState, int x, int y) {
    if (!Pressed)
        return;
    Pressed = false;
    Current = {x, y};
    ShowShapes({});
    // P1 is mapped again before the test, so that a zoom during the drag is taken into account. No
    // width or no height counts as no drag.
    Anchor = View->WorldToDevice(P1);
    // A click without a drag adds nothing.
    if (Anchor.x == Current.x || Anchor.y == Current.y)
        return;
    TEllipse* ellipse = View->Drawing->AddEllipse(P1, View->DeviceToWorld(Current));
    DrawNew(*ellipse);
}

void TEllipseTool::KeyPress(char16_t key) {
    if (key == KeyEscape && Pressed)
        Cancel();
}

// ---- text ------------------------------------------------------------------------------------

void TTextTool::MouseMove(TShiftState, int x, int y) {
    if (Typing || !View)
        return;
    // Typing starts where the mouse last was.
    Anchor = {x, y};
}

void TTextTool::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (!View || button != TMouseButton::Left)
        return;
    if (Typing)
        EndTyping();
    else
        StartTyping({x, y});
}

// Origin is the fixed start of the line; Anchor is worked out from it from here on. The size is
// read once, so a change of the setting applies from the next start.
void TTextTool::StartTyping(TDevPoint point) {
    SetTextHeight(TextPoints ? TextPoints() : 12);
    Anchor = point;
    Origin = View->DeviceToWorld(Anchor);
    Text.clear();
    Width = 0;
    Typing = true;
    SetViewCursor(crNone);
    PlaceCaret();
}

// Makes the caret the first time and afterwards just moves it. It stands at the end of the typed
// text, so Width must be up to date; with a pixel height of 18 it is 24 high and starts 18 above
// the baseline.
void TTextTool::PlaceCaret() {
    Follow();
    const int x = Anchor.x + Width;
    const int y = Anchor.y - FontPixelHeight;
    if (!CaretShown) {
        View->ShowCaret(2, FontPixelHeight * 4 / 3, x, y);
        CaretShown = true;
    }
    View->MoveCaret(x, y);
}

void TTextTool::RemoveCaret() {
    if (CaretShown && View)
        View->DestroyCaret();
    CaretShown = false;
}

void TTextTool::ShowCaret() {
    if (Typing && View)
        PlaceCaret();
}

// CaretShown stays set, since the caret still exists and RemoveCaret has to destroy it later.
void TTextTool::HideCaret() {
    if (CaretShown && View)
        View->HideCaret();
}

void TTextTool::Follow() {
    // The text keeps its place and size in the drawing when the view zooms meanwhile.
    Anchor = View->WorldToDevice(Origin);
    FontPixelHeight = int(std::lround(TextHeight * View->XScale));
}

void TTextTool::ShowTyped() {
    // Brings the pixel height up to the present scale before the text is measured and drawn with
    // it.
    Follow();
    Width = DrawTypedText(Anchor, Text);
}

// Keeps what was typed, unlike Cancel; a line left empty adds no entity.
void TTextTool::EndTyping() {
    RemoveCaret();
    ShowShapes({});
    Typing = false;
    if (!Text.empty())
        AddMarkupText(Origin, Text, TextHeight);
    Text.clear();
    Width = 0;
    SetViewCursor(Cursor);
}

void TTextTool::KeyPress(char16_t key) {
    if (!View)
        return;
    if (!Typing) {
        if (key == KeyEscape)
            return;
        // The key that opens typing is then handled below like the others, so the first character
        // is not lost.
        StartTyping(Anchor);
    }
    if (key == KeyEscape) {
        Cancel();
        return;
    }
    if (key == KeyEnter) {
        ShowShapes({});
        if (!Text.empty())
            AddMarkupText(Origin, Text, TextHeight);
        // Drawing y grows upwards, so the next line is reached by subtracting: 6.35 units at 12
        // points. The finished line must be added first, as it uses the old Origin.
        Origin.y -= 1.5 * TextHeight;
        Anchor = View->WorldToDevice(Origin);
        Text.clear();
        Width = 0;
        View->HideCaret();
        PlaceCaret();
        return;
    }
    if (key == KeyBackspace) {
        if (Text.empty())
            return;
        // One byte is one character here, so this removes exactly one.
        Text.pop_back();
    } else if (key > 31) {
        Text += AnsiOf(key);
    } else {
        return;
    }
    View->HideCaret();
    // Comes before PlaceCaret, which needs the new Width.
    ShowTyped();
    PlaceCaret();
}

// Drops the line being typed; lines already ended with Enter stay in the drawing. The caret goes
// first, while the view it belongs to is still attached.
void TTextTool::Cancel() {
    RemoveCaret();
    Typing = false;
    Text.clear();
    Width = 0;
    if (Window)
        SetViewCursor(Cursor);
    TMarkupTool::Cancel();
}

// ---- the set ---------------------------------------------------------------------------------

TMarkupTools::TMarkupTools(std::function<int()> textPoints,
                           std::function<bool(std::vector<std::string>&)> askLabelText) {
    // Copied here and moved on the next line; the other way round this tool would get an emptied
    // function.
    Text.TextPoints = textPoints;
    Label.TextPoints = std::move(textPoints);
    Label.AskText = std::move(askLabelText);
}

// The pointers lead into this object and hold only while it lives at the same place. A tool added
// here must be added to Contains too.
std::vector<TDrawTool*> TMarkupTools::All() {
    return {&Line, &PolyLine, &FreeHand, &Label, &Ellipse, &Cloud, &Text};
}

bool TMarkupTools::Contains(const TDrawTool* tool) const {
    return tool == &Line || tool == &PolyLine || tool == &FreeHand || tool == &Label ||
           tool == &Ellipse || tool == &Cloud || tool == &Text;
}
