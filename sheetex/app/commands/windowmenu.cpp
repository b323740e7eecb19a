// Window menu: arranging, minimising, closing and fitting the drawing windows, followed by the
// list of open windows.
#include "command.h"
#include "menus.h"

#include "childform.h"
#include "mainform.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

// Every Window command needs at least one window.
class TWindowCommand : public TCommand {
public:
    using TCommand::TCommand;
    // Any open window will do here, whether or not it is a drawing window.
    bool Enabled(const TMenuState& state) const override { return state.anyWindow; }

protected:
    // Dereferences the pointer without a test, so the main window must have its MDI area before a
    // command uses this.
    QMdiArea& Area() const { return *Main().MdiArea(); }
};

class TWindowCascade : public TWindowCommand {
public:
    static constexpr const char* Name = "WindowCascade";
    explicit TWindowCascade(TMainForm& main) : TWindowCommand(main, "&Cascade") {}
    void Execute() override { Main().CascadeWindows(); }
};

class TWindowTileHorizontal : public TWindowCommand {
public:
    static constexpr const char* Name = "WindowTileHorizontal";
    explicit TWindowTileHorizontal(TMainForm& main) : TWindowCommand(main, "Tile &Horizontally") {}
    // The argument chooses the direction: true tiles horizontally, false vertically.
    void Execute() override { Main().TileWindows(true); }
};

class TWindowTileVertical : public TWindowCommand {
public:
    static constexpr const char* Name = "WindowTileVertical";
    explicit TWindowTileVertical(TMainForm& main) : TWindowCommand(main, "&Tile Vertically") {}
    void Execute() override { Main().TileWindows(false); }
};

class TWindowArrangeIcons : public TWindowCommand {
public:
    static constexpr const char* Name = "WindowArrangeIcons";
    explicit TWindowArrangeIcons(TMainForm& main) : TWindowCommand(main, "&Arrange Icons") {}
    // The minimized windows in a row along the bottom of the area.
    void Execute() override {
        // Left edge of the next icon; it grows by the width of each window placed, and windows
        // that are not minimized are skipped.
        int x = 0;
        const auto windows = Area().subWindowList();
        for (QMdiSubWindow* window : windows)
            if (window->isMinimized()) {
                // Subtracting the window's height puts its lower edge on the bottom of the
                // viewport. In a viewport 600 high, two icons of 160 by 30 go to (0, 570) and
                // (160, 570).
                window->move(x, Area().viewport()->height() - window->height());
                x += window->width();
            }
    }
};

class TWindowMinimizeAll : public TWindowCommand {
public:
    static constexpr const char* Name = "WindowMinimizeAll";
    explicit TWindowMinimizeAll(TMainForm& main) : TWindowCommand(main, "&Minimize All") {}
    void Execute() override {
        // The list is a copy in creation order, so minimizing cannot disturb the loop. It is
        // walked backwards, from the newest window to the oldest.
        const auto windows = Area().subWindowList();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            (*it)->showMinimized();
    }
};

class TWindowCloseAll : public TWindowCommand {
public:
    static constexpr const char* Name = "WindowCloseAll";
    explicit TWindowCloseAll(TMainForm& main) : TWindowCommand(main, "C&lose All") {}
    void Execute() override { Main().CloseAllWindows(); }
};

class TWindowFitAll : public TWindowCommand {
public:
    static constexpr const char* Name = "WindowFitAll";
    explicit TWindowFitAll(TMainForm& main) : TWindowCommand(main, "&Fit All") {}
    void Execute() override {
        // The same ZoomAll as View > Fit, applied to each drawing window and not just to the
        // active one.
        for (TChildForm* child : Main().DrawingWindows())
            child->ZoomAll();
    }
};

} // namespace

void AddWindowMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TWindowCascade>(main).Action());
    menu.addAction(commands.Add<TWindowTileHorizontal>(main).Action());
    menu.addAction(commands.Add<TWindowTileVertical>(main).Action());
    menu.addAction(commands.Add<TWindowArrangeIcons>(main).Action());
    menu.addAction(commands.Add<TWindowMinimizeAll>(main).Action());
    menu.addAction(commands.Add<TWindowCloseAll>(main).Action());
    menu.addAction(commands.Add<TWindowFitAll>(main).Action());

    // The open windows, numbered, the active one checked; made afresh each time the menu opens.
    QAction* separator = menu.addSeparator();
    // Hidden at first; the handler below shows it only when there are windows to list.
    separator->setVisible(false);
    // The group does two jobs. It keeps one window item checked at a time, and it remembers which
    // items were added, so that the next opening can remove exactly those and leave the fixed
    // commands alone.
    auto* list = new QActionGroup(&menu);
    // main and menu are captured by reference and must outlive the connection; separator and list
    // are local pointers and are copied. With the menu as context object, the connection ends when
    // the menu is destroyed.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&main, &menu, separator, list] {
        // Deleting an action takes it out of the group and the menu, so the loop runs over a copy
        // of the group's list.
        const auto old = list->actions();
        for (QAction* item : old)
            delete item;
        QMdiArea* area = main.MdiArea();
        const auto windows = area->subWindowList();
        separator->setVisible(!windows.isEmpty());
        int number = 1;
        for (QMdiSubWindow* window : windows) {
            // The first window, titled Plan, becomes "&1 Plan", with 1 as its access key. The
            // title is filled in last so that a "%1" within it is not taken for a placeholder. The
            // item keeps a plain pointer to its window, which is one more reason to remake the
            // list at each opening.
            QAction* item =
                menu.addAction(QString("&%1 %2").arg(number++).arg(window->windowTitle()),
                               [area, window] { area->setActiveSubWindow(window); });
            item->setCheckable(true);
            // If no window is active, activeSubWindow() is null and no item gets checked.
            item->setChecked(window == area->activeSubWindow());
            list->addAction(item);
        }
    });
}
