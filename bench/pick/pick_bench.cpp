// Model-wide pick on the synthetic model of 100,000 bodies: the tree against the plain scan over
// every body. Rays come from a camera above the model aimed at random bodies, as clicks would.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "kelglbody.h"
#include "kelglsolid.h"
#include "modeldoc.h"
#include "modelpick.h"
#include "samplebuild.h"

namespace {

struct Ray {
    KelVector start, dir;
};

// The picker is made from doc and declared after it, so it is destroyed first.
struct Scene {
    KelModelDoc doc;
    std::unique_ptr<KelModelPicker> picker;
    std::vector<Ray> rays;
    double tolerance = 0;

    Scene() {
        BuildLargeModel(doc, 100000);
        picker = std::make_unique<KelModelPicker>(doc);
        KelVector lo, hi;
        doc.GetModelExtents(lo, hi);
        // Half the diagonal of the model's box is divided by 40 and then by 100: a diagonal of
        // 80,000 gives a tolerance of 10.
        tolerance = (hi - lo).Length() / 2 / 40 / 100; // zoomed in a hundredfold
        // The fixed seed picks the same bodies on each run, so results can be compared.
        std::mt19937 rng(11);
        // From the centre of the box the eye moves back by the full width in x and y and up by
        // 50,000. With x from 0 to 100 the centre is 50 and the eye is at -50.
        const KelVector eye = (lo + hi) * 0.5 + KelVector(-(hi.x - lo.x), -(hi.y - lo.y), 50000);
        for (int i = 0; i < 64; ++i) {
            // Each ray aims at a body's centre, though another body in front may be what it hits.
            const KelGLBody* b = doc.bodies[rng() % doc.bodies.size()];
            rays.push_back({eye, (b->WorldCentre() - eye).Normalised()});
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Both searches go through the same 64 rays in the same order, so they differ in the search method
// alone. The scene is fetched before the loop, which keeps building it out of the timing.
void Run(benchmark::State& state, bool tree) {
    Scene& s = TheScene();
    const int type = static_cast<int>(state.range(0));
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Ray& r = s.rays[i++ % s.rays.size()];
        KelPickResult result;
        const bool hit =
            tree ? s.picker->Pick(r.start, r.dir, type, s.tolerance, 1e200, result)
                 : s.picker->PickLinear(r.start, r.dir, type, s.tolerance, 1e200, result);
        hits += hit;
        benchmark::DoNotOptimize(result.point);
    }
    state.counters["hit_rate"] =
        benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}

void BM_PickTree(benchmark::State& state) {
    Run(state, true);
}
void BM_PickLinear(benchmark::State& state) {
    Run(state, false);
}

// Each pass builds a whole picker over the shared document and destroys it again, and both are
// timed.
void BM_BuildTree(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        KelModelPicker picker(s.doc);
        benchmark::DoNotOptimize(picker.NodeCount());
    }
}

} // namespace

BENCHMARK(BM_PickTree)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickLinear)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
