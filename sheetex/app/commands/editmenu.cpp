// Edit menu: the active drawing's mark-up through the clipboard.
#include "command.h"
#include "menus.h"

#include "childform.h"
#include "drawing.h"
#include "drawkdw.h"
#include "mainform.h"
#include "markupclipboard.h"
#include "markupfiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMenu>

namespace {

class TEditCommand : public TCommand {
public:
    TEditCommand(TMainForm& main, const QString& text, const char* shortcut)
        : TCommand(main, text, QKeySequence(shortcut)) {}

protected:
    // The active drawing window, when the rules let the command act on it.
    TChildForm* Child(const TMenuState& state) const {
        return state.anyWindow && state.drawingWindow ? Main().ActiveDrawingWindow() : nullptr;
    }
};

class TEditCut : public TEditCommand {
public:
    static constexpr const char* Name = "EditCut";
    explicit TEditCut(TMainForm& main) : TEditCommand(main, "Cu&t", "Ctrl+X") {}
    void Execute() override {
        if (TChildForm* child = Main().ActiveDrawingWindow())
            child->CutToClipboard();
    }
    bool Enabled(const TMenuState& state) const override {
        const TChildForm* child = Child(state);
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
        return Child(state) && state.markup &&
               HoldsMarkupText(QApplication::clipboard()->mimeData());
    }
};

} // namespace

void AddEditMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TEditCut>(main).Action());
    menu.addAction(commands.Add<TEditCopy>(main).Action());
    menu.addAction(commands.Add<TEditPaste>(main).Action());
    // Paste follows what the clipboard holds.
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &main,
                     [&main] { main.UpdateMenuItems(); });
}
