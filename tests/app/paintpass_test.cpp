// The drawing window on big drawings: after a zoom the older picture shows at once and the exact
// one is drawn in slices between events; a scroll moves the picture and draws only the strip it
// uncovers. Whatever the way, the picture the window ends with is the one a whole pass draws.
#include "app_fixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <random>

namespace {

// Five thousand lines of many lengths and directions over (0, 0)-(1000, 1000), so that a slice
// of one run of entities never finishes the picture.
bool ManyLinesLoader(TDrawing& drawing, const std::string& path, bool) {
    TLayerDef* layer = drawing.AddLayer("0", 7, 0.001, 1);
    drawing.SetCurrentAttrs(layer, RGBColor(0, 0, 0), 0.0, 1);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0.0, 1000.0);
    std::uniform_real_distribution<double> step(-40.0, 40.0);
    for (int i = 0; i < 5000; ++i) {
        const TPoint2 a{at(random), at(random)};
        drawing.AddLine(a, {a.x + step(random), a.y + step(random)});
    }
    drawing.Name = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    return true;
}

// Pixels of a that b has neither at the same place nor at a neighbouring one.
int Misplaced(const QImage& a, const QImage& b) {
    int misplaced = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == a.pixel(x, y);
            misplaced += !near;
        }
    return misplaced;
}

class PaintPassTest : public AppTest {
protected:
    TScrollView& OpenBig() {
        SetDrawingLoader(ManyLinesLoader);
        TMainForm& main = Main();
        EXPECT_TRUE(main.OpenDrawing(File("BIG.kdw")));
        window_ = main.ActiveDrawingWindow();
        TScrollView& view = *window_->ScrollView();
        // Drawn in slices, each one run of entities long.
        window_->SetSlicedFrom(1000);
        view.SetSliceBudget(0);
        window_->ZoomAll();
        Settle(view);
        return view;
    }
    static void Settle(TScrollView& view) {
        for (int i = 0; i < 1000 && !view.PictureExact(); ++i)
            QCoreApplication::processEvents();
        view.viewport()->repaint();
        for (int i = 0; i < 1000 && !view.PictureExact(); ++i)
            QCoreApplication::processEvents();
    }
    void Wheel(TScrollView& view, int delta) {
        const QPoint at(view.ClientWidth() / 3, view.ClientHeight() / 3);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }
    // The picture a whole pass draws for the window's current view.
    QImage WholePass(TScrollView& view) {
        QImage image(view.Cache().size(), QImage::Format_RGB32);
        image.setDevicePixelRatio(view.Cache().devicePixelRatio());
        image.fill(view.Background());
        window_->PaintDrawing(image);
        return image;
    }
    TChildForm* window_ = nullptr;
};

TEST_F(PaintPassTest, AfterAZoomTheExactPictureIsDrawnInSlicesAndMatchesAWholePass) {
    TScrollView& view = OpenBig();
    // Two turns leave a fifth of the drawing in the window, which the pass draws by walking the
    // whole list; five leave a fiftieth, whose entities the pass finds first.
    for (const int turns : {2, 5}) {
        SCOPED_TRACE(turns);
        window_->ZoomAll();
        Settle(view);
        ASSERT_TRUE(view.PictureExact());
        Wheel(view, 120);
        // The wheel was answered with the older picture, scaled; the exact one is still coming.
        EXPECT_FALSE(view.PictureExact());
        EXPECT_TRUE(view.PassRunning());
        // A newer zoom drops the older pass.
        for (int turn = 1; turn < turns; ++turn)
            Wheel(view, 120);
        EXPECT_TRUE(view.PassRunning());
        for (int i = 0; i < 1000 && !view.PictureExact(); ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(view.PictureExact());
        const QImage sliced = view.Cache();
        EXPECT_EQ(sliced, WholePass(view));
    }
}

TEST_F(PaintPassTest, AScrollMovesThePictureAndDrawsOnlyTheUncoveredStrip) {
    TScrollView& view = OpenBig();
    Wheel(view, 120);
    Wheel(view, 120);
    Settle(view);
    ASSERT_TRUE(view.horizontalScrollBar()->maximum() > 0);
    for (const QPoint& step : {QPoint(37, 0), QPoint(0, 23), QPoint(-50, -11)}) {
        SCOPED_TRACE(step.x() * 1000 + step.y());
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + step.x());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + step.y());
        // Exact at once, with no pass.
        EXPECT_TRUE(view.PictureExact());
        EXPECT_FALSE(view.PassRunning());
        const QImage moved = view.Cache();
        const QImage whole = WholePass(view);
        // A line cut at the strip's edge may be stepped from another end, so a pixel of it can
        // land one over; a pixel that is nowhere near its place is a fault.
        EXPECT_EQ(Misplaced(moved, whole), 0);
        EXPECT_EQ(Misplaced(whole, moved), 0);
    }
}

TEST_F(PaintPassTest, ChangingTheDrawingDuringAPassDropsIt) {
    TScrollView& view = OpenBig();
    Wheel(view, 120);
    ASSERT_TRUE(view.PassRunning());
    window_->Drawing()->Clear();
    view.Invalidate();
    EXPECT_FALSE(view.PassRunning());
    Settle(view);
    EXPECT_EQ(view.Cache(), WholePass(view));
}

} // namespace
