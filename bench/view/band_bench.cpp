// What the user waits for over a view of the 100,000-body model in a real window (1280 x 800,
// under Xvfb): a Window Zoom band dragged across the view, and the measuring tool's snap marker
// following the cursor. Each mouse event arrives a few milliseconds after the one before, as a
// drag makes them; the answer is the time from the event to the window painted, flushed and taken
// by the display server. The exact frame and the quick frame of a moving view are timed the
// same way, from the redraw request to the picture on the display.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_view_band [BODIES] [EVENTS]

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "../common/paintcountingapp.h"
#include "keloffscreenview.h"
#include "modeldoc.h"
#include "modroverdoc.h"
#include "modroverview.h"
#include "samplebuild.h"

namespace {

struct Figures {
    std::vector<double> answers; // ms from the event to the picture on the display
    std::vector<double> quiet;   // ms to handle the events that changed nothing on screen
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// Sends `count` events `interval` ms apart; each is answered once the view has painted after it,
// the window was flushed and the display server has taken the picture (a round trip to it), or
// when handled if it asked for no paint.
Figures Play(TPaintCountingApplication& app, int count, int interval,
             const std::function<void(int)>& send) {
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const double due = double(i) * interval;
        while (double(clock.nsecsElapsed()) / 1e6 < due)
            app.processEvents(QEventLoop::AllEvents, 1);
        const double start = double(clock.nsecsElapsed()) / 1e6;
        const long before = app.paints;
        send(i);
        // The paint is a posted request: one pass of the loop paints and flushes it.
        for (int pass = 0; pass < 3 && app.paints == before; ++pass)
            app.processEvents();
        QGuiApplication::sync();
        const double answer = double(clock.nsecsElapsed()) / 1e6 - start;
        (app.paints == before ? figures.quiet : figures.answers).push_back(answer);
    }
    return figures;
}

void Print(const char* name, const Figures& f) {
    auto max = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    std::printf("%-22s %4zu painted: median %6.2f ms  90%% %6.2f ms  max %6.2f ms;  %4zu that "
                "changed nothing: max %6.2f ms\n",
                name, f.answers.size(), Percentile(f.answers, 0.5), Percentile(f.answers, 0.9),
                max(f.answers), f.quiet.size(), max(f.quiet));
}

void Mouse(QWidget& view, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KelSetDefaultSurfaceFormat();
    TPaintCountingApplication app(argc, argv);
    const int bodies = argc > 1 ? std::max(4, std::atoi(argv[1])) : 100000;
    const int events = argc > 2 ? std::max(10, std::atoi(argv[2])) : 150;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.mrv"));
    {
        KelModelDoc model;
        BuildLargeModel(model, bodies);
        if (model.WriteModelFile(path.toStdString()) != 1) {
            std::fprintf(stderr, "cannot write the model\n");
            return 1;
        }
    }
    CModroverDoc doc;
    QString error;
    if (!doc.Open(path, error)) {
        std::fprintf(stderr, "cannot open the model: %s\n", qPrintable(error));
        return 1;
    }
    CModroverView view(&doc);
    app.watched = &view;
    view.resize(1280, 800);
    view.show();
    view.InitialUpdate(nullptr);
    QElapsedTimer clock;
    clock.start();
    while (app.paints == 0 || clock.elapsed() < 500)
        app.processEvents(QEventLoop::AllEvents, 5);
    std::printf("platform %s, %d bodies, view %d x %d\n",
                qPrintable(QGuiApplication::platformName()), bodies, view.width(), view.height());

    // The exact frame of the fitted view, turned a little each time, drawn and shown in the window.
    const Figures exact = Play(app, 12, 0, [&](int) {
        view.Camera().Rotate(false, 1, 0, view.ClientRect());
        view.Redraw();
    });
    Print("exact frame", exact);
    // The quick frame of a moving view.
    const Figures moving = Play(app, 30, 0, [&](int) {
        view.Camera().Rotate(false, 1, 0, view.ClientRect());
        view.Redraw(true);
    });
    Print("frame while moving", moving);
    // The view rests again: its exact frame is drawn before the band starts.
    clock.restart();
    while (clock.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 5);
    app.processEvents();

    // Window Zoom: the band from the press point to each move, drawn over the last frame.
    view.SetMode(kelcmd::kWindowZoom);
    const QPoint from(200, 150);
    Mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    app.processEvents();
    const Figures band = Play(app, events, 8, [&](int i) {
        const QPoint to = from + QPoint(4 * i % 900, 3 * i % 600);
        Mouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    });
    // Released without moving away far enough from the press point: no zoom.
    Mouse(view, QEvent::MouseButtonRelease, from + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    app.processEvents();
    Print("window zoom band", band);

    // Measuring: the snap point under the cursor, marked over the last frame. The picker is made
    // by the view's first pick; it is made here first, so that every event below is alike.
    doc.Picker();
    view.ToggleMeasure();
    app.processEvents();
    const Figures hover = Play(app, events, 8, [&](int i) {
        const QPoint at(100 + (7 * i) % 1080, 120 + (5 * i) % 560);
        Mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    });
    Print("measuring snap marker", hover);
    return 0;
}
