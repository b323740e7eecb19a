// The register window on a model of 20,000 drawings across its pages: every page loaded from its
// "draw.dat", sorted and put into its list (as showing each page does), by the captions and by
// the "Length" column. Runs on the offscreen platform.
#include "drawlistview.h"
#include "drawreg.h"
#include "mainform.h"

#include <QApplication>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr int RegisterRows = 20000;

// Keeps settings in memory, so the window starts without stored ones and the run leaves none
// behind. A name that was never written reads as nullopt, which is different from an empty text.
class TMemoryStore : public TSettingsStore {
public:
    std::optional<std::string> ReadSetting(const std::string& name) const override {
        auto found = values_.find(name);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }
    void WriteSetting(const std::string& name, const std::string& text) override {
        values_[name] = text;
    }

private:
    std::map<std::string, std::string> values_;
};

// Builds a record of 656 bytes: text copied to fixed offsets, without terminators, into a string
// of spaces. A field shorter than its slot is thus padded already.
std::string Record(const std::string& name, std::mt19937& random) {
    std::string r(656, ' ');
    std::memcpy(r.data(), name.data(), name.size());
    const std::string description = "UB " + std::to_string(random() % 900 + 100) + "x133x25";
    std::memcpy(r.data() + 16, description.data(), description.size());
    const std::string length = std::to_string(random() % 12000);
    std::memcpy(r.data() + 46, length.data(), length.size());
    std::memcpy(r.data() + 82, "200705171432", 12);
    for (int a = 0; a < 50; ++a) {
        const std::string value = "A" + std::to_string(random() % 1000);
        // Field a starts at 156 + 10 * a, so the last one starts at 646 and the record ends at
        // 656.
        std::memcpy(r.data() + 156 + 10 * a, value.data(), value.size());
    }
    return r;
}

// A version-98 model whose drawing pages hold RegisterRows records between them, marks in
// shuffled order. Written once and reused.
std::string BigModel() {
    const fs::path model = fs::temp_directory_path() / "register_window_bench_model_v1";
    // The marker is the last file written. Without it the model is taken as incomplete and its
    // files are written again.
    if (fs::exists(model / "done"))
        return model.string();
    fs::create_directories(model / "par");
    std::ofstream(model / "par/model.par") << "params\r\n";
    fs::create_directories(model / "mod");
    std::ofstream(model / "mod/memsticks.fe") << "x";
    std::mt19937 random(1);
    const auto& categories = Categories();
    // The added one makes up for the remainder lost in the division. The pages can then hold more
    // than 20,000 rows, and the written counter cuts off the excess.
    const int perPage = RegisterRows / static_cast<int>(categories.size()) + 1;
    int written = 0;
    for (std::size_t c = 0; c < categories.size() && written < RegisterRows; ++c) {
        fs::create_directories(model / "kdw" / categories[c].key);
        std::vector<std::string> names;
        for (int i = 1; i <= perPage && written < RegisterRows; ++i, ++written)
            names.push_back(std::string(1, static_cast<char>('A' + c)) + std::to_string(i));
        std::shuffle(names.begin(), names.end(), random);
        std::ofstream out(model / "kdw" / categories[c].key / "draw.dat", std::ios::binary);
        // The records start after a zero block of the same length as one record.
        out << std::string(656, '\0');
        for (const std::string& n : names)
            out << Record(n, random);
    }
    std::ofstream(model / "done") << "done";
    return model.string();
}

void BM_RegisterWindowPages(benchmark::State& state) {
    // The window is created, given the model and shown before the loop, so opening it is not part
    // of the measured time.
    TMainForm main({}, std::make_unique<TMemoryStore>());
    main.Options.showNested = true;
    main.SetModel(BigModel());
    TDrawRegForm& reg = *main.DrawRegister();
    reg.resize(1000, 700);
    reg.show();
    QTabWidget* pages = reg.Pages();
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        // A static member, shared by all register windows. It is set before any page is loaded,
        // because loading a page also sorts it.
        TDrawRegForm::SortColumn = static_cast<int>(state.range(0));
        for (const TCategory& category : Categories()) {
            TDrawListView* list = reg.List(category.key);
            // The tab widget knows the page and not the list inside it, so the index is looked up
            // through the list's parent.
            const int index = pages->indexOf(list->parentWidget());
            // A tab widget signals a change just when the index differs. Setting the page already
            // shown would load nothing, so in that case the handler is called directly.
            if (pages->currentIndex() != index)
                pages->setCurrentIndex(index); // loads, sorts and fills the list
            else
                reg.PageControlChange();
            rows += static_cast<std::size_t>(list->Model()->rowCount());
        }
        // Handles the events still waiting after the page changes, such as repaints, so their cost
        // falls within the pass that caused them.
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RegisterWindowPages)->Arg(-1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before the application is constructed, which is when Qt picks its platform. It replaces
    // any value from the environment, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
