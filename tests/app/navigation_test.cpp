#include "app_fixture.h"

#include <QApplication>
#include <QScrollBar>

namespace {

class NavigationTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        main = &Main();
        main->OpenDrawing(File("B1.kdw"));
        child = main->DrawingWindows().front();
        view = child->View();
        scroll = child->ScrollView();
    }
    void Down(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers m = {}) {
        scroll->OnMouseDown(button, m, x, y);
    }
    void Move(int x, int y) { scroll->OnMouseMove({}, x, y); }
    void Up(Qt::MouseButton button, int x, int y) { scroll->OnMouseUp(button, {}, x, y); }
    TPoint2 At(int x, int y) const { return view->DeviceToWorld({x, y}); }
    // The view as the next paint shows it: the origin follows the scroll bars.
    void Sync() { view->SyncToScroll(); }

    TMainForm* main = nullptr;
    TChildForm* child = nullptr;
    TDrawView* view = nullptr;
    TScrollView* scroll = nullptr;
};

TEST_F(NavigationTest, WheelKeepsThePointUnderTheMouse) {
    const double fitted = view->XScale;
    const TPoint2 before = At(300, 200);
    child->Wheel(120, {}, QPoint(300, 200));
    EXPECT_DOUBLE_EQ(view->XScale, fitted * 1.5);
    const TPoint2 after = At(300, 200);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    Sync();
    EXPECT_NEAR(At(300, 200).x, before.x, 1.0 / view->XScale); // scroll bars agree
    EXPECT_NEAR(At(300, 200).y, before.y, 1.0 / view->XScale);
    child->Wheel(-120, {}, QPoint(300, 200));
    EXPECT_DOUBLE_EQ(view->XScale, fitted); // zooming out never passes the fitted view
}

TEST_F(NavigationTest, WheelWithShiftZoomsAboutTheCentre) {
    const int w = scroll->ClientWidth();
    const int h = scroll->ClientHeight();
    const TPoint2 centre = At(w / 2, h / 2);
    child->Wheel(120, Qt::ShiftModifier, QPoint(10, 10));
    const TPoint2 after = At(w / 2, h / 2);
    EXPECT_NEAR(after.x, centre.x, 1.0 / view->XScale);
    EXPECT_NEAR(after.y, centre.y, 1.0 / view->XScale);
}

TEST_F(NavigationTest, ZoomToolClickDragThresholds) {
    ASSERT_EQ(main->CurrentTool(), main->ZoomTool());
    const double fitted = view->XScale;
    const int w = scroll->ClientWidth();
    const int h = scroll->ClientHeight();

    // A click with a 10-pixel wobble zooms in and brings the point to the centre (a point that
    // can be centred without scrolling past the drawing's home window).
    const int x = w / 2 - 60;
    const int y = h / 2 - 40;
    const TPoint2 clicked = At(x + 6, y + 4);
    Down(Qt::LeftButton, x, y);
    Move(x + 6, y + 4);
    EXPECT_TRUE(scroll->Rubber().empty());
    Up(Qt::LeftButton, x + 6, y + 4);
    EXPECT_DOUBLE_EQ(view->XScale, fitted * 1.5);
    // Once the scroll bars have come, the view is where the next paint shows it; the bars took
    // some of the area, so the centre moved by half their width.
    QCoreApplication::processEvents();
    Sync();
    const TPoint2 centre = At(scroll->ClientWidth() / 2, scroll->ClientHeight() / 2);
    EXPECT_NEAR(centre.x, clicked.x, 10.0 / view->XScale);
    EXPECT_NEAR(centre.y, clicked.y, 10.0 / view->XScale);

    // A 12-pixel drag draws a window; releasing it 5 pixels high zooms nowhere.
    child->ZoomAll();
    Down(Qt::LeftButton, 100, 100);
    Move(112, 100);
    ASSERT_EQ(scroll->Rubber().size(), 1u);
    Move(160, 105);
    Up(Qt::LeftButton, 160, 105);
    EXPECT_TRUE(scroll->Rubber().empty());
    EXPECT_DOUBLE_EQ(view->XScale, fitted);

    // A real window is fitted: its corners span the client area.
    const TPoint2 a = At(100, 100);
    const TPoint2 b = At(300, 250);
    Down(Qt::LeftButton, 100, 100);
    Move(300, 250);
    Up(Qt::LeftButton, 300, 250);
    const double s = std::min(h / std::abs(a.y - b.y), w / std::abs(a.x - b.x)) * 0.98;
    EXPECT_NEAR(view->XScale, s, 1e-9);

    // The middle button zooms out about the clicked point.
    child->ZoomAll();
    child->Wheel(120, {}, QPoint(w / 2, h / 2));
    child->Wheel(120, {}, QPoint(w / 2, h / 2));
    const double zoomed = view->XScale;
    Down(Qt::MiddleButton, 300, 200);
    Up(Qt::MiddleButton, 300, 200);
    EXPECT_DOUBLE_EQ(view->XScale, zoomed / 1.5);
}

