// A drawing pass over 1,000,000 mixed entities onto a 1920 x 1080 image through the QPainter
// canvas: fitted to the whole drawing, and zoomed in so that about 1 % of it is visible; the
// index's query for the zoomed window alone; picking (snap, selection rectangle) on the zoomed and
// on the fitted view, and building the spatial index. The passes report how many entities the
// window takes in ("drawn", the whole list when fitted) and a checksum of the picture, so that a
// change to the pass can be seen to leave the picture as it was. With --passes=zoomed:N (or
// fitted:N) the program draws that pass N times and nothing else, for instruction counts.
#include "drawing.h"
#include "qtcanvas.h"
#include "spatialindex.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

namespace {

constexpr int EntityCount = 1000000;
constexpr int Width = 1920;
constexpr int Height = 1080;

TDrawing& BigDrawing() {
    static TDrawing* drawing = [] {
        auto* d = new TDrawing;
        d->SetFontName("DejaVu Sans Mono");
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> x(0.0, 160000.0);
        std::uniform_real_distribution<double> y(0.0, 90000.0);
        std::uniform_real_distribution<double> size(5.0, 300.0);
        std::uniform_int_distribution<int> kind(0, 99);
        const TColor colors[] = {RGBColor(0, 0, 0), RGBColor(255, 0, 0), RGBColor(0, 128, 0)};
        for (int i = 0; i < EntityCount; ++i) {
            const TPoint2 p{x(random), y(random)};
            const double s = size(random);
            // Attributes change every 16 entities, as runs of one layer and pen in a drawing.
            const int run = i / 16;
            d->SetCurrentAttrs(d->Layers[0], colors[run % 3], (run % 4) * 2.0, run % 6);
            const int k = kind(random);
            if (k < 55)
                d->AddLine(p, {p.x + s, p.y + s / 2});
            else if (k < 70)
                d->AddPolyLine({p, {p.x + s, p.y}, {p.x + s, p.y + s}, {p.x, p.y + s}});
            else if (k < 85)
                d->Entities.Append(
                    new TArc(p, s / 2, 30.0, 300.0, {d->Current.Layer, d->Current.Color, 0, 1.0}));
            else if (k < 95)
                d->AddText(p, "PL12X" + std::to_string(100 + i % 3000), 25.0, (i % 2) * 90.0);
            else
                d->Entities.Append(new TFill(p, {p.x + s, p.y}, {p.x, p.y + s}, {p.x + s, p.y + s},
                                             {d->Current.Layer, d->Current.Color, 0, 0.0}));
        }
        d->ComputeExtents();
        return d;
    }();
    return *drawing;
}

// The big drawing with its index built, so that no timed pass or pick builds it (building is
// timed on its own below).
TDrawing& IndexedDrawing() {
    TDrawing& drawing = BigDrawing();
    std::vector<TDrawObj*> none;
    drawing.EntitiesIn({0.0, 0.0, 0.0, 0.0}, none);
    return drawing;
}

enum class TWindow { Fitted, Zoomed, Off };

// The drawing fitted to the image, or ten times that scale about the centre: a hundredth of the
// area.
TViewPort ViewOf(TWindow window) {
    TDrawing& drawing = BigDrawing();
    TViewPort view;
    view.DeviceWidth = Width;
    view.DeviceHeight = Height;
    view.DrawMode = 3;
    view.FitRect(drawing.ExtMin, drawing.ExtMax);
    if (window != TWindow::Fitted) {
        const TPoint2 centre = view.DeviceToWorld({Width / 2, Height / 2});
        view.XScale *= 10.0;
        view.YScale *= 10.0;
        view.Left = centre.x - Width / 2 / view.XScale;
        view.Top = centre.y - Height / 2 / view.YScale;
    }
    if (window == TWindow::Off)
        view.Left -= 1e6; // nothing shows: the cost of walking and culling alone
    view.UpdateWorldWindow();
    return view;
}

// FNV-1a over the pixels.
double PictureSum(const QImage& image) {
    std::uint64_t sum = 14695981039346656037ull;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum = (sum ^ row[x]) * 1099511628211ull;
    }
    return static_cast<double>(sum % 1000000007ull);
}

// One pass of the view onto the cleared image through the Qt canvas.
void DrawOnce(TDrawing& drawing, TViewPort& view, QImage& image) {
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    view.Canvas = &canvas;
    view.SetTextFont("DejaVu Sans Mono");
    drawing.Draw(view);
    view.Canvas = nullptr;
    painter.end();
}

