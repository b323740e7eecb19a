#pragma once
// The mark-up tools: lines, polylines, free-hand strokes, revision clouds, ellipses, texts and
// labels added to the drawing's mark-up layer with the drawing's current attributes. Strokes not
// yet finished are shapes shown over the drawing window's cached image; a finished entity is
// added to the drawing and drawn onto that image, so nothing makes the whole drawing draw again.

#include "drawtools.h"
#include "scrollview.h"

#include <functional>
#include <string>
#include <vector>

class TCloud;
class TLine;
class TPolyLine;
class TText;

// The drawing operations every mark-up tool shares.
class TMarkupTool : public TDrawTool {
public:
    using TDrawTool::TDrawTool;
    // Attached to another view (or none), an unfinished gesture is given up.
    void Attach(TDrawView* view, TToolWindow* window) override;

    // Text height in drawing units and in pixels, as SetTextHeight made them.
    double TextHeight = 0.0;
    int FontPixelHeight = 0;

protected:
    // Forgets an unfinished gesture and takes its shapes off the window.
    virtual void Cancel();

    // The shapes of the pens: a dotted rubber band (pen 0) or a solid stroke not yet
    // finished (pen 1), both inverting what is under them.
    static TRubberShape BandLine(TDevPoint a, TDevPoint b, bool dotted);
    // The cloud arc from a to b (device points, the arc worked out in drawing co-ordinates);
    // a straight line when there is no arc.
    TRubberShape CloudSegment(TDevPoint a, TDevPoint b, bool dotted) const;
    void ShowShapes(std::vector<TRubberShape> shapes);

    // The drawing's snap point within 6 pixels, the device point moved onto it; otherwise the
    // device point converted.
    TPoint2 SnapOrMap(TDevPoint& point) const;
    // Height = points x 25.4 / 72 drawing units; the pixel height follows the view's scale.
    void SetTextHeight(int points);
    // The typed-text font of the drawing's face at the pixel height, in a colour.
    TFontSpec TypedFont(TColor color) const;
    // Pixel width of a text in the typed-text font.
    int TypedWidth(const std::u16string& text) const;
    // Shows a typed text (Windows-1252) on its baseline at the point in the ink colour, in place
    // of the shapes shown before; gives its pixel width.
    int DrawTypedText(TDevPoint point, const std::string& text);
    // The colours of typed text: 0 the background, 1 the ink that shows on it.
    TColor ToolFontColour(int mode) const;

    TLine* AddMarkupLine(const TPoint2& start, const TPoint2& end);
    TPolyLine* AddMarkupPolyline(std::vector<TPoint2> points);
    TCloud* AddMarkupCloud(std::vector<TPoint2> points);
    // Height / the view's text aspect, so that the text shows at the typed size.
    TText* AddMarkupText(const TPoint2& point, const std::string& text, double height);
    // Draws a new entity onto the window's cached image and tells the window.
    void DrawNew(const TDrawObj& entity);
};

// Two clicks or a drag; the end snaps onto entities nearby and the middle button starts the
// next line at the last end.
class TLineTool : public TMarkupTool {
public:
    static constexpr int MinLength = 10;
    TLineTool() : TMarkupTool(-2, "") {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;

    TPoint2 Start{0, 0};
    bool HasLastEnd = false;

private:
    void Finish();
    void ShowBand();
};

// A stroke recorded while the left button is held, a point each time the mouse has moved more
// than 5 pixels.
class TFreeHandTool : public TMarkupTool {
public:
    static constexpr int MinStep = 5;
    TFreeHandTool() : TMarkupTool(5, "") {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;

    std::vector<TPoint2> Points;

protected:
    void Cancel() override;
};

// Corners clicked or dragged one by one (each more than 10 pixels from the last); the middle
// button finishes. Polylines, clouds and labels collect their corners this way. P1 is the first
// corner until the second one is taken.
class TCornerTool : public TMarkupTool {
public:
    static constexpr int MinStep = 10;
    using TMarkupTool::TMarkupTool;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;

    std::vector<TPoint2> Points;

protected:
    void Cancel() override;
    // Ends the gesture: the shapes go and the list is emptied.
    void Done();
    virtual void Finish() = 0;
    virtual TRubberShape Segment(TDevPoint a, TDevPoint b, bool dotted) const = 0;
    // Shapes shown after the segments and before the rubber band.
    virtual void AddClosing(std::vector<TRubberShape>&) const {}
    // The segments between the corners; the anchor becomes the last corner's device point.
    std::vector<TRubberShape> Segments();
    void ShowBand();

private:
    void AddVertex(TDevPoint point);
};

class TPolyLineTool : public TCornerTool {
public:
    TPolyLineTool() : TCornerTool(-2, "") {}

protected:
    void Finish() override;
    TRubberShape Segment(TDevPoint a, TDevPoint b, bool dotted) const override;
};

// A closed revision cloud through the corners; Enter finishes as the middle button does.
class TCloudTool : public TCornerTool {
public:
    TCloudTool() : TCornerTool(5, "") {}
    void KeyPress(char16_t key) override;

protected:
    void Finish() override;
    TRubberShape Segment(TDevPoint a, TDevPoint b, bool dotted) const override;
    void AddClosing(std::vector<TRubberShape>& shapes) const override;
};

// A leader polyline that ends in lines of text asked for in the label dialog, each next line
// 1.5 text heights above the one before.
class TLabelTool : public TPolyLineTool {
public:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;

    // The main window's text size in points.
    std::function<int()> TextPoints;
    // Shows the label dialog; false when cancelled.
    std::function<bool(std::vector<std::string>& lines)> AskText;

protected:
    void Finish() override;
};

// The ellipse inscribed in a dragged rectangle.
class TEllipseTool : public TMarkupTool {
public:
    TEllipseTool() : TMarkupTool(-2, "") {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;
};

// Text typed at a clicked point with a caret; Enter starts a line 1.5 text heights lower.
class TTextTool : public TMarkupTool {
public:
    TTextTool() : TMarkupTool(4, "") {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void KeyPress(char16_t key) override;
    // The window is activated or deactivated: the caret shows or hides.
    void ShowCaret();
    void HideCaret();

    // Windows-1252, as drawing texts are kept.
    std::string Text;
    int Width = 0;
    bool Typing = false;
    bool CaretShown = false;
    // The insertion point in drawing co-ordinates.
    TPoint2 Origin{0, 0};
    std::function<int()> TextPoints;

protected:
    void Cancel() override;

private:
    void StartTyping(TDevPoint point);
    void EndTyping();
    void Follow();
    void ShowTyped();
    void PlaceCaret();
    void RemoveCaret();
};

// One instance of each mark-up tool, made by the main window at start.
struct TMarkupTools {
    TMarkupTools(std::function<int()> textPoints,
                 std::function<bool(std::vector<std::string>&)> askLabelText);

    TLineTool Line;
    TPolyLineTool PolyLine;
    TFreeHandTool FreeHand;
    TLabelTool Label;
    TEllipseTool Ellipse;
    TCloudTool Cloud;
    TTextTool Text;

    std::vector<TDrawTool*> All();
    bool Contains(const TDrawTool* tool) const;
};

// A typed character in Windows-1252 ('?' for one the code page lacks).
char AnsiOf(char16_t character);
