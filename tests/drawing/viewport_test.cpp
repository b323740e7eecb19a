/*
 * Checks the arithmetic that ties a view's scale and origin to its window, its home position and
 * its scroll bars. The view pushes ranges and positions into a fake scroll box that merely stores
 * them, and the tests read them there; for the opposite direction a test sets the positions by
 * hand and asks the view to follow. Most of the view tests start from the same fitted state, a
 * scale of 0.392 in a window of 500 x 400, so their expected numbers build on that fit.
 */
#include "drawing.h"
#include "drawview.h"
#include "testview.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A scroll box: a bar shows when its range exceeds the client size.
class TFakeScroll : public TScrollModel {
public:
    TFakeScroll(int width, int height) : width_(width), height_(height) {}
    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }
    void SetHorzRange(int range) override { horzRange = range; }
    void SetVertRange(int range) override { vertRange = range; }
    int HorzPosition() const override { return horzPos; }
    int VertPosition() const override { return vertPos; }
    void SetHorzPosition(int position) override { horzPos = position; }
    void SetVertPosition(int position) override { vertPos = position; }
    // The comparison is strict: a range equal to the client size, as after a fit, shows no bar.
    bool HorzVisible() const override { return horzRange > width_; }
    bool VertVisible() const override { return vertRange > height_; }
    void SetPaintEnabled(bool enabled) override { paintEnabled = enabled; }
    void Invalidate() override { ++invalidated; }
    void Repaint() override { ++repainted; }
    void CreateCaret(int, int) override { ++caretsMade; }

    // Public so that tests can read what the view stored and move the bars themselves. Positions
    // are kept as given, without clamping to the range.
    int horzRange = 0, vertRange = 0, horzPos = 0, vertPos = 0;
    bool paintEnabled = true;
    int invalidated = 0, repainted = 0, caretsMade = 0;

private:
    int width_, height_;
};

// A view fitted to an empty drawing, the common starting point. The extents must be computed
// before ZoomFit, which scales to them.
struct TFitted {
    explicit TFitted(int width = 500, int height = 400)
        : scroll(width, height), view(&drawing, &scroll) {
        drawing.ComputeExtents(); // (0, 0) to (1000, 1000)
        view.ZoomFit();
        view.UpdateScrollBars();
        view.UpdateScrollPositions();
    }
    TDrawing drawing;
    TFakeScroll scroll;
    // Declared last because it takes the addresses of the two members above: it is built after
    // them and destroyed before them.
    TDrawView view;
};

} // namespace

TEST(ViewPort, FitRectCentresWithMargin) {
    TViewPort view;
    view.DeviceWidth = 500;
    view.DeviceHeight = 400;
    view.FitRect({0, 0}, {1000, 1000});
    // The tighter direction decides: 400 / 1000 = 0.4, less a 2 percent margin, is 0.392. The
    // window is then 500 / 0.392 = 1275.51 units wide, so half the surplus, 137.755, lies left of
    // the rectangle; likewise 10.204 lies above it.
    EXPECT_DOUBLE_EQ(view.XScale, 0.392);
    EXPECT_DOUBLE_EQ(view.YScale, -0.392);
    EXPECT_NEAR(view.Left, -137.755, 1e-3);
    EXPECT_NEAR(view.Top, 1010.204, 1e-3);
    EXPECT_EQ(view.WorldToDevice({0, 1000}), (TDevPoint{54, 4}));
    const TPoint2 back = view.DeviceToWorld({54, 4});
    EXPECT_NEAR(back.x, 0.0, 1e-9);
    EXPECT_NEAR(back.y, 1000.0, 1e-9);
}

TEST(ViewPort, FitRectRefusals) {
    struct Case {
        TPoint2 a, b;
    } cases[] = {
        {{0, 0}, {0, 1000}},  // zero width
        {{5, 5}, {1005, 5}},  // zero height
        {{0, 0}, {0.5, 0.5}}, // would need over 1000 pixels per unit
    };
    for (const Case& c : cases) {
        TViewPort view;
        view.DeviceWidth = 1000;
        view.DeviceHeight = 1000;
        // Odd starting values, so that a refused fit which still moved the origin would show.
        view.Left = 3;
        view.Top = 4;
        view.FitRect(c.a, c.b);
        EXPECT_EQ(view.XScale, 1.0);
        EXPECT_EQ(view.Left, 3.0);
        EXPECT_EQ(view.Top, 4.0);
    }
}

TEST(ViewPort, SetTextFontMakesTheAverageCharacterStandardWidth) {
    TTestView t;
    t.view.TextAspect = 1.0;
    t.view.SetTextFont("Courier New");
    // The recorded average width is 0.6 of the height and the standard is 0.9375, so the aspect is
    // 0.9375 / 0.6 = 1.5625.
    EXPECT_DOUBLE_EQ(t.view.TextAspect, 1.5625); // recording fonts: 60 pixels at 100
    EXPECT_EQ(t.canvas.Font().face, "Courier New");
}

TEST(DrawView, ZoomFitSetsTheHomeWindow) {
    TFitted f;
    EXPECT_DOUBLE_EQ(f.view.XScale, 0.392);
    EXPECT_DOUBLE_EQ(f.view.HomeLeft, f.view.Left);
    EXPECT_NEAR(f.view.HomeRight, 500 / 0.392 + f.view.Left, 1e-9);
    EXPECT_NEAR(f.view.HomeBottom, f.view.Top - 400 / 0.392, 1e-9);
    EXPECT_EQ(f.scroll.horzRange, 500);
    EXPECT_EQ(f.scroll.vertRange, 400);
}

