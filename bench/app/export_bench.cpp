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

// Passed to the generator only when the DXF does not exist yet. The file name does not carry the
// count, so after changing it remove the old million.dxf or the earlier drawing is measured again.
constexpr int EntityCount = 1000000;

fs::path WorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path folder = fs::path(tmp ? tmp : "/tmp") / "sheetex-bench-app";
    fs::create_directories(folder);
    return folder;
}

struct TRun {
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs the command in a forked child and blocks until it ends. The clock starts before the fork,
// so process start-up is part of the time.
TRun RunChild(const std::vector<std::string>& command) {
    TRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The pointers borrow the strings in command, which outlive the exec; execvp needs the
        // closing null.
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(127);
        // Set in the child only, so Qt programs run without a display and the parent's environment
        // stays as it was.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execvp(argv[0], argv.data());
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the 127 makes ok false.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Unlike waitpid, wait4 also returns the resource usage of this one child, so earlier runs do
    // not affect the peak.
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Linux gives ru_maxrss in kilobytes: 512000 becomes 500 MB.
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    return run;
}

// Lines, arcs, circles, texts and polylines spread over a 100 m by 60 m plan, written once by
// the bigdrawing tool.
fs::path BigDxf() {
    const fs::path path = WorkFolder() / "million.dxf";
    if (!fs::exists(path) &&
        !RunChild({BIGDRAWING_PATH, path.string(), std::to_string(EntityCount)}).ok)
        std::abort();
    return path;
}

void Report(benchmark::State& state, const TRun& run) {
    if (!run.ok)
        state.SkipWithError("the command failed");
    // The registrations use manual time, so this value is the reported one.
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
        // After the skip above this loop runs no iterations.
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state)
        Report(state, RunChild({"librecad", "dxf2pdf", "-o",
                                (WorkFolder() / "million-librecad.pdf").string(), dxf.string()}));
}

} // namespace

// One iteration means each figure comes from a single child run.
BENCHMARK(BM_CountLines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPng)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibreCadDxf2Pdf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
