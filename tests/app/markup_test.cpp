// The mark-up tools in a drawing window: gestures and their thresholds, snapping, typed text,
// labels, clouds, Escape, the palette and what the new entities are.
#include "app_fixture.h"

#include "codepage.h"
#include "dialogs.h"
#include "labeltext.h"
#include "markuptools.h"
#include "toolbox.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

class MarkupTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        main = &Main();
        main->OpenDrawing(File("B1.kdw"));
        child = main->DrawingWindows().front();
        drawing = child->Drawing();
        drawing->AnnotationsMerged = true; // open for mark-up
        view = child->View();
        scroll = child->ScrollView();
        tools = main->MarkupTools();
        main->UpdateMenuItems();
    }
    void Down(Qt::MouseButton button, int x, int y) { scroll->OnMouseDown(button, {}, x, y); }
    void Move(int x, int y) { scroll->OnMouseMove({}, x, y); }
    void Up(Qt::MouseButton button, int x, int y) { scroll->OnMouseUp(button, {}, x, y); }
    void Click(int x, int y) {
        Down(Qt::LeftButton, x, y);
        Up(Qt::LeftButton, x, y);
    }
    void Key(int key, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        scroll->OnKey(&event);
    }
    void Type(const QString& text) {
        for (const QChar c : text)
            Key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0, QString(c));
    }
    TDrawObj* Last() const {
        return drawing->Entities.Count() ? drawing->Entities.Last() : nullptr;
    }
    double TypedHeight() const { return 12 * 25.4 / 72; }

    TMainForm* main = nullptr;
    TChildForm* child = nullptr;
    TDrawing* drawing = nullptr;
    TDrawView* view = nullptr;
    TScrollView* scroll = nullptr;
    TMarkupTools* tools = nullptr;
};

// One gesture: press, move, release or a key, in device pixels.
struct TStep {
    enum { Down, Move, Up, Middle, Enter } what;
    int x = 0;
    int y = 0;
};

struct TGestureCase {
    const char* name;
    const char* tool;
    std::vector<TStep> steps;
    int added;              // entities added
    TEntityKind kind;       // of the one added
    std::size_t points = 0; // corners of an added polyline or cloud
};

TDrawTool* ToolNamed(TMarkupTools& tools, const std::string& name) {
    if (name == "line")
        return &tools.Line;
    if (name == "polyline")
        return &tools.PolyLine;
    if (name == "cloud")
        return &tools.Cloud;
    if (name == "freehand")
        return &tools.FreeHand;
    return &tools.Ellipse;
}

