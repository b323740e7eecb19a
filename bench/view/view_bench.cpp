// Frames of the synthetic 100,000-body model drawn off screen at 1280 x 800, fitted in the iso1
// direction (each frame turns the view by a pixel and the next turns it back): the exact frame at
// rest, the quick frame while the view moves, and the image read back for the window, with the CPU
// time of the whole process per frame (the driver rasterises on threads of its own). Run under
// xvfb-run (OpenGL needs an X display).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <ctime>
#include <memory>

#include "kelcamera.h"
#include "keloffscreenview.h"
#include "kelscenemodel.h"
#include "kelviewsettings.h"
#include "modeldoc.h"
#include "samplebuild.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 800;

struct Fixture {
    KelModelDoc doc;
    std::shared_ptr<KelSceneModel> model;
    std::unique_ptr<KelOffscreenView> view;
    KelCamera camera;
    KelViewSettings settings;

    Fixture() {
        BuildLargeModel(doc, 100000);
        model = std::make_shared<KelSceneModel>(doc);
        view = std::make_unique<KelOffscreenView>(model);
        camera.SetAspect(kW, kH);
        const KelViewDirection* iso1 = KelFindViewDirection(5405);
        camera.SetDirection(iso1->right, iso1->up);
        camera.Fit(model->boxMin, model->boxMax, KelRect{0, 0, kW, kH});
    }
};

double ProcessMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Made on first use and dropped before the application object goes.
std::unique_ptr<Fixture> shared;

Fixture& Shared() {
    if (!shared)
        shared = std::make_unique<Fixture>();
    return *shared;
}

void Frame(benchmark::State& state, bool moving) {
    Fixture& f = Shared();
    KelFrameOptions options;
    options.moving = moving;
    // The driver rasterises on threads of its own: their time counts too.
    const double start = ProcessMilliseconds();
    int step = 1;
    for (auto _ : state) {
        // A small turn each frame, as a drag makes, back and forth so that the view stays at the
        // fit (turning one way only would take the view further round with every frame).
        f.camera.Rotate(false, step, 0, KelRect{0, 0, kW, kH});
        step = -step;
        const QImage image = f.view->Render(f.camera, f.settings, kW, kH, options);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bodies drawn"] = f.view->Renderer()->DrawnBodies();
    state.counters["process CPU ms"] =
        (ProcessMilliseconds() - start) /
        double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_FrameAtRest(benchmark::State& state) {
    Frame(state, false);
}
void BM_FrameWhileMoving(benchmark::State& state) {
    Frame(state, true);
}
BENCHMARK(BM_FrameAtRest)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FrameWhileMoving)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    KelSetDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
