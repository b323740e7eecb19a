// Tool menu: the mouse tool of every drawing window. The tool commands form one group of which
// one is down, on the tool bar as in the menu.
#include "command.h"
#include "menus.h"

#include "cursors.h"
#include "mainform.h"
#include "markuptools.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>

namespace {

// Base of the tool buttons. A subclass names its tool through Tool(), and the button is down while
// that tool is the current one, however it became current.
class TToolCommand : public TCommand {
public:
    TToolCommand(TMainForm& main, const QString& text, const char* shortcut, const QIcon& icon)
        : TCommand(main, text, QKeySequence(shortcut)) {
        Action()->setCheckable(true);
        Action()->setIcon(icon);
    }
    std::optional<bool> Checked() const override {
        // The first test matters when no tool is current: if Tool() were null as well, the
        // comparison alone would be true and the button would show as down.
        return Main().CurrentTool() && Main().CurrentTool() == Tool();
    }
    // The tool the command makes current.
    virtual TDrawTool* Tool() const = 0;
};

// The cursor shapes serve as the tool pictures.
QIcon CursorIcon(int number) {
    // ToolCursor answers with the plain arrow for a shape that is not registered yet, and a
    // built-in cursor has no pixmap. RegisterCursors therefore has to run before the menu is
    // built, or the icons come out empty.
    return QIcon(ToolCursor(number).pixmap());
}

class TToolZoom : public TToolCommand {
public:
    static constexpr const char* Name = "ToolZoom";
    explicit TToolZoom(TMainForm& main)
        : TToolCommand(main, "&Zoom", "Ctrl+Z", CursorIcon(crMagnify)) {}
    void Execute() override { Main().SetZoomTool(); }
    // Zoom and pan need a drawing window, while mark-up and select go by the separate markup flag.
    bool Enabled(const TMenuState& state) const override { return state.drawingWindow; }
    TDrawTool* Tool() const override { return Main().ZoomTool(); }
};

class TToolPan : public TToolCommand {
public:
    static constexpr const char* Name = "ToolPan";
    explicit TToolPan(TMainForm& main) : TToolCommand(main, "&Pan", "Ctrl+P", CursorIcon(crHand)) {}
    void Execute() override { Main().SetPanTool(); }
    bool Enabled(const TMenuState& state) const override { return state.drawingWindow; }
    TDrawTool* Tool() const override { return Main().PanTool(); }
};

// Any mark-up tool current keeps the button down.
class TToolMarkup : public TToolCommand {
public:
    static constexpr const char* Name = "ToolMarkup";
    explicit TToolMarkup(TMainForm& main)
        : TToolCommand(main, "&Mark-Up", "Ctrl+M", CursorIcon(crPen)) {}
    void Execute() override { Main().SetMarkupTool(); }
    bool Enabled(const TMenuState& state) const override { return state.markup; }
    // Replaces the comparison in the base class, which would match the text tool alone. Contains
    // accepts the other mark-up tools too, and without a tool set the button is up.
    std::optional<bool> Checked() const override {
        return Main().MarkupTools() && Main().MarkupTools()->Contains(Main().CurrentTool());
    }
    // The text tool stands for the whole set here. The result is null while there is no set, so a
    // caller has to test it.
    TDrawTool* Tool() const override {
        return Main().MarkupTools() ? &Main().MarkupTools()->Text : nullptr;
    }
};

class TToolSelect : public TToolCommand {
public:
    static constexpr const char* Name = "ToolSelect";
    explicit TToolSelect(TMainForm& main)
        : TToolCommand(main, "&Select", "Ctrl+S", main.style()->standardIcon(QStyle::SP_ArrowUp)) {}
    void Execute() override { Main().SetSelectTool(); }
    // Only mark-up can be selected.
    bool Enabled(const TMenuState& state) const override { return state.markup; }
    TDrawTool* Tool() const override { return Main().SelectTool(); }
};

} // namespace

void AddToolMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    // The main window is the parent and so deletes the group. Being exclusive, the group raises
    // the other buttons when one goes down, which works because TToolCommand makes each action
    // checkable.
    auto* group = new QActionGroup(&main);
    group->setExclusive(true);
    // The same action object goes into both the group and the menu, so checking it in one place
    // shows in the other.
    auto add = [&](TCommand& command) {
        group->addAction(command.Action());
        menu.addAction(command.Action());
    };
    add(commands.Add<TToolZoom>(main));
    add(commands.Add<TToolPan>(main));
    add(commands.Add<TToolMarkup>(main));
    add(commands.Add<TToolSelect>(main));
}