TEST_F(MarkupTest, GesturesAtTheirThresholds) {
    using S = TStep;
    const std::vector<TGestureCase> cases = {
        // A line needs more than 10 pixels; a short drag leaves it pending.
        {"line drag 10",
         "line",
         {{S::Down, 100, 100}, {S::Move, 106, 104}, {S::Up, 106, 104}},
         0,
         TEntityKind::Line},
        {"line drag 11",
         "line",
         {{S::Down, 100, 100}, {S::Move, 106, 105}, {S::Up, 106, 105}},
         1,
         TEntityKind::Line},
        {"line two clicks",
         "line",
         {{S::Down, 100, 100}, {S::Up, 100, 100}, {S::Down, 160, 130}, {S::Up, 160, 130}},
         1,
         TEntityKind::Line},
        // Polyline corners more than 10 pixels apart; one point makes nothing.
        {"polyline one click",
         "polyline",
         {{S::Down, 100, 100}, {S::Up, 100, 100}, {S::Middle, 100, 100}},
         0,
         TEntityKind::PolyLine},
        {"polyline two corners",
         "polyline",
         {{S::Down, 100, 100},
          {S::Up, 100, 100},
          {S::Down, 108, 102},
          {S::Up, 108, 102},
          {S::Down, 150, 100},
          {S::Up, 150, 100},
          {S::Middle, 150, 100}},
         1,
         TEntityKind::PolyLine,
         2},
        {"polyline dragged",
         "polyline",
         {{S::Down, 100, 100},
          {S::Move, 140, 120},
          {S::Up, 140, 120},
          {S::Down, 200, 100},
          {S::Up, 200, 100},
          {S::Middle, 0, 0}},
         1,
         TEntityKind::PolyLine,
         3},
        // Enter or the middle button closes a cloud of two or more corners.
        {"cloud three corners",
         "cloud",
         {{S::Down, 100, 100},
          {S::Up, 100, 100},
          {S::Down, 200, 100},
          {S::Up, 200, 100},
          {S::Down, 150, 180},
          {S::Up, 150, 180},
          {S::Enter}},
         1,
         TEntityKind::Cloud,
         3},
        {"cloud one corner",
         "cloud",
         {{S::Down, 100, 100}, {S::Up, 100, 100}, {S::Enter}},
         0,
         TEntityKind::Cloud},
        {"cloud middle",
         "cloud",
         {{S::Down, 100, 100},
          {S::Up, 100, 100},
          {S::Down, 200, 100},
          {S::Up, 200, 100},
          {S::Middle, 0, 0}},
         1,
         TEntityKind::Cloud,
         2},
        // Free hand records a point once the mouse has moved more than 5 pixels.
        {"freehand",
         "freehand",
         {{S::Down, 100, 100},
          {S::Move, 103, 102},
          {S::Move, 106, 100},
          {S::Move, 130, 110},
          {S::Up, 130, 110}},
         1,
         TEntityKind::PolyLine,
         3},
        {"freehand click",
         "freehand",
         {{S::Down, 100, 100}, {S::Up, 100, 100}},
         0,
         TEntityKind::PolyLine},
        {"ellipse",
         "ellipse",
         {{S::Down, 100, 100}, {S::Move, 180, 140}, {S::Up, 180, 140}},
         1,
         TEntityKind::Ellipse},
        {"ellipse click",
         "ellipse",
         {{S::Down, 100, 100}, {S::Up, 100, 100}},
         0,
         TEntityKind::Ellipse},
    };
    // New mark-up takes the drawing's current attributes, whatever they are.
    drawing->SetCurrentAttrs(child->MarkupLayer(), RGBColor(255, 0, 0), 0.25, 2);
    const TEntityAttribs current = drawing->Current;
    for (const TGestureCase& c : cases) {
        drawing->Modified = false;
        TDrawTool* tool = ToolNamed(*tools, c.tool);
        main->SetCurrentTool(tool);
        const int before = drawing->EntityCount();
        for (const TStep& step : c.steps) {
            switch (step.what) {
            case TStep::Down:
                Down(Qt::LeftButton, step.x, step.y);
                break;
            case TStep::Move:
                Move(step.x, step.y);
                break;
            case TStep::Up:
                Up(Qt::LeftButton, step.x, step.y);
                break;
            case TStep::Middle:
                Down(Qt::MiddleButton, step.x, step.y);
                Up(Qt::MiddleButton, step.x, step.y);
                break;
            case TStep::Enter:
                Key(Qt::Key_Return, "\r");
                break;
            }
        }
        ASSERT_EQ(drawing->EntityCount() - before, c.added) << c.name;
        EXPECT_EQ(drawing->Modified, c.added > 0) << c.name;
        if (c.added) {
            EXPECT_TRUE(scroll->Rubber().empty()) << c.name;
            TDrawObj* added = Last();
            EXPECT_EQ(added->Kind(), c.kind) << c.name;
            EXPECT_EQ(added->Attribs(), current) << c.name;
            if (auto* polyline = dynamic_cast<TPolyLine*>(added)) {
                EXPECT_EQ(polyline->Points.size(), c.points) << c.name;
            }
            if (auto* cloud = dynamic_cast<TCloud*>(added)) {
                EXPECT_EQ(cloud->Points.size(), c.points) << c.name;
                EXPECT_EQ(cloud->Children.Count(), int(c.points)) << c.name; // one arc a side
            }
        }
        tool->KeyPress(27); // a pending line goes
        EXPECT_TRUE(scroll->Rubber().empty()) << c.name;
    }
}

