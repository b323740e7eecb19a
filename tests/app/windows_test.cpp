// Where drawing windows go: a new window's place, the Window menu's arrangements and start-up
// tiling.
#include "app_fixture.h"

#include "mdiarrange.h"

#include <QAction>
#include <QMdiArea>

namespace {

class WindowsTest : public AppTest {
protected:
    // The main window of a small screen, with three drawings open (B3 in front).
    TMainForm& MainWithThree() {
        TMainForm& main = Main();
        main.resize(1066, 666);
        for (const char* name : {"GA1.kdw", "B1.kdw", "B3.kdw"})
            main.OpenDrawing(File(name));
        return main;
    }
    QRect Area() const { return QRect(QPoint(0, 0), main_->MdiArea()->viewport()->size()); }
    void Trigger(const char* command) { main_->Commands().Action(command)->trigger(); }
};

TEST_F(WindowsTest, NewWindowsCascadeWhollyInsideTheArea) {
    TMainForm& main = MainWithThree();
    const auto windows = main.DrawingWindows();
    ASSERT_EQ(windows.size(), 3u);
    const int step = main.CascadeStep();
    ASSERT_GT(step, 10);
    for (size_t i = 0; i < windows.size(); ++i) {
        const QRect g = windows[i]->geometry();
        EXPECT_TRUE(Area().contains(g))
            << i << " " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        EXPECT_EQ(g.topLeft(), QPoint(int(i) * step, int(i) * step)) << i;
        EXPECT_GT(g.width(), Area().width() / 3) << i;
        // A landscape sheet: the client area is 140 wide to 100 high.
        const QRect client = windows[i]->contentsRect();
        EXPECT_NEAR(client.width() * 100.0 / client.height(), 140.0, 1.0) << i;
    }
    EXPECT_EQ(main.ActiveDrawingWindow(), windows.back());
}

TEST_F(WindowsTest, TileHorizontallyStacksFullWidthWindowsAndCascadeKeepsTheirSize) {
    TMainForm& main = MainWithThree();
    const auto windows = main.DrawingWindows(); // in opening order; B3 is in front
    const QRect area = Area();

    Trigger("WindowTileHorizontal");
    const int h = area.height() / 3;
    EXPECT_EQ(windows[2]->geometry(), QRect(0, 0, area.width(), h)); // the front one on top
    for (TChildForm* window : windows) {
        EXPECT_EQ(window->geometry().width(), area.width());
        EXPECT_EQ(window->geometry().height(), h);
    }
    EXPECT_NE(windows[0]->geometry().y(), windows[1]->geometry().y());

    Trigger("WindowTileVertical");
    for (TChildForm* window : windows) {
        EXPECT_EQ(window->geometry().width(), area.width() / 3);
        EXPECT_EQ(window->geometry().height(), area.height());
    }

    // Cascade: one size for all, well over half the area, each a title bar further down and
    // right; the front window ends in front, wholly inside.
    main.MdiArea()->setActiveSubWindow(windows[0]);
    Trigger("WindowCascade");
    const int step = main.CascadeStep();
    const QSize size = windows[0]->size();
    EXPECT_GT(size.width(), area.width() / 2);
    EXPECT_GT(size.height(), area.height() / 2);
    EXPECT_EQ(windows[0]->geometry().topLeft(), QPoint(2 * step, 2 * step));
    for (TChildForm* window : windows) {
        EXPECT_EQ(window->size(), size);
        EXPECT_TRUE(area.contains(window->geometry()));
    }
    EXPECT_EQ(main.MdiArea()->subWindowList(QMdiArea::StackingOrder).back(), windows[0]);
}

// Tiles fill the area; up to three windows tile horizontally as full-width rows.
TEST(MdiArrange, TilesCoverTheAreaInColumns) {
    const QSize area(900, 600);
    struct Case {
        int count;
        bool horizontal;
        int columns;
    } cases[] = {{1, true, 1}, {2, true, 1},  {3, true, 1},  {4, true, 2}, {5, true, 2},
                 {6, true, 2}, {2, false, 2}, {3, false, 3}, {5, false, 2}};
    for (const Case& c : cases) {
        const std::vector<QRect> tiles = TileRects(area, c.count, c.horizontal);
        ASSERT_EQ(int(tiles.size()), c.count);
        long long covered = 0;
        for (const QRect& tile : tiles) {
            EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(tile));
            EXPECT_EQ(tile.width(), area.width() / c.columns) << c.count << c.horizontal;
            covered += 1LL * tile.width() * tile.height();
        }
        EXPECT_GE(covered, 1LL * area.width() * area.height() * 98 / 100) << c.count;
        EXPECT_EQ(tiles.front().topLeft(), QPoint(0, 0));
    }
    // The cascade starts again at the top left after its last stagger.
    const int step = 25;
    const int staggers = 600 / (3 * step);
    EXPECT_EQ(CascadeRect(area, staggers, step).bottomRight(), QPoint(899, 599));
    EXPECT_EQ(CascadeRect(area, staggers + 1, step).topLeft(), QPoint(0, 0));
}

} // namespace
