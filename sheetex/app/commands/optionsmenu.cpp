// Options menu: display and print options, the screen font and saving the settings.
#include "command.h"
#include "menus.h"

#include "childform.h"
#include "mainform.h"
#include "scrollview.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>

namespace {

// The option, not the menu item, holds the truth: Execute passes the wanted state to the main
// window, and Checked reports the stored option back for the check mark.
class TOptionsShowColours : public TCommand {
public:
    static constexpr const char* Name = "OptionsShowColours";
    explicit TOptionsShowColours(TMainForm& main) : TCommand(main, "Show &Colours") {
        Action()->setCheckable(true);
    }
    // Qt flips a checkable action before it emits triggered, so isChecked() is already the state
    // the user asked for and must not be inverted here.
    void Execute() override { Main().SetShowColours(Action()->isChecked()); }
    std::optional<bool> Checked() const override { return Main().Options.showColours; }
};

class TOptionsPaperColour : public TCommand {
public:
    static constexpr const char* Name = "OptionsPaperColour";
    explicit TOptionsPaperColour(TMainForm& main) : TCommand(main, "&Paper Colour ...") {}
    void Execute() override {
        TMainForm& main = Main();
        // The same condition as in Enabled, repeated so that a direct call of Execute has no
        // effect while colours are off.
        if (!main.Options.showColours)
            return;
        // The option packs the colour with red in the lowest byte, then green, then blue. For
        // example 0x0080FF is taken apart into red 255, green 128 and blue 0.
        const TColor c = TColor(main.Options.paperColour);
        const QColor chosen = QColorDialog::getColor(
            QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), &main,
            "Paper Colour");
        // A cancelled colour dialog returns an invalid QColor; the stored colour and the windows
        // then stay as they were.
        if (!chosen.isValid())
            return;
        main.Options.paperColour = long(RGBColor(chosen.red(), chosen.green(), chosen.blue()));
        // ApplyPaper takes no colour, so the option has to be stored before the windows are told.
        for (TChildForm* child : main.DrawingWindows())
            child->ApplyPaper();
    }
    bool Enabled(const TMenuState&) const override { return Main().Options.showColours; }
};

class TOptionsFont : public TCommand {
public:
    static constexpr const char* Name = "OptionsFont";
    explicit TOptionsFont(TMainForm& main) : TCommand(main, "&Font ...") {}
    void Execute() override {
        TMainForm& main = Main();
        bool ok = false;
        const QFont current(QString::fromStdString(main.Options.fontName), main.Options.fontSize);
        // The dialog starts from the stored font and offers only monospaced, scalable fonts. It
        // reports through ok whether the user accepted; on cancel the font it returns is not used.
        const QFont font = QFontDialog::getFont(
            &ok, current, &main, "Font", QFontDialog::MonospacedFonts | QFontDialog::ScalableFonts);
        if (!ok)
            return;
        main.Options.fontName = font.family().toStdString();
        // pointSize() is -1 for a font whose size was given in pixels. The previous size is kept
        // then, so that the option never takes a negative value from here.
        if (font.pointSize() > 0)
            main.Options.fontSize = font.pointSize();
        // Family and size are both stored by now. Each window first takes the font and then has
        // its scroll view invalidated, so that the redraw comes after the change.
        for (TChildForm* child : main.DrawingWindows()) {
            child->ApplyFont();
            child->ScrollView()->Invalidate();
        }
    }
};

// A switch of the options that printing reads.
class TOptionSwitch : public TCommand {
public:
    // The pointer to member picks the option, so one class serves every switch: with
    // &TSheetexOptions::printToFit, both Execute and Checked work on Options.printToFit.
    TOptionSwitch(TMainForm& main, const QString& text, bool TSheetexOptions::*field)
        : TCommand(main, text), field_(field) {
        Action()->setCheckable(true);
    }
    // Only the flag is stored; no window is redrawn.
    void Execute() override { Main().Options.*field_ = Action()->isChecked(); }
    std::optional<bool> Checked() const override { return Main().Options.*field_; }

private:
    bool TSheetexOptions::*field_;
};

class TOptionsSaveSettings : public TCommand {
public:
    static constexpr const char* Name = "OptionsSaveSettings";
    explicit TOptionsSaveSettings(TMainForm& main) : TCommand(main, "&Save Settings") {}
    void Execute() override { Main().SaveSettings(); }
};

} // namespace

void AddOptionsMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    AddRegisterOptionItems(main, commands, menu);
    menu.addSeparator();
    menu.addAction(commands.Add<TOptionsShowColours>(main).Action());
    menu.addAction(commands.Add<TOptionsPaperColour>(main).Action());
    menu.addAction(commands.Add<TOptionsFont>(main).Action());
    menu.addSeparator();
    // The switches share one class, which therefore has no Name constant of its own. The name is
    // passed explicitly instead, and the command is handed to the container through a unique_ptr,
    // which gives up ownership here.
    auto addSwitch = [&](const char* name, const QString& text, bool TSheetexOptions::*field) {
        menu.addAction(
            commands.Add(name, std::make_unique<TOptionSwitch>(main, text, field)).Action());
    };
    addSwitch("OptionsPrintColours", "Print C&olours", &TSheetexOptions::printColours);
    addSwitch("OptionsPrintCollated", "Print Co&llated", &TSheetexOptions::printCollated);
    addSwitch("OptionsPrintBatched", "Print &Batches together", &TSheetexOptions::printBatched);
    addSwitch("OptionsPrintToFit", "Print to F&it Paper", &TSheetexOptions::printToFit);
    menu.addSeparator();
    AddStatusCodesItem(main, commands, menu);
    AddPackageOptionCommands(main, commands, menu);
    menu.addSeparator();
    menu.addAction(commands.Add<TOptionsSaveSettings>(main).Action());
}