TEST_F(NavigationTest, PanToolMovesTheViewAndMiddleButtonRepeatsZoom) {
    main->SetPanTool();
    child->ZoomIn();
    EXPECT_EQ(child->RepeatZoom(), TChildForm::TRepeatZoom::In);
    const double zoomed = view->XScale;
    Down(Qt::MiddleButton, 50, 50); // repeats the last Zoom In of this window
    EXPECT_DOUBLE_EQ(view->XScale, zoomed * 1.5);

    Sync();
    const double left = view->Left;
    const double top = view->Top;
    Down(Qt::LeftButton, 200, 200);
    EXPECT_EQ(child->RepeatZoom(), TChildForm::TRepeatZoom::None);
    Move(170, 220);
    EXPECT_NEAR(view->Left, left + 30 / view->XScale, 1e-9);
    EXPECT_NEAR(view->Top, top + 20 / view->XScale, 1e-9);
    Up(Qt::LeftButton, 170, 220);
    Sync();
    EXPECT_NEAR(view->Left, left + 30 / view->XScale, 1e-9); // the scroll bars followed
    EXPECT_NEAR(view->Top, top + 20 / view->XScale, 1e-9);

    child->ZoomAll(); // after Fit the middle button does nothing
    const double fitted = view->XScale;
    Down(Qt::MiddleButton, 50, 50);
    EXPECT_DOUBLE_EQ(view->XScale, fitted);
}

// Back to the whole drawing from a zoomed view with scroll bars, by Fit or by zooming out to
// the limit: the drawing is fitted into the whole client area, which no scroll bar takes.
TEST_F(NavigationTest, FitUsesTheAreaWithoutScrollBars) {
    QApplication::processEvents();
    const QSize whole(scroll->ClientWidth(), scroll->ClientHeight());
    const double fitted = view->XScale;
    for (const bool byWheel : {false, true}) {
        child->ZoomIn();
        child->ZoomIn();
        QApplication::processEvents(); // the scroll bars come and take their room
        ASSERT_TRUE(scroll->horizontalScrollBar()->isVisible()) << byWheel;
        ASSERT_LT(scroll->ClientWidth(), whole.width());
        if (byWheel) {
            for (int i = 0; i < 4; ++i)
                child->Wheel(-120, {}, QPoint(100, 100));
        } else {
            child->ZoomAll();
        }
        QApplication::processEvents();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << byWheel;
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << byWheel;
        EXPECT_EQ(QSize(scroll->ClientWidth(), scroll->ClientHeight()), whole) << byWheel;
        EXPECT_DOUBLE_EQ(view->XScale, fitted) << byWheel;
        const TDevPoint centre = view->WorldToDevice({500, 500});
        EXPECT_NEAR(centre.x, whole.width() / 2, 1) << byWheel;
        EXPECT_NEAR(centre.y, whole.height() / 2, 1) << byWheel;
    }
}

TEST_F(NavigationTest, StatusShowsTheCursorPositionInDrawingUnits) {
    Move(120, 80);
    const TPoint2 p = At(120, 80);
    char expected[128];
    std::snprintf(expected, sizeof expected, "(%f, %f)", p.x, p.y);
    EXPECT_EQ(main->StatusText(1).toStdString(), expected);
}

TEST_F(NavigationTest, WindowToolIgnoresSmallWindows) {
    main->SetCurrentTool(main->WindowTool());
    const double fitted = view->XScale;
    Down(Qt::LeftButton, 100, 100);
    Move(103, 200);
    Up(Qt::LeftButton, 103, 200); // 3 pixels wide
    EXPECT_DOUBLE_EQ(view->XScale, fitted);
    Down(Qt::LeftButton, 100, 100);
    Up(Qt::LeftButton, 150, 140);
    EXPECT_GT(view->XScale, fitted);
}

TEST_F(NavigationTest, SelectToolSelectsOnlyMarkupAndDeletesIt) {
    TDrawing& drawing = *child->Drawing();
    drawing.SetCurrentAttrs(child->MarkupLayer(), RGBColor(255, 0, 0), 0.0, 1);
    drawing.AddLine({100, 500}, {200, 500});
    main->SetSelectTool();
    const TDevPoint a = view->WorldToDevice({50, 450});
    const TDevPoint b = view->WorldToDevice({250, 550});
    Down(Qt::LeftButton, a.x, a.y);
    Move(b.x, b.y);
    Up(Qt::LeftButton, b.x, b.y);
    EXPECT_EQ(drawing.SelectionCount(), 1); // the locked file lines are not taken
    EXPECT_EQ(main->StatusText(1), "1 object(s) selected");
    main->SelectTool()->KeyDown(46, 0);
    EXPECT_EQ(drawing.EntityCount(), 2);
    main->SelectTool()->KeyDown(46, 0); // nothing selected: nothing happens
    EXPECT_EQ(drawing.EntityCount(), 2);
}

} // namespace
