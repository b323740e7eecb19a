// Hover feedback while measuring on the 100,000-body model: the pick under the cursor with the
// snap mode's point, then the window painted again from the cached frame with the markers over
// it, as the view does on each mouse move (1280 x 800).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>
#include <random>

#include "kelcamera.h"
#include "kelglbody.h"
#include "kelmeasure.h"
#include "kelmeasuremarkers.h"
#include "kelviewpick.h"
#include "modeldoc.h"
#include "modelpick.h"
#include "samplebuild.h"

namespace {

const KelRect kRect{0, 0, 1280, 800};

// Built once and kept for the whole run, so making the model and its picker stays outside the
// timing. The picker is made from doc and so is declared after it: members are destroyed in
// reverse order, which lets the picker go before the document.
struct Scene {
    KelModelDoc doc;
    std::unique_ptr<KelModelPicker> picker;
    KelCamera camera;
    QImage frame{kRect.Width(), kRect.Height(), QImage::Format_RGB32};
    // Left unfilled here, because the first painting of the frame covers every pixel before
    // anything reads the image.
    QImage window{kRect.Width(), kRect.Height(), QImage::Format_RGB32};
    // Holds 200 points from (100, 150) to (1095, 548), all inside the 1280 x 800 window.
    std::vector<KelPixel> cursor;

    Scene() {
        BuildLargeModel(doc, 100000);
        picker = std::make_unique<KelModelPicker>(doc);
        KelVector lo, hi;
        doc.GetModelExtents(lo, hi);
        const KelViewDirection* iso = KelFindViewDirection("iso1");
        camera.SetAspect(kRect.Width(), kRect.Height());
        camera.SetDirection(iso->right, iso->up);
        camera.Fit(lo, hi, kRect);
        frame.fill(Qt::darkBlue);
        // A cursor path across the window.
        for (int i = 0; i < 200; ++i)
            cursor.push_back({100 + i * 5, 150 + i * 2});
    }
};

void BM_Hover(benchmark::State& state) {
    static Scene s;
    KelMeasure measure;
    measure.SetActive(true);
    measure.SetSnapMode(KelSnapModes()[state.range(0)].id);
    // One point is placed before the loop, so the snap has a first point to refer to on each pass.
    measure.AddPoint(s.camera.target);
    std::size_t i = 0;
    for (auto _ : state) {
        const KelPixel& c = s.cursor[i++ % s.cursor.size()];
        KelPickResult pick;
        std::optional<KelVector> hover;
        // hover stays empty when the pick misses or the snap yields no point. The painting below
        // runs either way, so a miss still costs a full repaint.
        if (KelPickAtPixel(*s.picker, s.camera, kRect, c.x, c.y, measure.PickType(), pick)) {
            KelVector p;
            std::string message;
            if (KelSnapPoint(measure.Mode(), pick, &measure.First(), p, message))
                hover = p;
        }
        QPainter painter(&s.window);
        // Copying the whole frame wipes the markers of the previous pass, which would otherwise
        // pile up in the window image.
        painter.drawImage(0, 0, s.frame);
        KelDrawMeasureMarkers(painter, s.camera, kRect, measure, hover);
        painter.end();
        benchmark::DoNotOptimize(s.window.constBits());
    }
    state.SetLabel(KelSnapModes()[state.range(0)].name);
}

} // namespace

// Six runs, one for each index 0 to 5 into KelSnapModes(), so that list must hold at least six
// modes.
BENCHMARK(BM_Hover)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while the application object is constructed, so the variable
    // has to be set before that. A value already given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