TEST_F(MarkupTest, LineSnapsOntoEndsAndTheMiddleButtonChains) {
    main->SetCurrentTool(&tools->Line);
    // The file's line ends at (1000, 1000): a press 4 pixels off starts exactly there.
    const TDevPoint corner = view->WorldToDevice({1000, 1000});
    Down(Qt::LeftButton, corner.x - 3, corner.y + 1);
    Move(corner.x - 60, corner.y + 40);
    Up(Qt::LeftButton, corner.x - 60, corner.y + 40);
    ASSERT_EQ(drawing->EntityCount(), 3);
    auto* first = static_cast<TLine*>(Last());
    EXPECT_EQ(first->Start(), (TPoint2{1000, 1000}));
    EXPECT_EQ(first->End(), view->DeviceToWorld({corner.x - 60, corner.y + 40}));

    // The middle button starts the next line at the last end; a left click ends it.
    Down(Qt::MiddleButton, corner.x - 100, corner.y + 100);
    Up(Qt::MiddleButton, corner.x - 100, corner.y + 100);
    EXPECT_EQ(drawing->EntityCount(), 3);
    Move(corner.x - 120, corner.y + 100);
    Down(Qt::LeftButton, corner.x - 120, corner.y + 100);
    ASSERT_EQ(drawing->EntityCount(), 4);
    EXPECT_EQ(static_cast<TLine*>(Last())->Start(), first->End());
}

