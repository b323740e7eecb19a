#pragma once
// The application: command line, language of the resources, the main window and its placement.

#include <QString>
#include <memory>

class CMainFrame;
class QApplication;

class CModroverApp {
public:
    CModroverApp();
    ~CModroverApp();
    // Parses the command line (--help and --version answer and return a status at once), makes
    // the main window and opens the files named. Returns -1 to go on into the event loop, else
    // the exit status.
    int InitInstance(QApplication& app);
    // --help and --version, answered without a display: the status, or -1 when neither is asked.
    static int AnswerInformation(int argc, char** argv);
    CMainFrame* MainFrame() const { return frame_.get(); }
    const QString& Language() const { return language_; }

private:
    QString language_;
    std::unique_ptr<CMainFrame> frame_;
};
