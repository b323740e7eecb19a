// Sheetex: the Quarrik drawing viewer.
#include "about.h"
#include "commandline.h"
#include "mainform.h"

#include <QApplication>
#include <QLocale>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    switch (InfoRequest(arguments)) {
    case TInfoRequest::Help:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case TInfoRequest::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case TInfoRequest::None:
        break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Sheetex");
    QApplication::setOrganizationName("QUARRIK");
    QApplication::setApplicationDisplayName(TMainForm::Title);
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setDesktopFileName("sheetex");
    // Numbers in files are read and written with a point, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    TMainForm main(arguments);
    main.show();
    return app.exec();
}
