// View menu: zooming the active drawing window, its layers and its external references.
#include "command.h"
#include "menus.h"

#include "childform.h"
#include "mainform.h"

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

// A magnifier with a sign in it, for the zoom buttons.
QIcon MagnifierIcon(const QString& text) {
    QPixmap pixmap(32, 32);
    // A new pixmap starts with undefined pixels; clearing it leaves everything outside the lens
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    // A single sign such as "+" is drawn 22 pixels high, but the two characters "[]" of Fit get 14
    // so that they fit across the lens, which is 20 pixels wide.
    font.setPixelSize(text.size() > 1 ? 14 : 22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawEllipse(QRectF(3, 3, 20, 20));
    // The handle starts on the rim: the circle has its centre at (13, 13) and radius 10, so its
    // lower right point at 45 degrees is about (20, 20).
    p.drawLine(QPointF(20, 20), QPointF(29, 29));
    p.drawText(QRectF(3, 3, 20, 20), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// A command on the active drawing window, enabled only while there is one.
class TActiveWindowCommand : public TCommand {
public:
    // The handler is a pointer to a TChildForm method, so a subclass consists of its texts and the
    // method to call.
    TActiveWindowCommand(TMainForm& main, const QString& text, const char* shortcut,
                         const QString& icon, void (TChildForm::*handler)())
        : TCommand(main, text, QKeySequence(shortcut)), handler_(handler) {
        Action()->setIcon(MagnifierIcon(icon));
    }
    void Execute() override {
        // The window is looked up at the time of the call and not kept. With no active drawing
        // window the command does nothing, even if Execute is called while it is disabled.
        if (TChildForm* child = Main().ActiveDrawingWindow())
            (child->*handler_)();
    }
    bool Enabled(const TMenuState& state) const override { return state.drawingWindow; }

private:
    void (TChildForm::*handler_)();
};

class TViewZoomIn : public TActiveWindowCommand {
public:
    static constexpr const char* Name = "ViewZoomIn";
    explicit TViewZoomIn(TMainForm& main)
        : TActiveWindowCommand(main, "Zoom &In", "Ctrl+I", "+", &TChildForm::ZoomIn) {}
};

class TViewZoomOut : public TActiveWindowCommand {
public:
    static constexpr const char* Name = "ViewZoomOut";
    explicit TViewZoomOut(TMainForm& main)
        : TActiveWindowCommand(main, "Zoom &Out", "Ctrl+O", "-", &TChildForm::ZoomOut) {}
};

class TViewFit : public TActiveWindowCommand {
public:
    static constexpr const char* Name = "ViewFit";
    // The brackets are only the sign in the icon; the window method behind Fit is ZoomAll, which
    // Window > Fit All also uses.
    explicit TViewFit(TMainForm& main)
        : TActiveWindowCommand(main, "&Fit", "Ctrl+F", "[]", &TChildForm::ZoomAll) {
        Action()->setToolTip("Fit Current View");
    }
};

// Three stacked sheets, for the layers button.
QIcon LayersIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    // Drawn from back to front so that each sheet covers part of the one below. The sheet for i =
    // 2 starts at y 20, i = 1 at 13 and i = 0 at 6; the last, the white one, ends up on top.
    for (int i = 2; i >= 0; --i) {
        p.setBrush(i == 0 ? Qt::white : Qt::lightGray);
        const int top = 6 + i * 7;
        p.drawPolygon(QPolygonF(
            {QPointF(16, top), QPointF(29, top + 6), QPointF(16, top + 12), QPointF(3, top + 6)}));
    }
    return QIcon(pixmap);
}

// A dialog on the active drawing window, enabled only while there is one.
class TActiveWindowDialog : public TCommand {
public:
    // Takes a QKeySequence instead of a string, so that a dialog without a shortcut can pass an
    // empty one, as XRefs does. The icon is left to the subclass.
    TActiveWindowDialog(TMainForm& main, const QString& text, const QKeySequence& shortcut,
                        void (TChildForm::*handler)())
        : TCommand(main, text, shortcut), handler_(handler) {}
    void Execute() override {
        if (TChildForm* child = Main().ActiveDrawingWindow())
            (child->*handler_)();
    }
    bool Enabled(const TMenuState& state) const override {
        // Asks for both flags, unlike TActiveWindowCommand, which goes by drawingWindow alone.
        return state.anyWindow && state.drawingWindow;
    }

private:
    void (TChildForm::*handler_)();
};

// The one dialog here with an icon and a tool tip, added after the base class has created the
// action.
class TViewLayers : public TActiveWindowDialog {
public:
    static constexpr const char* Name = "ViewLayers";
    explicit TViewLayers(TMainForm& main)
        : TActiveWindowDialog(main, "&Layers ...", QKeySequence("Ctrl+L"),
                              &TChildForm::ViewLayers) {
        Action()->setIcon(LayersIcon());
        Action()->setToolTip("View Layers");
    }
};

class TViewXRefs : public TActiveWindowDialog {
public:
    static constexpr const char* Name = "ViewXRefs";
    explicit TViewXRefs(TMainForm& main)
        : TActiveWindowDialog(main, "&XRefs ...", QKeySequence(), &TChildForm::ViewXRefs) {}
};

} // namespace

// The order of the calls is the order in the menu. The zoom and dialog items come first, then a
// fixed separator and the register item. The package item comes last and brings its own separator,
// which disappears with it.
void AddViewMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TViewZoomIn>(main).Action());
    menu.addAction(commands.Add<TViewZoomOut>(main).Action());
    menu.addAction(commands.Add<TViewFit>(main).Action());
    menu.addAction(commands.Add<TViewLayers>(main).Action());
    menu.addAction(commands.Add<TViewXRefs>(main).Action());
    menu.addSeparator();
    AddRegisterViewItems(main, commands, menu);
    AddPackageViewCommands(main, commands, menu);
}