void Pass(benchmark::State& state, TWindow window) {
    TDrawing& drawing = IndexedDrawing();
    QImage image(Width, Height, QImage::Format_RGB32);
    TViewPort view = ViewOf(window);
    std::vector<const TDrawObj*> drawn;
    const bool whole = drawing.CollectDrawn(view, drawn);
    for (auto _ : state) {
        DrawOnce(drawing, view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    view.Canvas = nullptr;
    state.counters["entities"] = EntityCount;
    state.counters["drawn"] = whole ? EntityCount : static_cast<double>(drawn.size());
    state.counters["picture"] = PictureSum(image);
}

// Draws one pass of the window that many times, outside the benchmark library: a fixed amount of
// work, for instruction counts (valgrind --tool=callgrind, N passes against M to take away the
// set-up). Prints the picture's checksum.
int RepeatPass(TWindow window, int count) {
    TDrawing& drawing = IndexedDrawing();
    QImage image(Width, Height, QImage::Format_RGB32);
    TViewPort view = ViewOf(window);
    for (int i = 0; i < count; ++i)
        DrawOnce(drawing, view, image);
    view.Canvas = nullptr;
    std::printf("%d passes, picture=%.0f\n", count, PictureSum(image));
    return 0;
}

void BM_FittedPass(benchmark::State& state) {
    Pass(state, TWindow::Fitted);
}
void BM_ZoomedPass(benchmark::State& state) {
    Pass(state, TWindow::Zoomed);
}
void BM_CulledPass(benchmark::State& state) {
    Pass(state, TWindow::Off);
}

// A canvas that paints nothing: what the pass costs besides Qt's painting.
class TIdleCanvas : public TStateCanvas {
public:
    bool SetFont(const TFontSpec& font) override {
        font_ = font;
        return true;
    }
    TDevPoint PenPos() const override { return pos_; }
    void MoveTo(TDevPoint point) override { pos_ = point; }
    void LineTo(TDevPoint point) override { pos_ = point; }
    void Polyline(const TDevPoint* points, std::size_t count) override {
        benchmark::DoNotOptimize(points[count - 1]);
    }
    void Polygon(const TDevPoint* points, std::size_t count) override {
        benchmark::DoNotOptimize(points[count - 1]);
    }
    void Ellipse(const TDevRect&) override {}
    void Pie(const TDevRect&, double, double) override {}
    void TextOut(TDevPoint point, std::u16string_view text) override {
        pos_ = point;
        benchmark::DoNotOptimize(text.data());
    }
    TDevSize TextExtent(std::u16string_view text) override {
        return {static_cast<int>(text.size()) * 6, 10};
    }
    int AverageCharWidth() override { return 60; }

private:
    TDevPoint pos_;
};

// The zoomed pass onto the idle canvas, with the text sizes the QPainter canvas gives.
void BM_ZoomedWalk(benchmark::State& state) {
    TDrawing& drawing = IndexedDrawing();
    TViewPort view = ViewOf(TWindow::Zoomed);
    {
        QImage image(16, 16, QImage::Format_RGB32);
        QPainter painter(&image);
        TQtCanvas canvas(painter);
        view.Canvas = &canvas;
        view.SetTextFont("DejaVu Sans Mono");
    }
    TIdleCanvas idle;
    view.Canvas = &idle;
    for (auto _ : state)
        drawing.Draw(view);
    view.Canvas = nullptr;
}

// The index's query for the zoomed window, without drawing.
void BM_ZoomedQuery(benchmark::State& state) {
    TDrawing& drawing = IndexedDrawing();
    const TViewPort view = ViewOf(TWindow::Zoomed);
    const TBox window{view.Left, view.WorldBottom, view.WorldRight, view.Top};
    std::vector<TDrawObj*> found;
    for (auto _ : state) {
        drawing.EntitiesIn(window, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
}

// Picking: a snap at a point and a selection rectangle, each through the drawing's index, at
// points spread over the window of the zoomed or the fitted view.
void Snap(benchmark::State& state, TWindow window) {
    TDrawing& drawing = IndexedDrawing();
    const TViewPort view = ViewOf(window);
    std::mt19937 random(7);
    int found = 0;
    for (auto _ : state) {
        TPoint2 point;
        found += drawing.Snap(
            view, {static_cast<int>(random() % Width), static_cast<int>(random() % Height)}, point);
        benchmark::DoNotOptimize(point);
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

void SelectInRect(benchmark::State& state, TWindow window) {
    TDrawing& drawing = IndexedDrawing();
    const TViewPort view = ViewOf(window);
    std::mt19937 random(8);
    std::size_t selected = 0;
    for (auto _ : state) {
        const int x = static_cast<int>(random() % Width), y = static_cast<int>(random() % Height);
        drawing.SelectInRect(view, {x - 40, y - 40, x + 40, y + 40});
        selected += static_cast<std::size_t>(drawing.SelectionCount());
    }
    drawing.ClearSelection();
    state.counters["selected"] =
        benchmark::Counter(static_cast<double>(selected), benchmark::Counter::kAvgIterations);
}

void BM_Snap(benchmark::State& state) {
    Snap(state, TWindow::Zoomed);
}
void BM_SelectInRect(benchmark::State& state) {
    SelectInRect(state, TWindow::Zoomed);
}
void BM_SnapFitted(benchmark::State& state) {
    Snap(state, TWindow::Fitted);
}
void BM_SelectInRectFitted(benchmark::State& state) {
    SelectInRect(state, TWindow::Fitted);
}

// Building the index afresh over the million entities (the first pass or pick after loading).
void BM_IndexBuild(benchmark::State& state) {
    TDrawing& drawing = BigDrawing();
    for (auto _ : state) {
        TSpatialIndex index(drawing.Entities);
        benchmark::DoNotOptimize(index.Count());
    }
}

BENCHMARK(BM_FittedPass)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ZoomedPass)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZoomedWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CulledPass)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZoomedQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectInRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapFitted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectInRectFitted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // --passes=zoomed:N or --passes=fitted:N: that pass N times and nothing else.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        for (const auto& [name, window] :
             {std::pair{"zoomed", TWindow::Zoomed}, std::pair{"fitted", TWindow::Fitted}}) {
            const std::string prefix = std::string("--passes=") + name + ":";
            int count = 0;
            if (arg.starts_with(prefix) &&
                std::from_chars(arg.data() + prefix.size(), arg.data() + arg.size(), count).ec ==
                    std::errc())
                return RepeatPass(window, count);
        }
    }
    benchmark::Initialize(&argc, argv);
    BigDrawing();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
