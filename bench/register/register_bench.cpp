// The drawing register of a model with 20,000 drawings across its pages, read and sorted as the
// register window does; and a package of 2,000 drawings created from a model (compare with
// bench/register/zip_compare.sh, which times `zip -q -r` on the same files).
#include "drawlist.h"
#include "ziptool.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int RegisterRows = 20000;
constexpr int PackageDrawings = 2000;

// Builds a record of fixed width: fields are copied to set offsets without terminators, and spaces
// fill the rest. The name must stay within its 16 bytes, or the description would overwrite its
// end.
std::string Record(const std::string& name, std::mt19937& random) {
    std::string r(656, ' ');
    std::memcpy(r.data(), name.data(), name.size());
    // The number always has three digits, 100 to 999, so the text is 13 characters, such as "UB
    // 457x133x25".
    const std::string description = "UB " + std::to_string(random() % 900 + 100) + "x133x25";
    std::memcpy(r.data() + 16, description.data(), description.size());
    const std::string length = std::to_string(random() % 12000);
    std::memcpy(r.data() + 46, length.data(), length.size());
    std::memcpy(r.data() + 82, "200705171432", 12);
    // About one record in ten gets the 'N' at offset 151; the others keep a space there.
    if (random() % 10 == 0)
        r[151] = 'N';
    // Fifty fields of 10 bytes start at offset 156 and end at 656, exactly the record's length.
    // The longest value, such as "A999", takes four of them.
    for (int a = 0; a < 50; ++a) {
        std::string value = "A" + std::to_string(random() % 1000);
        std::memcpy(r.data() + 156 + 10 * a, value.data(), value.size());
    }
    return r;
}

// A version-98 model whose eleven pages hold RegisterRows records between them, with marks
// like a real model's ("B1" .. "B1818", "C1" ..) in shuffled order. Written once and reused.
const std::string& BigModel() {
    static const std::string folder = [] {
        fs::path model = fs::temp_directory_path() / "register_bench_model_v1";
        // The "done" file is written last, so a folder left by an interrupted run lacks it and is
        // filled again. As the folder is reused, a change to the records needs a new folder name.
        if (fs::exists(model / "done"))
            return model.string();
        fs::create_directories(model / "par");
        std::ofstream(model / "par/model.par") << "params\r\n";
        fs::create_directories(model / "mod");
        std::ofstream(model / "mod/memsticks.fe") << "x";
        std::mt19937 random(1);
        const auto& categories = Categories();
        // Rounded up so the pages can hold all the rows: eleven pages give 20000 / 11 + 1 = 1819
        // each. The written counter stops at 20,000, which leaves 1810 for the last page.
        const int perPage = RegisterRows / static_cast<int>(categories.size()) + 1;
        int written = 0;
        for (std::size_t c = 0; c < categories.size() && written < RegisterRows; ++c) {
            fs::create_directories(model / "kdw" / categories[c].key);
            std::vector<std::string> names;
            for (int i = 1; i <= perPage && written < RegisterRows; ++i, ++written)
                names.push_back(std::string(1, static_cast<char>('A' + c)) + std::to_string(i));
            std::shuffle(names.begin(), names.end(), random);
            std::ofstream out(model / "kdw" / categories[c].key / "draw.dat", std::ios::binary);
            // A block of zero bytes, as long as one record, stands before the first record, so
            // record n, counted from 0, starts at 656 * (n + 1).
            out << std::string(656, '\0');
            for (const std::string& n : names)
                out << Record(n, random);
        }
        std::ofstream(model / "done") << "done";
        return model.string();
    }();
    return folder;
}

void BM_OpenAndSortRegister(benchmark::State& state) {
    TRegisterSource source;
    source.folder = BigModel();
    source.version = ModelVersion(source.folder);
    source.showNested = true;
    std::size_t rows = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the rows of a single pass and not their sum.
        rows = 0;
        for (const TCategory& category : Categories()) {
            TRegisterPage page;
            page.category = &category;
            LoadRegisterPage(source, page);
            // The benchmark's argument goes on unchanged as the sort column, so the two runs
            // differ in the ordering alone.
            int column = state.range(0);
            SortRegisterPage(page, column, 0);
            rows += page.rows.size();
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_OpenAndSortRegister)->Arg(-1)->Arg(2)->Unit(benchmark::kMillisecond);

// KDW-like drawing text: a header and some hundreds of entity lines.
std::string DrawingText(std::mt19937& random) {
    std::string text = "999\r\n7.1\r\n' '\r\n'null'\r\n0.000,0.000,420.000,297.000\r\n";
    // Between 300 and 699 lines, so the drawings differ in size. The coordinates stay below 420
    // and 297, within the extents given in the header.
    const int lines = 300 + static_cast<int>(random() % 400);
    char buffer[128];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(buffer, sizeof buffer, "1,%u,0,%.3f,%.3f,%.3f,%.3f\r\n",
                      static_cast<unsigned>(random() % 8), (random() % 420000) / 1000.0,
                      (random() % 297000) / 1000.0, (random() % 420000) / 1000.0,
                      (random() % 297000) / 1000.0);
        text += buffer;
    }
    return text;
}

// A model with PackageDrawings fabrication drawings (about 15 MB of drawing text).
const std::string& PackageModel() {
    static const std::string folder = [] {
        fs::path model = fs::temp_directory_path() / "register_bench_package_model_v1" / "PM";
        // As with the register's model, the marker decides whether the folder can be reused.
        if (fs::exists(model / "done"))
            return model.string();
        fs::create_directories(model / "par");
        fs::create_directories(model / "kdw/fab");
        std::ofstream(model / "par/model.par") << "params\r\n";
        std::mt19937 random(2);
        std::ofstream dat(model / "kdw/fab/draw.dat", std::ios::binary);
        // The records here are 356 bytes long, not 656, and the leading zero block matches that
        // length.
        dat << std::string(356, '\0');
        for (int i = 1; i <= PackageDrawings; ++i) {
            const std::string name = "B" + std::to_string(i);
            // The stream is a temporary, so each drawing file is closed at the end of this
            // statement.
            std::ofstream(model / "kdw/fab" / (name + ".kdw"), std::ios::binary)
                << DrawingText(random);
            std::string r(356, ' ');
            std::memcpy(r.data(), name.data(), name.size());
            dat << r;
        }
        // Closed before the marker is written, so "done" cannot appear while records are still in
        // the stream's buffer.
        dat.close();
        std::ofstream(model / "done") << "done";
        return model.string();
    }();
    return folder;
}

void BM_CreatePackage(benchmark::State& state) {
    const std::string model = PackageModel();
    std::vector<TDrawingRef> drawings;
    std::int64_t bytes = 0;
    for (int i = 1; i <= PackageDrawings; ++i) {
        drawings.push_back({"fab", "B" + std::to_string(i)});
        // Sizes are summed before the loop, from the drawing files as they lie on disk before
        // packing.
        bytes += static_cast<std::int64_t>(
            fs::file_size(model + "/kdw/fab/B" + std::to_string(i) + ".kdw"));
    }
    const std::string file = (fs::temp_directory_path() / "register_bench.kdz").string();
    for (auto _ : state) {
        // A new tool for each package. Its destructor runs at the end of the pass, so whatever it
        // does is timed as well.
        TZipTool tool;
        tool.CreatePackageFile(file, model);
        tool.PackModel(model);
        tool.AddDrawings(model, drawings, false, false);
    }
    fs::remove(file);
    // The rate is therefore drawing text packed per second, not the size of the package written.
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_CreatePackage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
