// Sheetex: the Quarrik drawing viewer.
#include "application.h"
#include "commandline.h"
#include "mainform.h"

#include <QApplication>

#include <cstdio>

// Help and version requests are answered before QApplication exists, so they need no display.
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
    SetUpApplication();

    // Declared after the application object, the window is destroyed before it, as Qt widgets
    // require.
    TMainForm main(arguments);
    main.show();
    return app.exec();
}
