// Text entities: geometry, drawing and hit test.
#include "codepage.h"
#include "drawing.h"
#include "drawpens.h"
#include "messages.h"
#include "textmeasure.h"

#include <cmath>
#include <numbers>

namespace {

// Tag2 holds this when Text reads "face|shown text".
constexpr std::int32_t FontQualifiedTag = -120;
// Average character width as a share of the text height. TViewPort::SetTextFont derives TextAspect
// from the same 0.9375, so changing one alone makes drawn texts and their boxes disagree.
constexpr double CharacterWidth = 0.9375;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

TText::TText(const TPoint2& origin, const std::string& text, double height, double angle,
             const TEntityAttribs& attribs)
    : TDrawObj(attribs), Origin(origin), Height(height), Angle(angle), Text(text) {
    // Comes last because the box is worked out from the members set above.
    UpdateBox();
}

// Only the first bar splits: "Arial|a|b" gives the face "Arial" and the text "a|b". On false both
// outputs are left as they were, and callers use Text whole.
bool TText::SplitFont(std::string& face, std::string& shown) const {
    if (Tag2 != FontQualifiedTag)
        return false;
    const auto bar = Text.find('|');
    if (bar == std::string::npos || bar == 0)
        return false;
    face = Trim(Text.substr(0, bar));
    shown = Trim(Text.substr(bar + 1));
    return true;
}

// A font-qualified text is measured at Height rounded to whole pixels, one pixel counting as one
// drawing unit. Otherwise the bytes of Text decide: 4 bytes at height 10 give 4 * 0.9375 * 10 =
// 37.5.
double TText::TextWidth() const {
    std::string face, shown;
    if (SplitFont(face, shown))
        return MeasureScreenText(face, RoundToInt(Height), AnsiToUtf16(shown));
    return static_cast<double>(Text.size()) * CharacterWidth * Height;
}

// Must run after a change of text, height or angle. With width 37.5, height 10 and angle 0 the box
// reaches from 1 left of the origin to 38.5 right of it, and from 5 below to 15 above.
void TText::UpdateBox() {
    const double w = TextWidth();
    const double h = Height;
    const double c = std::cos(Radians(Angle));
    const double s = std::sin(Radians(Angle));
    // All four corners of the text box: a rotated box is covered at any angle.
    const TPoint2 corners[4] = {
        {-0.1 * h, -0.5 * h}, {w + 0.1 * h, -0.5 * h}, {w + 0.1 * h, 1.5 * h}, {-0.1 * h, 1.5 * h}};
    Box = EmptyBox();
    for (const TPoint2& p : corners)
        TakeIn(Box, TPoint2{Origin.x + p.x * c - p.y * s, Origin.y + p.x * s + p.y * c});
}

TDrawObj* TText::CopyTransformed(const TPoint2& base, const TPoint2& destination, double xScale,
                                 double yScale, double angle, const TEntityAttribs& attribs) const {
    // Only yScale changes the letters' size; xScale just moves the origin.
    return new TText(TransformPoint(base, destination, Origin, xScale, yScale, angle), Text,
                     Height * yScale, Angle + angle, attribs);
}

void TText::Draw(TViewPort& view) const {
    // A text whose box lies outside the window cannot show.
    if (IsOutside(view))
        return;
    TCanvas& canvas = *view.Canvas;
    std::string face, shown;
    const bool qualified = SplitFont(face, shown);
    const std::u16string wide = AnsiToUtf16(qualified ? shown : Text);
    const std::size_t bytes = qualified ? shown.size() : Text.size();
    const TDevPoint at = view.WorldToDevice(Origin);

    double aspect = view.TextAspect;
    // Fewer UTF-16 units than bytes means that some characters took several bytes. The aspect then
    // comes from the measured text: 10 units, 200 wide and 20 high, give 0.9375 / (200 / 10 / 20)
    // = 0.9375.
    if (!wide.empty() && wide.size() < bytes) {
        const TDevSize extent = canvas.TextExtent(wide);
        if (extent.cx > 0 && extent.cy > 0)
            aspect = CharacterWidth / (static_cast<double>(extent.cx) /
                                       static_cast<double>(wide.size()) / extent.cy);
    }
    // Height 10 at scale 2 and aspect 1.5625 gives 31 pixels; a font-qualified text gets 20, as
    // its width was measured from the bare height.
    const int h =
        qualified ? RoundToInt(Height * view.XScale) : RoundToInt(Height * view.XScale * aspect);
    // Tenths of a degree.
    const int e = RoundToInt(Angle * 10.0);
    const bool ownColor = UsesOwnColor(view);

    if (h > 1) {
        TFontSpec font = canvas.Font();
        const std::string previousFace = font.face;
        if (qualified)
            font.face = face;
        font.color = ownColor ? Color : canvas.Pen().color;
        // While size and angle stay the same, only the colour is set. A font-qualified text also
        // changes the face, which the remembered pair does not show.
        if (h != view.LastTextHeight || e != view.LastTextEscapement || qualified) {
            font.height = -h;
            font.escapement = e;
            // Remembered even when the font fails, so that one bad size gives one message.
            view.LastTextHeight = h;
            view.LastTextEscapement = e;
            if (!canvas.SetFont(font)) {
                Messages().Message("Failed to create font", "Error");
                // The text is still drawn, with whatever font the canvas reports now.
                TFontSpec kept = canvas.Font();
                kept.color = font.color;
                canvas.SetFont(kept);
            }
        } else {
            canvas.SetFont(font);
        }
        canvas.TextOut(at, wide);
        // Later texts must not inherit this face or size. Forgetting sets the remembered height to
        // 0, which no h above 1 equals, so the next text sets its font afresh.
        if (qualified) {
            TFontSpec back = canvas.Font();
            back.face = previousFace;
            canvas.SetFont(back);
            view.ForgetTextFont();
        }
        return;
    }
    // Rotated texts this small are not drawn at all.
    if (Angle == 0.0) {
        // Too small to read: a line as long as the text box.
        const TDevPoint end = view.WorldToDevice({Origin.x + (Box.xmax - Box.xmin), Origin.y});
        TCanvasStateKeeper keep(canvas);
        if (ownColor) {
            TPen pen = canvas.Pen();
            pen.color = Color;
            canvas.SetPen(pen);
        }
        canvas.MoveTo(at);
        canvas.LineTo(end);
    }
}

bool TText::HitRect(const TViewPort& view, const TDevRect& rect) const {
    if (!RectsIntersect(DeviceBox(view), rect))
        return false;
    // The box of a rotated text has empty corners, so only an unrotated one is settled by the box
    // alone.
    if (Angle == 0.0)
        return true;
    const double length = static_cast<double>(Text.size()) * Height / view.TextAspect;
    const double c = std::cos(Radians(Angle));
    const double s = std::sin(Radians(Angle));
    const TPoint2 along{length * c, length * s};
    const TPoint2 up{-Height * s, Height * c};
    // Around the text's rectangle: origin, end of the baseline, top right, top left.
    const TDevPoint polygon[4] = {
        view.WorldToDevice(Origin),
        view.WorldToDevice({Origin.x + along.x, Origin.y + along.y}),
        view.WorldToDevice({Origin.x + along.x + up.x, Origin.y + along.y + up.y}),
        view.WorldToDevice({Origin.x + up.x, Origin.y + up.y}),
    };
    return RectMeetsPolygon(rect, polygon, 4);
}

void TText::Move(const TPoint2& delta) {
    Origin = {Origin.x + delta.x, Origin.y + delta.y};
    TDrawObj::Move(delta);
}

void TText::Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                      double angle) {
    Origin = TransformPoint(base, destination, Origin, xScale, yScale, angle);
    Height *= yScale;
    Angle += angle;
    UpdateBox();
}
