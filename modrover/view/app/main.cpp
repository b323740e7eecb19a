// modrover: the 3D model viewer.

#include <QApplication>

#include "keloffscreenview.h"
#include "modroverapp.h"

int main(int argc, char** argv) {
    // Help, the version and a wrong command line need no display.
    if (const int status = CModroverApp::AnswerInformation(argc, argv); status >= 0)
        return status;
    KelSetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    CModroverApp modrover;
    const int status = modrover.InitInstance(app);
    if (status >= 0)
        return status;
    return QApplication::exec();
}
