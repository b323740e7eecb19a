// The register's commands: File > "Open from &Model ...", View > "&Drawing Register ...", and the
// Options items that keep the register on top, show nested pieces and edit the status codes.
#include "command.h"
#include "menus.h"

#include "drawreg.h"
#include "mainform.h"
#include "selectmodeldlg.h"
#include "statusforms.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>

namespace {

// Hides the register, shows the model chooser and, on OK, makes the chosen model current and
// shows the register.
void OpenFromModel(TMainForm& main) {
    main.CloseSplash();
    TDrawRegForm* reg = main.DrawRegister();
    reg->hide();
    // Runs before the chooser is shown, so it also takes effect when the user cancels.
    reg->SetZipMode(0);
    TSelectModelDlg* chooser = main.SelectModelDlg();
    // The chooser is modal. On cancel the current model is left alone, but the register stays
    // hidden and its zip mode stays 0.
    if (chooser->exec() != QDialog::Accepted)
        return;
    // The model has to be set before ShowRegister, so that the register comes up with the new
    // model current and not the previous one.
    main.SetModel(chooser->ModelFolder());
    reg->ShowRegister();
}

class TFileOpenFromModel : public TCommand {
public:
    static constexpr const char* Name = "FileOpenFromModel";
    explicit TFileOpenFromModel(TMainForm& main) : TCommand(main, "Open from &Model ...") {
        Action()->setIcon(main.style()->standardIcon(QStyle::SP_DirOpenIcon));
        Action()->setToolTip("Open Model");
    }
    void Execute() override { OpenFromModel(Main()); }
};

// Brings up the register of whatever is open, be it a model or a package; F2 is the shortcut.
class TViewDrawingRegister : public TCommand {
public:
    static constexpr const char* Name = "ViewDrawingRegister";
    explicit TViewDrawingRegister(TMainForm& main)
        : TCommand(main, "&Drawing Register ...", QKeySequence(Qt::Key_F2)) {
        Action()->setIcon(main.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        Action()->setToolTip("Drawing Register");
    }
    void Execute() override {
        TMainForm& main = Main();
        // Either path is enough to show the register. With both empty the chooser is offered
        // first, and it shows the register itself after OK. Enabled is false in just that case, so
        // this branch serves a call of Execute that does not go by the enabled state.
        if (!main.ModelPath.empty() || !main.PackagePath.empty())
            main.DrawRegister()->ShowRegister();
        else
            OpenFromModel(main);
    }
    bool Enabled(const TMenuState&) const override {
        return !Main().ModelPath.empty() || !Main().PackagePath.empty();
    }
};

class TOptionsKeepRegisterOnTop : public TCommand {
public:
    static constexpr const char* Name = "OptionsKeepRegisterOnTop";
    explicit TOptionsKeepRegisterOnTop(TMainForm& main) : TCommand(main, "&Keep Register On Top") {
        Action()->setCheckable(true);
    }
    // ToggleOnTop returns the state it arrived at, and that is written to the action. The check
    // mark thus follows the window, whatever state the click left on the action.
    void Execute() override { Action()->setChecked(Main().DrawRegister()->ToggleOnTop()); }
    // Read from the window's own flags, as there is no stored option to compare with. The item is
    // unchecked while no register exists.
    std::optional<bool> Checked() const override {
        const TDrawRegForm* reg = Main().DrawRegister();
        return reg && (reg->windowFlags() & Qt::WindowStaysOnTopHint);
    }
};

class TOptionsShowNested : public TCommand {
public:
    static constexpr const char* Name = "OptionsShowNested";
    explicit TOptionsShowNested(TMainForm& main) : TCommand(main, "Show &Nested Pieces") {
        Action()->setCheckable(true);
    }
    // The option is stored first because RefreshPage takes no argument; a refresh before the
    // assignment would come too early for the new setting.
    void Execute() override {
        Main().Options.showNested = Action()->isChecked();
        Main().DrawRegister()->RefreshPage();
    }
    std::optional<bool> Checked() const override { return Main().Options.showNested; }
};

class TOptionsStatusCodes : public TCommand {
public:
    static constexpr const char* Name = "OptionsStatusCodes";
    explicit TOptionsStatusCodes(TMainForm& main) : TCommand(main, "Drawing S&tatus Codes ...") {}
    // Modal: control returns here only when the form is closed.
    void Execute() override { Main().StatusCodesForm()->exec(); }
};

} // namespace

void AddRegisterFileItems(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TFileOpenFromModel>(main).Action());
}

void AddRegisterViewItems(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TViewDrawingRegister>(main).Action());
}

// These two items open the Options menu. AddOptionsMenu calls this first and puts its own
// separator after them.
void AddRegisterOptionItems(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TOptionsKeepRegisterOnTop>(main).Action());
    menu.addAction(commands.Add<TOptionsShowNested>(main).Action());
}

// Kept apart from AddRegisterOptionItems because the item stands further down the Options menu,
// after the print switches.
void AddStatusCodesItem(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TOptionsStatusCodes>(main).Action());
}