TEST_F(MarkupTest, EscapeLeavesNothingBehind) {
    const std::vector<std::pair<TDrawTool*, std::vector<TStep>>> gestures = {
        {&tools->Line, {{TStep::Down, 100, 100}, {TStep::Move, 200, 150}}},
        {&tools->PolyLine,
         {{TStep::Down, 100, 100},
          {TStep::Up, 100, 100},
          {TStep::Down, 200, 100},
          {TStep::Move, 220, 160}}},
        {&tools->Cloud,
         {{TStep::Down, 100, 100},
          {TStep::Up, 100, 100},
          {TStep::Down, 200, 100},
          {TStep::Up, 200, 100},
          {TStep::Move, 150, 200}}},
        {&tools->FreeHand,
         {{TStep::Down, 100, 100}, {TStep::Move, 120, 110}, {TStep::Move, 140, 100}}},
        {&tools->Ellipse, {{TStep::Down, 100, 100}, {TStep::Move, 180, 150}}},
        {&tools->Label, {{TStep::Down, 100, 100}, {TStep::Up, 100, 100}, {TStep::Move, 180, 150}}},
        {&tools->Text, {{TStep::Down, 100, 100}, {TStep::Up, 100, 100}}},
    };
    tools->Label.AskText = [](std::vector<std::string>& lines) {
        lines = {"NOT ASKED"};
        return true;
    };
    for (const auto& [tool, steps] : gestures) {
        main->SetCurrentTool(tool);
        for (const TStep& step : steps) {
            if (step.what == TStep::Down)
                Down(Qt::LeftButton, step.x, step.y);
            else if (step.what == TStep::Move)
                Move(step.x, step.y);
            else
                Up(Qt::LeftButton, step.x, step.y);
        }
        if (tool == &tools->Text)
            Type("AB");
        EXPECT_FALSE(scroll->Rubber().empty() && !scroll->CaretVisible());
        Key(Qt::Key_Escape, "\x1b");
        EXPECT_TRUE(scroll->Rubber().empty());
        EXPECT_FALSE(scroll->CaretVisible());
        // Whatever would have ended the gesture now adds nothing.
        Up(Qt::LeftButton, 300, 300);
        Down(Qt::MiddleButton, 300, 300);
        Up(Qt::MiddleButton, 300, 300);
        Key(Qt::Key_Return, "\r");
        EXPECT_EQ(drawing->EntityCount(), 2);
        EXPECT_FALSE(drawing->Modified);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(MarkupTest, TypedTextWithCaretBackspaceAndEnter) {
    main->SetCurrentTool(&tools->Text);
    Move(200, 300); // typing starts where the mouse last was
    const TPoint2 origin = view->DeviceToWorld({200, 300});
    Type("AB");
    ASSERT_TRUE(tools->Text.Typing);
    Key(Qt::Key_Backspace, "\b");
    Type("C");
    ASSERT_EQ(scroll->Rubber().size(), 1u);
    EXPECT_EQ(scroll->Rubber()[0].text, u"AC");
    const int pixels = int(std::lround(TypedHeight() * view->XScale));
    ASSERT_TRUE(scroll->CaretVisible());
    EXPECT_EQ(scroll->CaretRect(), QRect(200 + tools->Text.Width, 300 - pixels, 2, pixels * 4 / 3));
    EXPECT_GT(tools->Text.Width, 0);
    EXPECT_EQ(drawing->EntityCount(), 2);

    Key(Qt::Key_Return, "\r");
    ASSERT_EQ(drawing->EntityCount(), 3);
    auto* text = static_cast<TText*>(Last());
    EXPECT_EQ(text->Text, "AC");
    EXPECT_EQ(text->Origin, origin);
    EXPECT_DOUBLE_EQ(text->Height, TypedHeight() / view->TextAspect);
    EXPECT_EQ(text->Layer, child->MarkupLayer());
    EXPECT_TRUE(scroll->Rubber().empty());
    // The next line starts 1.5 text heights lower, with the caret there.
    EXPECT_DOUBLE_EQ(tools->Text.Origin.y, origin.y - 1.5 * TypedHeight());
    EXPECT_EQ(scroll->CaretRect().top(), view->WorldToDevice(tools->Text.Origin).y - pixels);

    // A click ends typing and adds what was typed; characters outside ASCII keep their code page.
    Type(QString::fromUtf8("\xE2\x82\xAC"
                           "5")); // euro sign
    Click(400, 100);
    ASSERT_EQ(drawing->EntityCount(), 4);
    EXPECT_EQ(static_cast<TText*>(Last())->Text, "\x80"
                                                 "5");
    EXPECT_FALSE(tools->Text.Typing);
    EXPECT_FALSE(scroll->CaretVisible());
    EXPECT_TRUE(drawing->Modified);
}

TEST_F(MarkupTest, LabelLeaderAndItsLinesGoingUp) {
    std::vector<std::string> answer = {"FIRST", "SECOND"};
    bool ok = true;
    int asked = 0;
    tools->Label.AskText = [&](std::vector<std::string>& lines) {
        ++asked;
        EXPECT_EQ(scroll->Rubber().size(), 1u); // the leader shows while the dialog asks
        lines = answer;
        return ok;
    };
    main->SetCurrentTool(&tools->Label);
    Click(100, 300);
    Click(200, 250);
    Down(Qt::MiddleButton, 200, 250);
    ASSERT_EQ(asked, 1);
    ASSERT_EQ(drawing->EntityCount(), 5);
    const TPoint2 last = view->DeviceToWorld({200, 250});
    std::vector<TDrawObj*> added;
    for (TDrawObj* entity : drawing->Entities)
        added.push_back(entity);
    auto* leader = dynamic_cast<TPolyLine*>(added[2]);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->Points.size(), 2u);
    auto* first = dynamic_cast<TText*>(added[3]);
    auto* second = dynamic_cast<TText*>(added[4]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Text, "FIRST");
    EXPECT_EQ(second->Text, "SECOND");
    EXPECT_EQ(first->Origin, last);
    EXPECT_DOUBLE_EQ(second->Origin.x, last.x);
    EXPECT_DOUBLE_EQ(second->Origin.y, last.y + 1.5 * TypedHeight());
    EXPECT_TRUE(scroll->Rubber().empty());

    // Cancel in the dialog: nothing, not even the leader.
    ok = false;
    Click(100, 100);
    Click(200, 100);
    Down(Qt::MiddleButton, 200, 100);
    EXPECT_EQ(drawing->EntityCount(), 5);
    EXPECT_TRUE(scroll->Rubber().empty());

    // Enter ends the leader without text: only a leader of three or more corners is kept.
    Click(100, 100);
    Click(200, 100);
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(drawing->EntityCount(), 5);
    Click(100, 100);
    Click(200, 100);
    Click(200, 200);
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(drawing->EntityCount(), 6);
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"<CR> get text", "<CR> get text"}));
    EXPECT_EQ(asked, 2);
}

