// Snapping and finding on the synthetic model of 100,000 bodies: one measuring click per snap
// mode (the pick under a pixel of a 1280 x 800 view and the point the mode takes), with the view
// fitted to the model and zoomed in twentyfold; and Find Mark over every body.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "kelbrowser.h"
#include "kelcamera.h"
#include "kelfind.h"
#include "kelglbody.h"
#include "kelmeasure.h"
#include "kelviewpick.h"
#include "modeldoc.h"
#include "modelpick.h"
#include "samplebuild.h"

namespace {

const KelRect kRect{0, 0, 1280, 800};

struct Scene {
    KelModelDoc doc;
    std::unique_ptr<KelModelPicker> picker;
    KelCamera fitted;
    std::vector<std::string> marks;

    Scene() {
        BuildLargeModel(doc, 100000);
        picker = std::make_unique<KelModelPicker>(doc);
        KelVector lo, hi;
        doc.GetModelExtents(lo, hi);
        const KelViewDirection* iso = KelFindViewDirection("iso1");
        fitted.SetAspect(kRect.Width(), kRect.Height());
        fitted.SetDirection(iso->right, iso->up);
        fitted.Fit(lo, hi, kRect);
        marks = KelMarkChoices(doc);
    }

    // Clicks on the centres of random bodies seen by the camera.
    std::vector<KelPixel> Clicks(const KelCamera& camera) const {
        std::mt19937 rng(5);
        std::vector<KelPixel> out;
        while (out.size() < 64) {
            const KelGLBody* b = doc.bodies[rng() % doc.bodies.size()];
            const KelPixel p = camera.WorldToPixel(b->WorldCentre(), kRect);
            if (p.x >= 0 && p.y >= 0 && p.x < kRect.right && p.y < kRect.bottom)
                out.push_back(p);
        }
        return out;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// range(0): the snap mode's index; range(1): the zoom factor of the view.
void BM_Snap(benchmark::State& state) {
    Scene& s = TheScene();
    const KelSnapMode& mode = KelSnapModes()[state.range(0)];
    KelCamera camera = s.fitted;
    camera.halfExtent /= static_cast<double>(state.range(1));
    const std::vector<KelPixel> clicks = s.Clicks(camera);
    const KelVector first = camera.target;
    std::size_t i = 0;
    int taken = 0;
    for (auto _ : state) {
        const KelPixel& p = clicks[i++ % clicks.size()];
        KelPickResult pick;
        KelPickAtPixel(*s.picker, camera, kRect, p.x, p.y, mode.pickType, pick);
        KelVector point;
        std::string message;
        taken += KelSnapPoint(mode, pick, &first, point, message);
        benchmark::DoNotOptimize(point);
    }
    state.SetLabel(mode.name);
    state.counters["taken"] =
        benchmark::Counter(static_cast<double>(taken) / static_cast<double>(state.iterations()));
}

// range(0): 1 with the body solids the Find Mark dialog takes when it opens.
void BM_FindMark(benchmark::State& state) {
    Scene& s = TheScene();
    std::vector<KelFoundItem> found;
    const KelBodySolids solids = KelSolidsOfBodies(s.doc);
    std::size_t i = 0;
    for (auto _ : state) {
        KelFindMark(s.doc, s.marks[i++ % s.marks.size()], found,
                    state.range(0) ? &solids : nullptr);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
    s.doc.ClearHighlights();
}

void BM_MarkChoices(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(KelMarkChoices(s.doc).size());
}

// The model browser's lists, searched for text that narrows them to a few marks.
void BM_BrowseMarks(benchmark::State& state) {
    Scene& s = TheScene();
    const std::string search = state.range(0) ? "M1" : "";
    for (auto _ : state)
        benchmark::DoNotOptimize(KelBrowseMarks(s.doc, search).size());
}

} // namespace

BENCHMARK(BM_Snap)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 20}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindMark)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkChoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseMarks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