TEST(DrawView, ZoomInAndOutAboutTheCentre) {
    TFitted f;
    const TPoint2 centre = f.view.DeviceToWorld({250, 200});
    f.view.ZoomIn();
    EXPECT_DOUBLE_EQ(f.view.XScale, 0.392 * 1.5);
    const TPoint2 after = f.view.DeviceToWorld({250, 200});
    EXPECT_NEAR(after.x, centre.x, 1e-9);
    EXPECT_NEAR(after.y, centre.y, 1e-9);
    // The ranges grow with the scale: 500 x 1.5 = 750 and 400 x 1.5 = 600. Holding the centre puts
    // the bars at half the excess, (750 - 500) / 2 = 125 and (600 - 400) / 2 = 100.
    EXPECT_EQ(f.scroll.horzRange, 750);
    EXPECT_EQ(f.scroll.vertRange, 600);
    EXPECT_EQ(f.scroll.horzPos, 125);
    EXPECT_EQ(f.scroll.vertPos, 100);
    // Painting has to be enabled again once the zoom is done, or the window would stay stale.
    EXPECT_TRUE(f.scroll.paintEnabled);
    EXPECT_GE(f.scroll.invalidated, 1);

    f.view.ZoomOut();
    EXPECT_NEAR(f.view.XScale, 0.392, 1e-12);
    EXPECT_NEAR(f.view.Left, f.view.HomeLeft, 1e-9);
}

TEST(DrawView, ZoomingOutAFittedViewRefitsIt) {
    TFitted f;
    // Dividing by 1.5 would give about 0.261, smaller than the home view, so the fit is restored
    // instead.
    f.view.ZoomOut();
    EXPECT_DOUBLE_EQ(f.view.XScale, 0.392);
    EXPECT_DOUBLE_EQ(f.view.Left, f.view.HomeLeft);
    EXPECT_EQ(f.scroll.horzRange, 500);
    EXPECT_GE(f.scroll.repainted, 1);
}

TEST(DrawView, ZoomLimits) {
    TFitted f;
    f.view.XScale = 700;
    f.view.YScale = -700;
    f.view.ZoomIn(); // 1050 > 1000
    EXPECT_EQ(f.view.XScale, 700.0);
    f.view.ZoomInAt({10, 10}, true);
    EXPECT_EQ(f.view.XScale, 700.0);
    f.view.XScale = 0.0014;
    f.view.YScale = -0.0014;
    // This scale is far below the fitted one, yet it stays as it is: the lower limit refuses the
    // step outright instead of refitting.
    f.view.ZoomOut(); // 0.00093 < 0.001
    EXPECT_EQ(f.view.XScale, 0.0014);
    f.view.ZoomOutAt({10, 10}, false);
    EXPECT_EQ(f.view.XScale, 0.0014);
}

TEST(DrawView, ZoomAtKeepsOrCentresThePoint) {
    {
        TFitted f;
        const TDevPoint cursor{100, 300};
        const TPoint2 under = f.view.DeviceToWorld(cursor);
        // With true the world point stays under the cursor; with false, as in the second block, it
        // moves to the middle of the window. The cursor is off centre so that the two results
        // differ.
        f.view.ZoomInAt(cursor, true);
        const TPoint2 after = f.view.DeviceToWorld(cursor);
        EXPECT_NEAR(after.x, under.x, 1e-9);
        EXPECT_NEAR(after.y, under.y, 1e-9);
    }
    {
        TFitted f;
        const TDevPoint cursor{100, 300};
        const TPoint2 under = f.view.DeviceToWorld(cursor);
        f.view.ZoomInAt(cursor, false);
        const TPoint2 centre = f.view.DeviceToWorld({250, 200});
        EXPECT_NEAR(centre.x, under.x, 1e-9);
        EXPECT_NEAR(centre.y, under.y, 1e-9);
    }
}

TEST(DrawView, SyncToScrollFollowsVisibleBars) {
    TFitted f;
    // Zooming in makes both ranges exceed the client size; without visible bars the positions set
    // below would not count.
    f.view.ZoomIn();
    f.scroll.horzPos = 200;
    f.scroll.vertPos = 50;
    f.view.SyncToScroll();
    EXPECT_NEAR(f.view.Left, f.view.HomeLeft + 200 / f.view.XScale, 1e-9);
    // YScale is negative, so adding 50 / YScale lowers Top as the bar moves down. The home corner
    // ends up 200 pixels left of the window and 50 above it.
    EXPECT_NEAR(f.view.Top, f.view.HomeTop + 50 / f.view.YScale, 1e-9);
    EXPECT_EQ(f.view.WorldToDevice({f.view.HomeLeft, f.view.HomeTop}), (TDevPoint{-200, -50}));
}

TEST(DrawView, OneCaretAtATime) {
    TFitted f;
    f.view.ShowCaret(2, 10, 5, 5);
    // A second request while a caret exists creates nothing.
    f.view.ShowCaret(2, 10, 5, 5);
    EXPECT_EQ(f.scroll.caretsMade, 1);
    EXPECT_TRUE(TDrawView::CaretExists());
    // CaretExists is asked of the class, not of one view, so a caret left behind could affect
    // other tests.
    f.view.DestroyCaret();
    EXPECT_FALSE(TDrawView::CaretExists());
}
