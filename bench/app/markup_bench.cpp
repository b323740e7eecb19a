// Mouse moves of the mark-up tools over a drawing window showing 1,000,000 entities, the whole
// drawing fitted into a 1600 x 1000 client area (offscreen platform). Each iteration is one
// mouse move with the paint it causes: a rubber line of the line tool, a free-hand stroke that
// keeps growing, and typing one character of a text. For scale: drawing the whole drawing
// again, which is what every move would cost without the cached image, and repainting the whole
// client area from the cached image.
#include "childform.h"
#include "drawing.h"
#include "drawingfile.h"
#include "mainform.h"
#include "markuptools.h"
#include "scrollview.h"
#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>

namespace {

constexpr int EntityCount = 1000000;

class TMemoryStore : public TSettingsStore {
public:
    std::optional<std::string> ReadSetting(const std::string& name) const override {
        const auto found = values_.find(name);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }
    void WriteSetting(const std::string& name, const std::string& text) override {
        values_[name] = text;
    }

private:
    std::map<std::string, std::string> values_;
};

// Lines, polylines, arcs, texts and fills over a 160 m by 90 m sheet, runs of 16 entities
// sharing layer and pen.
bool MillionLoader(TDrawing& d, const std::string&, bool) {
    TLayerDef* layer = d.AddLayer("0", 7, 0.001, 1);
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> x(0.0, 160000.0);
    std::uniform_real_distribution<double> y(0.0, 90000.0);
    std::uniform_real_distribution<double> size(5.0, 300.0);
    std::uniform_int_distribution<int> kind(0, 99);
    const TColor colors[] = {RGBColor(0, 0, 0), RGBColor(255, 0, 0), RGBColor(0, 128, 0)};
    for (int i = 0; i < EntityCount; ++i) {
        const TPoint2 p{x(random), y(random)};
        const double s = size(random);
        const int run = i / 16;
        d.SetCurrentAttrs(layer, colors[run % 3], (run % 4) * 2.0, run % 6);
        const int k = kind(random);
        if (k < 55)
            d.AddLine(p, {p.x + s, p.y + s / 2});
        else if (k < 70)
            d.AddPolyLine({p, {p.x + s, p.y}, {p.x + s, p.y + s}, {p.x, p.y + s}});
        else if (k < 85)
            d.Entities.Append(new TArc(p, s / 2, 30.0, 300.0, {layer, d.Current.Color, 0, 1.0}));
        else if (k < 95)
            d.AddText(p, "PL12X" + std::to_string(100 + i % 3000), 25.0, (i % 2) * 90.0);
        else
            d.Entities.Append(new TFill(p, {p.x + s, p.y}, {p.x, p.y + s}, {p.x + s, p.y + s},
                                        {layer, d.Current.Color, 0, 0.0}));
    }
    d.Name = "MILLION";
    return true;
}

// One main window with the drawing open, made once for all benchmarks.
struct TSetup {
    TSetup() {
        SetDrawingLoader(MillionLoader);
        const QString path = folder.filePath("million.kdw");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("999\r\n");
        file.close();
        main = new TMainForm({}, std::make_unique<TMemoryStore>());
        main->resize(1700, 1200);
        main->show();
        main->CloseSplash();
        main->OpenDrawing(path.toStdString());
        child = main->DrawingWindows().front();
        child->showMaximized();
        QApplication::processEvents();
        child->ZoomAll();
        child->Drawing()->AnnotationsMerged = true;
        scroll = child->ScrollView();
        QApplication::processEvents(); // the first paint draws the whole drawing once
    }

