// Edit menu: the active drawing's mark-up through the clipboard.
#include "command.h"
#include "menus.h"

#include "childform.h"
#include "drawing.h"
#include "drawkdw.h"
#include "mainform.h"
#include "markupclipboard.h"
#include "markupfiles.h"
#include "scrollview.h"
#include "statusforms.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMenu>

namespace {

// Base of the Edit commands. An empty shortcut text gives an empty key sequence, for which
// TCommand sets no shortcut.
class TEditCommand : public TCommand {
public:
    TEditCommand(TMainForm& main, const QString& text, const char* shortcut)
        : TCommand(main, text, QKeySequence(shortcut)) {}

protected:
    // The active drawing window, when the rules let the command act on it.
    TChildForm* Child(const TMenuState& state) const {
        // The window is asked for only when both flags are set. Callers still test the result for
        // null.
        return state.anyWindow && state.drawingWindow ? Main().ActiveDrawingWindow() : nullptr;
    }
};

// Cut takes mark-up away from the drawing, so its rule is stricter than Copy's.
class TEditCut : public TEditCommand {
public:
    static constexpr const char* Name = "EditCut";
    explicit TEditCut(TMainForm& main) : TEditCommand(main, "Cu&t", "Ctrl+X") {}
    void Execute() override {
        // Execute looks up the active window afresh and does nothing without one; it does not rely
        // on an earlier Enabled.
        if (TChildForm* child = Main().ActiveDrawingWindow())
            child->CutToClipboard();
    }
    bool Enabled(const TMenuState& state) const override {
        const TChildForm* child = Child(state);
        // The cast gives null for a drawing that is not a TKDWDrawing, and the command is then
        // disabled. A mark-up layer with at least one selected item on it is needed as well.
        const auto* kdw = child ? dynamic_cast<const TKDWDrawing*>(child->Drawing()) : nullptr;
        return kdw && child->MarkupLayer() && SelectedMarkupCount(*kdw, *child->MarkupLayer()) > 0;
    }
};

class TEditCopy : public TEditCommand {
public:
    static constexpr const char* Name = "EditCopy";
    explicit TEditCopy(TMainForm& main) : TEditCommand(main, "&Copy", "Ctrl+C") {}
    void Execute() override {
        if (TChildForm* child = Main().ActiveDrawingWindow())
            child->CopyToClipboard();
    }
    bool Enabled(const TMenuState& state) const override {
        const TChildForm* child = Child(state);
        // Any selection will do here, on whatever layer and in whatever type of drawing.
        return child && child->Drawing()->SelectionCount() > 0;
    }
};

class TEditPaste : public TEditCommand {
public:
    static constexpr const char* Name = "EditPaste";
    explicit TEditPaste(TMainForm& main) : TEditCommand(main, "&Paste", "Ctrl+V") {}
    void Execute() override {
        if (TChildForm* child = Main().ActiveDrawingWindow())
            child->PasteFromClipboard();
    }
    bool Enabled(const TMenuState& state) const override {
        // The clipboard is looked at last, only when a drawing window is active and open for
        // mark-up.
        return Child(state) && state.markup &&
               HoldsMarkupText(QApplication::clipboard()->mimeData());
    }
};

class TEditSelectAll : public TEditCommand {
public:
    static constexpr const char* Name = "EditSelectAll";
    explicit TEditSelectAll(TMainForm& main) : TEditCommand(main, "&Select All", "") {}
    void Execute() override {
        if (TChildForm* child = Main().ActiveDrawingWindow()) {
            // The steps build on each other: the selection changes first, then the view is marked
            // for repainting, and the menu is updated because the rules of Cut and Copy depend on
            // the selection.
            child->Drawing()->SelectAll();
            child->ScrollView()->Invalidate();
            Main().UpdateMenuItems();
        }
    }
    bool Enabled(const TMenuState& state) const override { return Child(state) != nullptr; }
};

// The status dialog of the active drawing of a package under review.
class TEditDrawingStatus : public TEditCommand {
public:
    static constexpr const char* Name = "EditDrawingStatus";
    explicit TEditDrawingStatus(TMainForm& main) : TEditCommand(main, "Drawing S&tatus ...", "") {}
    void Execute() override {
        // The package-wide state comes from the main window, the drawing from the child, so the
        // dialog gets both.
        if (TChildForm* child = Main().ActiveDrawingWindow())
            EditWindowStatus(Main(), *child);
    }
    bool Enabled(const TMenuState& state) const override {
        return Child(state) && (Main().ZipMode == 2 || Main().ZipMode == 3);
    }
};

} // namespace

// Each Add registers the command and returns it, so its action can go straight into the menu. The
// order of the calls is the order of the menu items. A second call with the same container would
// abort on the repeated names.
void AddEditMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TEditCut>(main).Action());
    menu.addAction(commands.Add<TEditCopy>(main).Action());
    menu.addAction(commands.Add<TEditPaste>(main).Action());
    menu.addAction(commands.Add<TEditSelectAll>(main).Action());
    menu.addAction(commands.Add<TEditDrawingStatus>(main).Action());
    // Paste follows what the clipboard holds.
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &main,
                     [&main] { main.UpdateMenuItems(); });
}
