// Memory of further views of one model: opens the model in the program's frame, draws the first
// view, then opens further windows on it with Window, New Window and draws each, printing the
// process's resident memory after each view and what that view added. Run under xvfb-run:
//   bench_view_memory MODEL.mrv [FURTHER_VIEWS]        (default 3)

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "childframe.h"
#include "keloffscreenview.h"
#include "mainframe.h"
#include "modroverview.h"

namespace {

// A value of /proc/self/status in MB.
double StatusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0.0;
}

// Draws the active view at its size and tells its memory. A new window's layout settles over a few
// turns of the event loop: the frame counts once it has the view's size.
bool DrawActive(CMainFrame& main, const char* what, double before, double first) {
    QApplication::processEvents();
    CModroverView* view = main.ActiveView();
    if (view == nullptr)
        return false;
    QImage frame;
    QSize last;
    for (int turn = 0; turn < 50; ++turn) {
        frame = view->Frame();
        const QSize size = view->size();
        if (size == last && !frame.isNull() && frame.deviceIndependentSize().toSize() == size)
            break;
        last = size;
        QApplication::processEvents();
    }
    if (frame.isNull() || frame.deviceIndependentSize().toSize() != view->size())
        return false;
    frame = QImage();
    QApplication::processEvents();
    const double rss = StatusMegabytes("VmRSS");
    std::printf("%-14s %4d x %4d  resident %7.1f MB  peak %7.1f MB", what, view->width(),
                view->height(), rss, StatusMegabytes("VmHWM"));
    if (first > 0.0)
        std::printf("  added %6.1f MB (%.1f %% of the first view's process)", rss - before,
                    100.0 * (rss - before) / first);
    std::printf("\n");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bench_view_memory MODEL.mrv [FURTHER_VIEWS]\n";
        return 2;
    }
    const int further = argc > 2 ? std::stoi(argv[2]) : 3;
    KelSetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    CMainFrame main(QStringLiteral("Eng"));
    main.resize(1280, 1024);
    main.show();
    const double start = StatusMegabytes("VmRSS");
    if (!main.OpenDocumentFile(QString::fromLocal8Bit(argv[1]), true))
        return 1;
    // Every window the same size: maximised in the frame.
    auto maximise = [&main] {
        if (QMdiSubWindow* w = main.MdiArea()->activeSubWindow())
            w->showMaximized();
    };
    maximise();
    std::printf("%-14s resident %7.1f MB\n", "no model", start);
    if (!DrawActive(main, "first view", start, 0.0))
        return 1;
    const double first = StatusMegabytes("VmRSS");
    double before = first;
    for (int i = 0; i < further; ++i) {
        main.Action(57648)->trigger();
        maximise();
        const std::string what = "view " + std::to_string(i + 2);
        if (!DrawActive(main, what.c_str(), before, first))
            return 1;
        before = StatusMegabytes("VmRSS");
    }
    return 0;
}