TEST_F(MarkupTest, CloudRubberShowsArcsAndTheClosingOne) {
    main->SetCurrentTool(&tools->Cloud);
    Click(100, 200);
    Click(300, 200);
    Move(200, 350);
    // The provisional arc, the closing arc back to the first corner and the band to the cursor.
    const auto& shapes = scroll->Rubber();
    ASSERT_EQ(shapes.size(), 3u);
    for (const TRubberShape& shape : shapes)
        ASSERT_EQ(shape.kind, TRubberShape::Polyline);
    EXPECT_FALSE(shapes[0].dotted);
    EXPECT_EQ(shapes[0].points.front(), (TDevPoint{100, 200}));
    EXPECT_EQ(shapes[0].points.back(), (TDevPoint{300, 200}));
    EXPECT_EQ(shapes[1].points.front(), (TDevPoint{300, 200}));
    EXPECT_EQ(shapes[1].points.back(), (TDevPoint{100, 200}));
    EXPECT_TRUE(shapes[2].dotted);
    EXPECT_EQ(shapes[2].points.back(), (TDevPoint{200, 350}));
    // Going right on the screen the arc bulges to the right of travel, which is down on the
    // screen (drawing y is up); its middle is a sixth of the chord or so from it.
    const TDevPoint middle = shapes[0].points[shapes[0].points.size() / 2];
    EXPECT_GT(middle.y, 200 + 20);
    EXPECT_LT(middle.y, 200 + 60);

    // Zoomed in meanwhile, the shapes follow the corners to their new places.
    child->Wheel(120, {}, QPoint(100, 200));
    Move(210, 340);
    const std::vector<TPoint2>& corners = tools->Cloud.Points;
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(scroll->Rubber().at(0).points.back(), view->WorldToDevice(corners[1]));
    EXPECT_GT(scroll->Rubber().at(0).points.back().x, 320);
}

TEST_F(MarkupTest, NewMarkupIsDrawnOntoTheCachedImageAsAFullDrawWould) {
    tools->Label.AskText = [](std::vector<std::string>& lines) {
        lines = {"NOTE"};
        return true;
    };
    scroll->Cache(); // drawn once
    main->SetCurrentTool(&tools->Cloud);
    Click(100, 100);
    Click(250, 120);
    Click(180, 220);
    Key(Qt::Key_Return, "\r");
    main->SetCurrentTool(&tools->Text);
    Move(300, 300);
    Type("MARK");
    Click(0, 0);
    main->SetCurrentTool(&tools->Label);
    Click(400, 300);
    Click(450, 250);
    Down(Qt::MiddleButton, 450, 250);
    ASSERT_EQ(drawing->EntityCount(), 6);
    const QImage incremental = scroll->Cache().copy();
    scroll->Invalidate();
    EXPECT_TRUE(incremental == scroll->Cache());
    // The cloud passes through its first corner.
    EXPECT_NE(incremental.pixel(100, 100), scroll->Background().rgb());
}

