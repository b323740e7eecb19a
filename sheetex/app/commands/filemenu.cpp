// File menu: open, close, printing, metafile export and exit.
#include "command.h"
#include "menus.h"

#include "childform.h"
#include "commandline.h"
#include "dialogs.h"
#include "mainform.h"
#include "metafileexport.h"
#include "printing.h"

#include <QAction>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>

namespace {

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
        const QString name =
            QFileDialog::getOpenFileName(&main, "Open", QString(), OpenFileFilter());
        if (name.isEmpty())
            return;
        const std::string path = name.toStdString();
        const std::string lower = LowerAscii(path);
        auto has = [&](const char* part) { return lower.find(part) != std::string::npos; };
        if (has(".kdw") || has(".flx") || has(".dxf")) {
            main.SetModel("");
            main.SetPackage("");
            main.OpenDrawing(path);
        } else {
            Dialogs().Message("File Type not recognized !", "");
        }
    }
};

class TFileClose : public TCommand {
public:
    static constexpr const char* Name = "FileClose";
    explicit TFileClose(TMainForm& main) : TCommand(main, "&Close") {}
    void Execute() override { Main().MdiArea()->closeActiveSubWindow(); }
    bool Enabled(const TMenuState& state) const override { return state.anyWindow; }
    bool Visible(const TMenuState& state) const override { return state.anyWindow; }
};

// The printing commands act on the active drawing window and show only with one.
class TDrawingWindowCommand : public TCommand {
public:
    using TCommand::TCommand;
    bool Enabled(const TMenuState& state) const override { return Visible(state); }
    bool Visible(const TMenuState& state) const override {
        return state.anyWindow && state.drawingWindow;
    }
};

class TFilePrint : public TDrawingWindowCommand {
public:
    static constexpr const char* Name = "FilePrint";
    explicit TFilePrint(TMainForm& main) : TDrawingWindowCommand(main, "&Print ...") {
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
        TChildForm* child = Main().ActiveDrawingWindow();
        if (!child)
            return;
        const std::string path =
            Dialogs().SaveFileName("Export to File", MetafileFilter().toStdString(), "emf");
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
    void Execute() override { Main().close(); }
};

} // namespace

QString OpenFileFilter() {
    // Packages join the list when they can be opened.
    return "Drawings (*.kdw *.flx *.dxf);;Quarrik Drawings (*.kdw *.flx);;DXF Drawings (*.dxf)";
}

void AddFileMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<TFileOpen>(main).Action());
    AddRegisterFileItems(main, commands, menu);
    menu.addAction(commands.Add<TFileClose>(main).Action());
    menu.addSeparator();
    menu.addAction(commands.Add<TFilePrint>(main).Action());
    menu.addAction(commands.Add<TFilePrintPreview>(main).Action());
    menu.addAction(commands.Add<TFilePrintSetup>(main).Action());
    menu.addAction(commands.Add<TFileExportMetafile>(main).Action());
    menu.addSeparator();
    menu.addAction(commands.Add<TFileExit>(main).Action());
}
