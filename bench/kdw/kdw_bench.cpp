// Reading a 1,000,000-entity KDW file (written by the writer) against counting its lines in the
// same run, and writing it back. Run: bench_kdw [--entities=N]. The file is made by a child
// process, so the peak memory reported is that of reading alone.

#include "drawkdw.h"
#include "kdwformat.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// Set from the command line before the fork, so the child writes as many entities as the parent
// later expects to read.
long entityCount = 1000000;
std::string sourcePath;

// A drawing of mixed entities on a few layers: 70 % lines, 15 % texts, 10 % arcs, 5 % fills.
void MakeFile(const std::string& path, long count) {
    TKDWDrawing d;
    d.Clear();
    for (int l = 0; l < 8; ++l)
        d.AddLayer("LAYER" + std::to_string(l), l + 1, 0.001 * (l + 1), 1 + l % 3);
    for (long i = 0; i < count; ++i) {
        TLayerDef* layer = d.Layers[static_cast<int>(i % 8)];
        // The grid is 1000 entities wide: entity 2345 lies at x = 345 * 1.25 = 431.25 and y = 2 *
        // 0.75 = 1.5.
        double x = static_cast<double>(i % 1000) * 1.25;
        double y = static_cast<double>(i / 1000) * 0.75;
        switch (i % 20) {
        case 0:
        case 1:
        case 2:
            d.Entities.Append(
                new TText({x, y}, "MARK " + std::to_string(i), 2.5, 0.0, {layer, 0, 1, 0.001}));
            break;
        case 3:
        case 4:
            d.Entities.Append(new TArc({x, y}, 0.5, 0.0, 90.0, {layer, 0, 1, 0.001}));
            break;
        case 5:
            d.Entities.Append(
                new TFill({x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}, {layer, 0, 1, 0.001}));
            break;
        default:
            d.Entities.Append(new TLine({x, y}, {x + 1.125, y + 0.5}, {layer, 0, 1, 0.001}));
            break;
        }
    }
    d.ComputeExtents();
    // This runs in the child process, where the exit status is the way to report failure. The
    // parent reads it and prints the message.
    if (!d.WriteDrawing(path))
        std::_Exit(1);
}

// Reads blocks of 64 KiB and counts newlines, so a last line without one is not counted.
long long CountLines(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    static char buffer[1 << 16];
    long long lines = 0;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        for (const char* p = buffer;
             (p = static_cast<const char*>(std::memchr(p, '\n', buffer + n - p))); ++p)
            ++lines;
    std::fclose(file);
    return lines;
}

// RUSAGE_SELF leaves out child processes, so the memory used to generate the file does not appear
// here. The value arrives in kilobytes on Linux.
double PeakMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CountLines(benchmark::State& state) {
    long long lines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lines = CountLines(sourcePath));
    state.counters["lines"] = static_cast<double>(lines);
}

// Wall and process CPU time of one call, in seconds.
template <typename F> std::pair<double, double> Timed(F&& f) {
    timespec c0{}, c1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    auto w0 = std::chrono::steady_clock::now();
    f();
    auto w1 = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    double cpu = static_cast<double>(c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) * 1e-9;
    return {std::chrono::duration<double>(w1 - w0).count(), cpu};
}

void BM_ReadKdw(benchmark::State& state) {
    double countWall = 0, countCpu = 0, readWall = 0, readCpu = 0;
    for (auto _ : state) {
        // The line count is left out of the benchmark's own time but measured by Timed. Doing it
        // just before each read puts both under much the same conditions of machine and file
        // cache.
        state.PauseTiming();
        auto [cw, cc] = Timed([] { benchmark::DoNotOptimize(CountLines(sourcePath)); });
        countWall += cw;
        countCpu += cc;
        state.ResumeTiming();
        auto d = std::make_unique<TKDWDrawing>();
        d->Clear();
        auto [rw, rc] = Timed([&] {
            // A read that succeeds with a different number of entities counts as failed too, so a
            // partial read cannot pass for a fast one.
            if (!d->ReadKdwFile(sourcePath) || d->EntityCount() != entityCount)
                state.SkipWithError("read failed");
        });
        readWall += rw;
        readCpu += rc;
        state.PauseTiming(); // freeing the drawing is not part of the read
        d.reset();
        state.ResumeTiming();
    }
    // Both totals cover the same iterations, so their quotient is the mean cost of a read in line
    // counts: 3.0 s of reading against 0.25 s of counting gives 12.
    state.counters["x_line_count_wall"] = readWall / countWall;
    state.counters["x_line_count_cpu"] = readCpu / countCpu;
    state.counters["peak_MB"] = PeakMB();
}

void BM_WriteKdw(benchmark::State& state) {
    TKDWDrawing d;
    d.Clear();
    // Read once before the loop, so the timed part is the writing alone. Each pass writes to the
    // same target, which is removed at the end.
    d.ReadKdwFile(sourcePath);
    d.ComputeExtents();
    std::string target = PrivateTempFolder() + "written.kdw";
    for (auto _ : state)
        if (!d.WriteDrawing(target))
            state.SkipWithError("write failed");
    std::remove(target.c_str());
}

} // namespace

// Wall time: a large file is read on several threads.
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadKdw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteKdw)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // The prefix is 11 characters long, so the number starts at argv[i] + 11. If the option is
    // repeated, the last one wins.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--entities=", 11) == 0)
            entityCount = std::atol(argv[i] + 11);
    sourcePath = PrivateTempFolder() + "bench.kdw";
    // The fork comes before the benchmarks start, and the drawing is built in the child alone. Its
    // memory goes when the child ends and never enters the parent's peak.
    pid_t child = fork();
    if (child == 0) {
        MakeFile(sourcePath, entityCount);
        // Leaves without running exit handlers or flushing the stdio buffers copied from the
        // parent.
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal, for instance when memory runs out, has no exit status, so
    // WIFEXITED is tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "could not write the benchmark file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(sourcePath.c_str());
    return 0;
}
