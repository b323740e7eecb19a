// Exports a generated 1,000,000-entity R12 DXF with sheetex-cli (PNG and PDF) and compares it
// with counting the file's lines, and with "librecad dxf2pdf" where LibreCAD is installed.
// Each command runs as a child process; its wall time and peak resident memory are reported.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int EntityCount = 1000000;

fs::path WorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path folder = fs::path(tmp ? tmp : "/tmp") / "sheetex-bench-app";
    fs::create_directories(folder);
    return folder;
}

// Lines, arcs, circles, texts and polylines spread over a 100 m by 60 m plan.
fs::path BigDxf() {
    const fs::path path = WorkFolder() / "million.dxf";
    if (fs::exists(path))
        return path;
    const fs::path temporary = path.string() + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        std::abort();
    std::fputs("0\nSECTION\n2\nENTITIES\n", f);
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < EntityCount; ++i) {
        const double x = next() * 100000, y = next() * 60000;
        switch (i % 10) {
        case 0:
            std::fprintf(f,
                         "0\nARC\n8\nARCS\n62\n3\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n%.3f\n50\n"
                         "%.3f\n51\n%.3f\n",
                         x, y, 50 + next() * 500, next() * 360, next() * 360);
            break;
        case 1:
            std::fprintf(f, "0\nCIRCLE\n8\nHOLES\n62\n4\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n11.0\n",
                         x, y);
            break;
        case 2:
            std::fprintf(f,
                         "0\nTEXT\n8\nTEXT\n62\n7\n10\n%.3f\n20\n%.3f\n30\n0.0\n40\n%.3f\n1\n"
                         "MARK B%d\n",
                         x, y, 100 + next() * 200, i);
            break;
        case 3:
            std::fprintf(f, "0\nPOLYLINE\n8\nOUTLINE\n66\n1\n70\n1\n");
            for (int v = 0; v < 4; ++v)
                std::fprintf(f, "0\nVERTEX\n8\nOUTLINE\n10\n%.3f\n20\n%.3f\n30\n0.0\n",
                             x + (v == 1 || v == 2 ? 400 : 0), y + (v >= 2 ? 250 : 0));
            std::fputs("0\nSEQEND\n8\nOUTLINE\n", f);
            break;
        default:
            std::fprintf(f,
                         "0\nLINE\n8\nSTEEL\n62\n1\n10\n%.3f\n20\n%.3f\n30\n0.0\n11\n%.3f\n21\n"
                         "%.3f\n31\n0.0\n",
                         x, y, x + (next() - 0.5) * 3000, y + (next() - 0.5) * 3000);
            break;
        }
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
    fs::rename(temporary, path);
    return path;
}

struct TRun {
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
};

TRun RunChild(const std::vector<std::string>& command) {
    TRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(127);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    return run;
}

void Report(benchmark::State& state, const TRun& run) {
    if (!run.ok)
        state.SkipWithError("the command failed");
    state.SetIterationTime(run.seconds);
    state.counters["peak_MB"] = run.peakMegabytes;
}

void BM_CountLines(benchmark::State& state) {
    const fs::path dxf = BigDxf();
    for (auto _ : state)
        Report(state, RunChild({"wc", "-l", dxf.string()}));
}

void BM_ExportPng(benchmark::State& state) {
    const fs::path dxf = BigDxf();
    for (auto _ : state)
        Report(state, RunChild({SHEETEX_CLI_PATH, "export", dxf.string(),
                                (WorkFolder() / "million.png").string()}));
}

void BM_ExportPdf(benchmark::State& state) {
    const fs::path dxf = BigDxf();
    for (auto _ : state)
        Report(state, RunChild({SHEETEX_CLI_PATH, "export", dxf.string(),
                                (WorkFolder() / "million.pdf").string()}));
}

void BM_LibreCadDxf2Pdf(benchmark::State& state) {
    const fs::path dxf = BigDxf();
    if (std::system("command -v librecad >/dev/null 2>&1") != 0) {
        state.SkipWithError("librecad is not installed");
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state)
        Report(state, RunChild({"librecad", "dxf2pdf", "-o",
                                (WorkFolder() / "million-librecad.pdf").string(), dxf.string()}));
}

} // namespace

BENCHMARK(BM_CountLines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPng)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibreCadDxf2Pdf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