    QTemporaryDir folder;
    TMainForm* main = nullptr;
    TChildForm* child = nullptr;
    TScrollView* scroll = nullptr;
};

TSetup& Setup() {
    static TSetup* setup = new TSetup;
    return *setup;
}

// A mouse position going round a circle about the middle of the client area.
QPoint Around(int step) {
    TScrollView* scroll = Setup().scroll;
    const double a = step * 0.05;
    return {scroll->ClientWidth() / 2 + int(300 * std::cos(a)),
            scroll->ClientHeight() / 2 + int(200 * std::sin(a))};
}

void Paint(benchmark::State& state) {
    QApplication::processEvents();
    if (!Setup().scroll->PendingUpdate().isEmpty())
        state.SkipWithError("the move was not painted");
}

void Report(benchmark::State& state) {
    TScrollView* scroll = Setup().scroll;
    state.counters["client_px"] = double(scroll->ClientWidth()) * scroll->ClientHeight();
    state.counters["entities"] = Setup().child->Drawing()->EntityCount();
}

void BM_RubberLineMove(benchmark::State& state) {
    TSetup& s = Setup();
    TMarkupTools& tools = *s.main->MarkupTools();
    s.main->SetCurrentTool(&tools.Line);
    const QPoint centre(s.scroll->ClientWidth() / 2, s.scroll->ClientHeight() / 2);
    s.scroll->OnMouseDown(Qt::LeftButton, {}, centre.x(), centre.y());
    Paint(state);
    int step = 0;
    for (auto _ : state) {
        const QPoint p = Around(step++);
        s.scroll->OnMouseMove({}, p.x(), p.y());
        Paint(state);
    }
    tools.Line.KeyPress(27);
    Paint(state);
    Report(state);
}

// The same moves with the whole client area repainted from the cached image each time, as when
// every change of the band updated the whole window.
void BM_RubberLineMoveWholeArea(benchmark::State& state) {
    TSetup& s = Setup();
    TMarkupTools& tools = *s.main->MarkupTools();
    s.main->SetCurrentTool(&tools.Line);
    const QPoint centre(s.scroll->ClientWidth() / 2, s.scroll->ClientHeight() / 2);
    s.scroll->OnMouseDown(Qt::LeftButton, {}, centre.x(), centre.y());
    Paint(state);
    int step = 0;
    for (auto _ : state) {
        const QPoint p = Around(step++);
        s.scroll->OnMouseMove({}, p.x(), p.y());
        s.scroll->viewport()->update();
        Paint(state);
    }
    tools.Line.KeyPress(27);
    Paint(state);
    Report(state);
}

void BM_FreeHandMove(benchmark::State& state) {
    TSetup& s = Setup();
    TMarkupTools& tools = *s.main->MarkupTools();
    s.main->SetCurrentTool(&tools.FreeHand);
    const QPoint start = Around(0);
    s.scroll->OnMouseDown(Qt::LeftButton, {}, start.x(), start.y());
    int step = 1;
    for (auto _ : state) {
        // Every move is long enough to record a point: the stroke grows all the time.
        const QPoint p = Around(step++);
        s.scroll->OnMouseMove({}, p.x(), p.y());
        Paint(state);
    }
    state.counters["stroke_points"] = double(tools.FreeHand.Points.size());
    tools.FreeHand.KeyPress(27);
    Paint(state);
    Report(state);
}

void BM_TypeCharacter(benchmark::State& state) {
    TSetup& s = Setup();
    TMarkupTools& tools = *s.main->MarkupTools();
    s.main->SetCurrentTool(&tools.Text);
    s.scroll->OnMouseDown(Qt::LeftButton, {}, 200, 500);
    int typed = 0;
    for (auto _ : state) {
        // Lines of 40 characters: the text and the caret move along.
        tools.Text.KeyPress(++typed % 40 == 0 ? u'\b' : u'W');
        Paint(state);
    }
    tools.Text.KeyPress(27);
    Paint(state);
    Report(state);
}

void BM_WholeDrawingRedraw(benchmark::State& state) {
    TSetup& s = Setup();
    for (auto _ : state) {
        s.scroll->Invalidate();
        Paint(state);
    }
    Report(state);
}

BENCHMARK(BM_RubberLineMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RubberLineMoveWholeArea)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FreeHandMove)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeDrawingRedraw)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
