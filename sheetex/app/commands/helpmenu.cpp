// Help menu: the help file and the About box.
#include "command.h"
#include "menus.h"

#include "about.h"
#include "mainform.h"

#include <QAction>
#include <QMenu>

namespace {

// Opens the help file at a fixed context number. The subclasses supply just a name, a caption and
// that number, so Contents ends in ShowHelp(101) and Technical Support in ShowHelp(904).
class THelpTopic : public TCommand {
public:
    THelpTopic(TMainForm& main, const QString& text, int context)
        : TCommand(main, text), context_(context) {}
    void Execute() override { Main().ShowHelp(context_); }

private:
    int context_;
};

class THelpContents : public THelpTopic {
public:
    static constexpr const char* Name = "HelpContents";
    explicit THelpContents(TMainForm& main) : THelpTopic(main, "&Contents", 101) {}
};

class THelpSupport : public THelpTopic {
public:
    static constexpr const char* Name = "HelpSupport";
    explicit THelpSupport(TMainForm& main) : THelpTopic(main, "&Technical Support", 904) {}
};

class THelpAbout : public TCommand {
public:
    static constexpr const char* Name = "HelpAbout";
    explicit THelpAbout(TMainForm& main) : TCommand(main, "&About ...") {}
    void Execute() override {
        // A local object is enough here because exec() runs the box modally and returns only after
        // it is closed. The main window is passed as its parent, so the box belongs to that window
        // while it is up.
        TAboutBox about(&Main());
        about.exec();
    }
};

} // namespace

void AddHelpMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu) {
    menu.addAction(commands.Add<THelpContents>(main).Action());
    menu.addAction(commands.Add<THelpSupport>(main).Action());
    menu.addAction(commands.Add<THelpAbout>(main).Action());
}