TEST_F(MarkupTest, SelectMovesAndDeletesNewMarkup) {
    main->SetCurrentTool(&tools->Line);
    Down(Qt::LeftButton, 300, 100);
    Up(Qt::LeftButton, 360, 100);
    ASSERT_EQ(drawing->EntityCount(), 3);
    TLine* line = static_cast<TLine*>(Last());
    const TPoint2 start = line->Start();
    drawing->Modified = false;

    main->Commands().Action("ToolSelect")->trigger();
    ASSERT_EQ(main->CurrentTool(), main->SelectTool());
    Down(Qt::LeftButton, 290, 90);
    Move(370, 110);
    Up(Qt::LeftButton, 370, 110);
    ASSERT_EQ(drawing->SelectionCount(), 1);
    Down(Qt::LeftButton, 330, 100); // inside the selection: a move
    Move(330, 140);
    Up(Qt::LeftButton, 330, 140);
    const double dy = view->DeviceToWorld({330, 140}).y - view->DeviceToWorld({330, 100}).y;
    EXPECT_NEAR(line->Start().y, start.y + dy, 1e-9);
    EXPECT_DOUBLE_EQ(line->Start().x, start.x);
    EXPECT_TRUE(drawing->Modified);

    Down(Qt::LeftButton, 290, 130);
    Up(Qt::LeftButton, 370, 150);
    ASSERT_EQ(drawing->SelectionCount(), 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(drawing->EntityCount(), 2);
}

TEST_F(MarkupTest, RubberBandRepaintsOnlyWhatItTouches) {
    main->SetCurrentTool(&tools->PolyLine);
    Click(100, 100);
    Click(200, 100);
    Move(210, 130);
    QApplication::processEvents(); // painted
    EXPECT_TRUE(scroll->PendingUpdate().isEmpty());
    Move(220, 140);
    // The old band (200,100)-(210,130) and the new one (200,100)-(220,140), one pixel round;
    // the finished segment is not touched again.
    EXPECT_EQ(scroll->PendingUpdate().boundingRect(), QRect(QPoint(199, 99), QPoint(221, 141)));

    main->SetCurrentTool(&tools->Text);
    Move(300, 300);
    Type("A");
    const QRect caretBefore = scroll->CaretRect();
    QApplication::processEvents();
    Type("B");
    // The caret's old and new places and the typed text.
    const QRegion allowed =
        QRegion(caretBefore) + scroll->CaretRect() + scroll->ShapeBounds(scroll->Rubber().at(0));
    EXPECT_TRUE((scroll->PendingUpdate() - allowed).isEmpty());
    EXPECT_TRUE(scroll->PendingUpdate().contains(scroll->CaretRect()));
}

TEST_F(MarkupTest, MarkUpCommandAndPalette) {
    QAction* markup = main->Commands().Action("ToolMarkup");
    EXPECT_EQ(markup->shortcut(), QKeySequence("Ctrl+M"));
    EXPECT_TRUE(markup->isEnabled());
    drawing->AnnotationsMerged = false;
    main->UpdateMenuItems();
    EXPECT_FALSE(markup->isEnabled()); // only drawings open for mark-up
    drawing->AnnotationsMerged = true;
    main->UpdateMenuItems();

    TToolForm* palette = main->ToolForm();
    EXPECT_EQ(palette->windowTitle(), "Draw");
    markup->trigger();
    EXPECT_EQ(main->CurrentTool(), &tools->Text);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->ChosenButton(), "Text");
    EXPECT_TRUE(markup->isChecked());
    // Five buttons show; each chooses its tool and keeps Mark-Up down.
    EXPECT_EQ(palette->width(), 5 * TToolForm::ButtonSize);
    EXPECT_EQ(palette->Button("Cloud")->toolTip(), "Cloud");
    EXPECT_EQ(palette->Button("Cloud")->statusTip(), "Draw a Cloud");
    palette->Button("Cloud")->click();
    EXPECT_EQ(main->CurrentTool(), &tools->Cloud);
    EXPECT_TRUE(markup->isChecked());
    palette->Button("Select")->click();
    EXPECT_EQ(main->CurrentTool(), main->SelectTool());
    EXPECT_EQ(palette->ChosenButton(), "Select");
    // Zoom releases the palette's buttons.
    main->Commands().Action("ToolZoom")->trigger();
    EXPECT_EQ(palette->ChosenButton(), "");

    // The label dialog gives its memo's lines in the drawing's code page.
    TLabelTextForm* label = main->LabelTextForm();
    EXPECT_EQ(label->windowTitle(), "Enter Label Text");
    EXPECT_EQ(label->Lines(), (std::vector<std::string>{""})); // one blank line
    label->Memo()->setPlainText(QString::fromUtf8("2 No. \xC3\x98"
                                                  "20\nHOLES"));
    EXPECT_EQ(label->Lines(), (std::vector<std::string>{"2 No. \xD8"
                                                        "20",
                                                        "HOLES"}));

    // Closing the palette makes the zoom tool current; so does closing the last window.
    palette->Button("FreeHand")->click();
    palette->close();
    EXPECT_EQ(main->CurrentTool(), main->ZoomTool());
    markup->trigger();
    child->close();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(main->CurrentTool(), main->ZoomTool());
}

} // namespace
