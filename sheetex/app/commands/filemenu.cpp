// File menu: open, close, printing, metafile export and exit.
#include "command.h"
#include "menus.h"

#include "childform.h"
#include "commandline.h"
#include "dialogs.h"
#include "drawing.h"
#include "mainform.h"
#include "metafileexport.h"
#include "packagecommands.h"
#include "printing.h"

#include <QAction>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>

namespace {

// Opening starts from an empty state: windows, register and package are closed before the file
// dialog appears, and the chosen path then decides between a drawing and a package.
class TFileOpen : public TCommand {
public:
    static constexpr const char* Name = "FileOpen";
    explicit TFileOpen(TMainForm& main) : TCommand(main, "&Open ...") {
        Action()->setIcon(main.style()->standardIcon(QStyle::SP_DialogOpenButton));
        Action()->setToolTip("Open File");
    }
    void Execute() override {
        TMainForm& main = Main();
        main.CloseSplash();
        main.CloseAllWindows();
        // A false answer ends the command with the package still in place, but the windows are
        // already closed by then.
        if (!AskSavePackage(main))
            return;
        // The register's callbacks can be unset, and calling an empty std::function would throw,
        // so each is tested first.
        if (main.Package().Register.close)
            main.Package().Register.close();
        // The package is given up before a file is chosen, so cancelling the dialog below does not
        // bring it back.
        main.SetPackage("");
        ReleasePackage(main);
        const QString name = QFileDialog::getOpenFileName(
            &main, "Open", QString::fromStdString(main.Package().dialogFolder), OpenFileFilter());
        if (name.isEmpty())
            return;
        const std::string path = name.toStdString();
        const std::string lower = LowerAscii(path);
        // Tests a lower-case copy for the same extensions as ClassifyCommandLine, drawings first.
        // They match anywhere in the path, so "jobs.zip/a.dxf" opens as a drawing. There is no
        // model folder case here: anything else gets the message below.
        auto has = [&](const char* part) { return lower.find(part) != std::string::npos; };
        if (has(".kdw") || has(".flx") || has(".dxf")) {
            // Model and package are cleared before the drawing opens, so it does not open under an
            // earlier model.
            main.SetModel("");
            main.SetPackage("");
            main.OpenDrawing(path);
        } else if (has(".kdz") || has(".zip")) {
            // The register is shown only when the package did open.
            if (OpenPackage(main, path) && main.Package().Register.show)
                main.Package().Register.show();
        } else {
            Dialogs().Message("File Type not recognized !", "");
        }
    }
};

// The active drawing's mark-up goes to its annotation file.
class TFileSave : public TCommand {
public:
    static constexpr const char* Name = "FileSave";
    explicit TFileSave(TMainForm& main) : TCommand(main, "&Save") {}
    void Execute() override {
        if (TChildForm* child = Main().ActiveDrawingWindow())
            child->SaveChanges();
    }
    // Decides whether the item shows at all; Enabled builds on it and also asks for unsaved
    // changes.
    bool Visible(const TMenuState& state) const override {
        return state.anyWindow && state.drawingWindow;
    }
    bool Enabled(const TMenuState& state) const override {
        // Going through Visible means the window is looked up only when the state reports a
        // drawing window; the null test below covers both ways of having none.
        const TChildForm* child = Visible(state) ? Main().ActiveDrawingWindow() : nullptr;
        return child && child->Drawing()->Modified;
    }
};

class TFileClose : public TCommand {
public:
    static constexpr const char* Name = "FileClose";
    explicit TFileClose(TMainForm& main) : TCommand(main, "&Close") {}
    // Acts on whichever window is active, which need not show a drawing; the rules below therefore
    // look at anyWindow alone.
    void Execute() override { Main().MdiArea()->closeActiveSubWindow(); }
    bool Enabled(const TMenuState& state) const override { return state.anyWindow; }
    bool Visible(const TMenuState& state) const override { return state.anyWindow; }
};

// The printing commands act on the active drawing window and show only with one.
class TDrawingWindowCommand : public TCommand {
public:
    using TCommand::TCommand;
    // Follows Visible through the virtual call, so a derived command that overrides Visible alone
    // changes both rules.
    bool Enabled(const TMenuState& state) const override { return Visible(state); }
    bool Visible(const TMenuState& state) const override {
        return state.anyWindow && state.drawingWindow;
    }
};

class TFilePrint : public TDrawingWindowCommand {
public:
    static constexpr const char* Name = "FilePrint";
    explicit TFilePrint(TMainForm& main) : TDrawingWindowCommand(main, "&Print ...") {
        // The icon comes from the desktop's theme and is empty where the theme has none.
        Action()->setIcon(QIcon::fromTheme("document-print"));
        Action()->setToolTip("Print");
    }
    void Execute() override { PrintActiveDrawing(Main()); }
};

class TFilePrintPreview : public TDrawingWindowCommand {
public:
    static constexpr const char* Name = "FilePrintPreview";
    explicit TFilePrintPreview(TMainForm& main)
        : TDrawingWindowCommand(main, "Print Pre&view ...") {}
    void Execute() override { PreviewActiveDrawing(Main()); }
};

class TFilePrintSetup : public TDrawingWindowCommand {
public:
    static constexpr const char* Name = "FilePrintSetup";
    explicit TFilePrintSetup(TMainForm& main) : TDrawingWindowCommand(main, "P&rint Setup ...") {}
    void Execute() override { PrintSetup(Main()); }
};

class TFileExportMetafile : public TDrawingWindowCommand {
public:
    static constexpr const char* Name = "FileExportMetafile";
    explicit TFileExportMetafile(TMainForm& main)
        : TDrawingWindowCommand(main, "E&xport to Metafile") {}
    void Execute() override {
        // The window is looked up before the dialog, so no file name is asked for when there is
        // nothing to export.
        TChildForm* child = Main().ActiveDrawingWindow();
        if (!child)
            return;
        const std::string path =
            Dialogs().SaveFileName("Export to File", MetafileFilter().toStdString(), "emf");
        // With an empty name nothing is written.
        if (!path.empty())
            ExportDrawingMetafile(*child, path);
    }
};

class TFileExit : public TCommand {
public:
    static constexpr const char* Name = "FileExit";
    explicit TFileExit(TMainForm& main) : TCommand(main, "E&xit") {
        Action()->setIcon(main.style()->standardIcon(QStyle::SP_DialogCloseButton));
        Action()->setToolTip("Exit");
    }
    // Closing the window, rather than quitting the application, sends it a close event, which it
    // can refuse.
    void Execute() override { Main().close(); }
};

} // namespace

