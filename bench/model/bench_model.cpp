// Loading a 100,000-body model compared with only reading its bytes from the file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kelglsolid.h"
#include "modeldoc.h"
#include "samplebuild.h"

namespace {

const std::string& LargeModelPath() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "bench_model_large.mrv";
        KelModelDoc doc;
        BuildLargeModel(doc, 100000);
        doc.WriteModelFile(p.string());
        return p.string();
    }();
    return path;
}

void ReadBytes(benchmark::State& state) {
    const std::string& path = LargeModelPath();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(0, std::ios::end);
        std::string data(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(data.data(), static_cast<std::streamsize>(data.size()));
        benchmark::DoNotOptimize(data.data());
        state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(data.size()));
    }
}
BENCHMARK(ReadBytes)->Unit(benchmark::kMillisecond);

void LoadModel(benchmark::State& state) {
    const std::string& path = LargeModelPath();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        auto doc = std::make_unique<KelModelDoc>();
        if (!doc->Open(path))
            state.SkipWithError("the model did not load");
        benchmark::DoNotOptimize(doc->bodies.data());
        // Freeing the model is not part of loading: neither its contents nor the document's own
        // lists, whose release makes the allocator sort the freed blocks.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
        state.SetBytesProcessed(state.bytes_processed() + size);
    }
}
BENCHMARK(LoadModel)->Unit(benchmark::kMillisecond);

// Loading, then making every solid's topology (welds' solids are made when first used), as
// drawing the whole model does.
void LoadAndBuildAll(benchmark::State& state) {
    const std::string& path = LargeModelPath();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        auto doc = std::make_unique<KelModelDoc>();
        if (!doc->Open(path))
            state.SkipWithError("the model did not load");
        std::size_t faces = 0;
        for (const KelGLSolid* s : doc->solids)
            faces += s->Faces().size();
        benchmark::DoNotOptimize(faces);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
        state.SetBytesProcessed(state.bytes_processed() + size);
    }
}
BENCHMARK(LoadAndBuildAll)->Unit(benchmark::kMillisecond);

void SaveModel(benchmark::State& state) {
    KelModelDoc doc;
    doc.Open(LargeModelPath());
    for (auto _ : state) {
        const std::string bytes = doc.ModelBytes();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(SaveModel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
