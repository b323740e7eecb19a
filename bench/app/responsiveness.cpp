// How quickly a drawing window answers the user on a big drawing: a 1,000,000-entity DXF is
// opened in the program (offscreen), then wheel zooms and scroll steps arrive as a user makes
// them, a few tens of milliseconds apart. For each event it prints the time from when the event
// was due to when the window had painted its answer, and the time from the last event to the
// exact picture, next to the time of one whole drawing pass drawn at once and between events.
// On a shared machine the wall times swing with the load (printed at start and end); the
// processor times of the process beside them swing much less.
//
//   bench_app_responsiveness [ENTITIES]
#include "../common/paintcountingapp.h"
#include "childform.h"
#include "mainform.h"
#include "scrollview.h"
#include "settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class TMemoryStore : public TSettingsStore {
public:
    std::optional<std::string> ReadSetting(const std::string& name) const override {
        auto found = values_.find(name);
        if (found == values_.end())
            return std::nullopt;
        return found->second;
    }
    void WriteSetting(const std::string& name, const std::string& text) override {
        values_[name] = text;
    }

private:
    std::map<std::string, std::string> values_;
};

// Processor time of the whole process in ms: on a busy machine the wall times swing with the
// other processes' load, this much less.
double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct TFigures {
    std::vector<double> answers; // ms from the event being due to its paint
    // Processor ms from the start of the loop pass in which the event fell due to its paint: at
    // most what the answer costs on an idle machine, the time the other processes took left out.
    std::vector<double> answersCpu;
    double exact = 0.0;    // ms from the last event to the exact picture
    double exactCpu = 0.0; // processor ms of the process in that time
};

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs count events, interval ms apart; each waits for the loop to be free (as a real event
// would), acts, and is answered when the area has painted after it.
TFigures Play(TPaintCountingApplication& app, TScrollView& view, int count, int interval,
              const std::function<void(int)>& act) {
    TFigures figures;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const double due = double(i) * interval;
        double dueCpu = CpuMs();
        while (clock.elapsed() < due) {
            dueCpu = CpuMs();
            app.processEvents(QEventLoop::AllEvents, 1);
        }
        const long before = app.paints;
        act(i);
        while (app.paints == before)
            app.processEvents(QEventLoop::AllEvents, 1);
        figures.answers.push_back(double(clock.nsecsElapsed()) / 1e6 - due);
        figures.answersCpu.push_back(CpuMs() - dueCpu);
    }
    const double last = double(clock.nsecsElapsed()) / 1e6;
    const double lastCpu = CpuMs();
    while (!view.PictureExact())
        app.processEvents(QEventLoop::AllEvents, 5);
    figures.exact = double(clock.nsecsElapsed()) / 1e6 - last;
    figures.exactCpu = CpuMs() - lastCpu;
    return figures;
}

void Print(const char* name, const TFigures& f) {
    std::printf("%-34s events %3zu  answer median %6.1f ms  max %6.1f ms  exact after %7.1f ms\n"
                "%-34s             (cpu)  median %6.1f ms  max %6.1f ms  exact after %7.1f ms\n",
                name, f.answers.size(), Median(f.answers),
                *std::max_element(f.answers.begin(), f.answers.end()), f.exact, "",
                Median(f.answersCpu), *std::max_element(f.answersCpu.begin(), f.answersCpu.end()),
                f.exactCpu);
}

// The machine's load averages, printed with the figures.
void PrintLoad(const char* when) {
    QFile file("/proc/loadavg");
    if (file.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s", when, file.readLine(64).constData());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TPaintCountingApplication app(argc, argv);
    const QString entities = argc > 1 ? QString(argv[1]) : QString("1000000");
    QTemporaryDir dir;
    const QString path = dir.filePath("big.dxf");
    if (QProcess::execute(BIGDRAWING_PATH, {path, entities}) != 0) {
        std::fprintf(stderr, "bigdrawing failed\n");
        return 1;
    }

    PrintLoad("at start");
    TMainForm main({}, std::make_unique<TMemoryStore>());
    main.resize(1280, 900);
    main.show();
    app.processEvents();
    QElapsedTimer clock;
    clock.start();
    if (!main.OpenDrawing(path.toStdString()))
        return 1;
    TChildForm* child = main.ActiveDrawingWindow();
    child->showMaximized();
    TScrollView& view = *child->ScrollView();
    app.watched = view.viewport();
    while (!view.PictureExact())
        app.processEvents(QEventLoop::AllEvents, 5);
    std::printf("open and first exact picture: %.0f ms (%s entities, area %d x %d)\n",
                double(clock.elapsed()), qPrintable(entities), view.ClientWidth(),
                view.ClientHeight());

    // One whole drawing pass of the fitted view, drawn at once: the reference; then the same
    // pass as the window draws it between events.
    view.Invalidate();
    clock.restart();
    double cpu = CpuMs();
    view.Cache();
    std::printf("whole drawing pass, fitted view: %.1f ms (cpu %.1f ms)\n",
                double(clock.nsecsElapsed()) / 1e6, CpuMs() - cpu);
    view.Invalidate();
    clock.restart();
    cpu = CpuMs();
    view.viewport()->repaint();
    while (!view.PictureExact())
        app.processEvents(QEventLoop::AllEvents, 5);
    std::printf("the same pass between events:    %.1f ms (cpu %.1f ms)\n",
                double(clock.nsecsElapsed()) / 1e6, CpuMs() - cpu);

    const QPoint centre(view.ClientWidth() / 2, view.ClientHeight() / 2);
    auto wheel = [&](int delta) {
        QWheelEvent event(centre, view.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    Print("wheel zoom in x3, 40 ms apart", Play(app, view, 3, 40, [&](int) { wheel(120); }));
    QScrollBar* bar = view.horizontalScrollBar();
    Print("scroll 12 px steps, 16 ms apart",
          Play(app, view, 60, 16, [&](int) { bar->setValue(bar->value() + 12); }));
    Print("wheel zoom out x3, 40 ms apart", Play(app, view, 3, 40, [&](int) { wheel(-120); }));
    Print("zoom to fit", Play(app, view, 1, 0, [&](int) { child->ZoomAll(); }));
    PrintLoad("at end");
    return 0;
}
