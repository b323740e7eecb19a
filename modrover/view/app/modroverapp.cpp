/*
 * Starts the program: reads the command line, settles the resource language, makes and shows the
 * main window and opens the models named. Both entry points use the same parser set-up and the
 * same answers to help, version and errors; one makes a short-lived QCoreApplication, the other
 * takes the caller's QApplication. A status of zero or more means that the program should end with
 * it.
 */
#include "modroverapp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>
#include <cstdio>

#include "mainframe.h"
#include "modroverplaces.h"

CModroverApp::CModroverApp() = default;
CModroverApp::~CModroverApp() = default;

namespace {

void SetUpParser(QCommandLineParser& parser) {
    QCoreApplication::setOrganizationName(kOrganisation);
    QCoreApplication::setApplicationName(kApplication);
    QCoreApplication::setApplicationVersion(QStringLiteral("15"));
    parser.setApplicationDescription(QStringLiteral("Modrover: views 3D steel models (.mrv)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Models to open."),
                                 QStringLiteral("[file.mrv...]"));
}

// The status of a command line that asks for help or the version or is wrong, else -1.
int Answer(QCommandLineParser& parser, const QStringList& arguments) {
    // Unlike process(), parse() does not end the program on an error, so the status can go back to
    // the caller.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("Modrover %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return -1;
}

} // namespace

int CModroverApp::AnswerInformation(int argc, char** argv) {
    // Needs no display. It is destroyed on return, which matters because only one application
    // object may exist at a time.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    SetUpParser(parser);
    return Answer(parser, app.arguments());
}

int CModroverApp::InitInstance(QApplication& app) {
    QCommandLineParser parser;
    SetUpParser(parser);
    if (const int status = Answer(parser, app.arguments()); status >= 0)
        return status;

    // The resources are built in; a language without its own falls back to English silently.
    std::unique_ptr<QSettings> machine(KelOpenMachineSettings());
    // The settings pointer may be null, which KelLanguageCode accepts.
    language_ = KelResourceLanguage(KelLanguageCode(machine.get()));

    frame_ = std::make_unique<CMainFrame>(language_);
    frame_->PlaceFromSettings();
    frame_->show();
    // The result is not used, so a refused file does not keep the next ones from opening.
    for (const QString& file : parser.positionalArguments())
        frame_->OpenDocumentFile(file);
    return -1;
}