// Two semicolons separate the filters, and the first one is preselected. The filter only limits
// what the dialog lists: TFileOpen goes by the chosen path.
QString OpenFileFilter() {
    return "Drawings and Packages (*.kdw *.flx *.dxf *.kdz);;Quarrik Drawings (*.kdw *.flx);;"
           "Quarrik Drawing Packages (*.kdz);;DXF Drawings (*.dxf)";
}

// The order of the calls is the order of the menu. The register and package items are added by
// their own functions between these, into the same container, so their names must differ from the
// ones here or Add aborts.
void AddFileMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TFileOpen>(main).Action());
    AddRegisterFileItems(main, commands, menu);
    menu.addAction(commands.Add<TFileSave>(main).Action());
    menu.addAction(commands.Add<TFileClose>(main).Action());
    menu.addSeparator();
    AddPackageFileCommands(main, commands, menu);
    menu.addSeparator();
    menu.addAction(commands.Add<TFilePrint>(main).Action());
    menu.addAction(commands.Add<TFilePrintPreview>(main).Action());
    menu.addAction(commands.Add<TFilePrintSetup>(main).Action());
    menu.addAction(commands.Add<TFileExportMetafile>(main).Action());
    menu.addSeparator();
    menu.addAction(commands.Add<TFileExit>(main).Action());
}
