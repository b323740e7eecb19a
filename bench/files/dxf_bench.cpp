// Reading a DXF file of 1,000,000 entities compared with only counting the file's lines, in the
// same run. The file is generated once into the temporary folder (about 200 MB, an R12 entity
// mix like a detailing drawing's: lines, polylines, texts, arcs and circles). Also reading
// drawings of many blocks, each inserted once.
#include "drawdxf.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int EntityCount = 1000000;

// Appends one DXF group: the code padded to three characters on its own line, then the value on
// the next. Code 0 with "LINE" becomes "  0", then "LINE".
void Put(std::string& out, int code, const char* value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%3d\n", code);
    out += buffer;
    out += value;
    out += '\n';
}

// Numbers are written with six decimals, so 5.5 becomes "5.500000". A literal must be a double
// such as 0.0 to reach this overload; flags like "1" are passed as strings and written unchanged.
void Put(std::string& out, int code, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    Put(out, code, buffer);
}

const std::string& BigFile() {
    // The static initialiser runs on the first call only, so both benchmarks that use the file
    // share one path and generate it at most once.
    static const std::string path = [] {
        namespace fs = std::filesystem;
        // An existing file is accepted by name alone. After a change to the entity mix or to
        // EntityCount the name has to change too, or the old file is still read.
        fs::path p = fs::temp_directory_path() / "files_bench_1m_entities_v1.dxf";
        // Written once under a temporary name and renamed, so later runs reuse it.
        if (fs::exists(p))
            return p.string();
        // The temporary name lies in the same folder, so the rename stays within one file system.
        // An interrupted run leaves just the ".part" file, which the next run truncates and writes
        // again.
        fs::path temporary = p;
        temporary += ".part";
        std::string out;
        out.reserve(1 << 20);
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        auto flush = [&] {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        };
        Put(out, 0, "SECTION");
        Put(out, 2, "TABLES");
        Put(out, 0, "TABLE");
        Put(out, 2, "LAYER");
        for (const char* name : {"0", "STEEL", "BOLTS", "DIMS", "TEXT"}) {
            Put(out, 0, "LAYER");
            Put(out, 2, name);
            Put(out, 70, "0");
            Put(out, 62, "7");
            Put(out, 6, "CONTINUOUS");
        }
        Put(out, 0, "ENDTAB");
        Put(out, 0, "ENDSEC");
        Put(out, 0, "SECTION");
        Put(out, 2, "ENTITIES");
        // Each entity takes the next handle in hexadecimal, from 100 for the first to F433F for
        // the millionth. The vertices of a polyline get none.
        int handle = 0x100;
        char hex[16];
        for (int i = 0; i < EntityCount; ++i) {
            // Entities lie on a grid 1000 wide, and i / 1000 is an integer division that gives the
            // row. Entity 2345 is in column 345 of row 2, at x = 3492.592320 and y = 15.308642.
            double x = (i % 1000) * 10.123456, y = (i / 1000) * 7.654321;
            std::snprintf(hex, sizeof hex, "%X", handle++);
            // Every ten entities are five lines, two circles, an arc, a text and a polyline, which
            // makes 500,000 lines, 200,000 circles and 100,000 of each other kind.
            switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                Put(out, 0, "LINE");
                Put(out, 5, hex);
                Put(out, 8, "STEEL");
                Put(out, 10, x);
                Put(out, 20, y);
                Put(out, 30, 0.0);
                Put(out, 11, x + 5.5);
                Put(out, 21, y + 3.25);
                Put(out, 31, 0.0);
                break;
            case 5:
            case 6:
                Put(out, 0, "CIRCLE");
                Put(out, 5, hex);
                Put(out, 8, "BOLTS");
                Put(out, 10, x);
                Put(out, 20, y);
                Put(out, 30, 0.0);
                Put(out, 40, 1.25);
                break;
            case 7:
                Put(out, 0, "ARC");
                Put(out, 5, hex);
                Put(out, 8, "STEEL");
                Put(out, 10, x);
                Put(out, 20, y);
                Put(out, 30, 0.0);
                Put(out, 40, 2.5);
                Put(out, 50, 30.0);
                Put(out, 51, 120.0);
                break;
            case 8:
                Put(out, 0, "TEXT");
                Put(out, 5, hex);
                Put(out, 8, "TEXT");
                Put(out, 10, x);
                Put(out, 20, y);
                Put(out, 30, 0.0);
                Put(out, 40, 2.5);
                Put(out, 1, "B1023 - 203UC46");
                break;
            default:
                Put(out, 0, "POLYLINE");
                Put(out, 5, hex);
                Put(out, 8, "DIMS");
                // In DXF, group 66 announces that vertices follow and 70 with the value 1 closes
                // the polyline. The vertex list then has to end with SEQEND.
                Put(out, 66, "1");
                Put(out, 70, "1");
                for (int v = 0; v < 3; ++v) {
                    Put(out, 0, "VERTEX");
                    Put(out, 8, "DIMS");
                    Put(out, 10, x + v * 2.0);
                    // The three vertices stand at x, x + 2 and x + 4 with the middle one raised by
                    // 1.5, so the closed outline is a triangle.
                    Put(out, 20, y + (v == 1 ? 1.5 : 0.0));
                    Put(out, 30, 0.0);
                    // Group 42 is the bulge, the tangent of a quarter of the arc's angle. The
                    // value 0.5 turns the side from the middle vertex to the last into an arc of
                    // about 106 degrees.
                    if (v == 1)
                        Put(out, 42, 0.5);
                }
                Put(out, 0, "SEQEND");
                Put(out, 8, "DIMS");
                break;
            }
            // Written out once fewer than 4096 bytes of the reserved megabyte are left. A single
            // entity takes far less than that, so the string does not have to grow.
            if (out.size() > (1 << 20) - 4096)
                flush();
        }
        Put(out, 0, "ENDSEC");
        Put(out, 0, "EOF");
        // Writes what has gathered since the last flush, including the end of the file. Closing
        // comes next and the rename last, so the final name never shows a file still being
        // written.
        flush();
        std::fclose(f);
        fs::rename(temporary, p);
        return p.string();
    }();
    return path;
}

// Linux reports ru_maxrss in kilobytes, so 524288 gives 512. It is the highest value since the
// process started and does not fall when memory is freed.
double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_CountLines(benchmark::State& state) {
    const std::string& path = BigFile();
    std::string buffer(1 << 20, '\0');
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        long long lines = 0;
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
            const char* p = buffer.data();
            const char* end = p + got;
            while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
                ++lines;
                ++p;
            }
        }
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
        state.counters["lines"] = static_cast<double>(lines);
    }
    state.counters["MB"] = std::filesystem::file_size(path) / 1e6;
}
// Wall time: a large file is read on several threads.
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadDxf(benchmark::State& state) {
    const std::string& path = BigFile();
    for (auto _ : state) {
        TDXFDrawing drawing;
        drawing.Clear();
        drawing.ReadDxfFile(path);
        state.counters["entities"] = drawing.EntityCount();
        state.PauseTiming();
        drawing.Clear();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
// One iteration: a fresh heap, as when a drawing window opens the file.
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A drawing of N block definitions (one line each) and one insert of each, read from memory.
// Each insert finds its block by name, so the time per block stays flat as N grows.
void BM_ReadDxfBlocks(benchmark::State& state) {
    const long count = static_cast<long>(state.range(0));
    std::string text;
    Put(text, 0, "SECTION");
    Put(text, 2, "BLOCKS");
    for (long i = 0; i < count; ++i) {
        const std::string name = "B" + std::to_string(i);
        Put(text, 0, "BLOCK");
        Put(text, 2, name.c_str());
        Put(text, 10, 0.0);
        Put(text, 20, 0.0);
        Put(text, 0, "LINE");
        Put(text, 10, 0.0);
        Put(text, 20, 0.0);
        Put(text, 11, 1.0);
        Put(text, 21, 1.0);
        Put(text, 0, "ENDBLK");
    }
    Put(text, 0, "ENDSEC");
    Put(text, 0, "SECTION");
    Put(text, 2, "ENTITIES");
    for (long i = 0; i < count; ++i) {
        Put(text, 0, "INSERT");
        Put(text, 2, ("B" + std::to_string(i)).c_str());
        // The inserts stand one unit apart along x, so insert 7 is at (7, 0).
        Put(text, 10, static_cast<double>(i));
        Put(text, 20, 0.0);
    }
    Put(text, 0, "ENDSEC");
    Put(text, 0, "EOF");
    for (auto _ : state) {
        TDXFDrawing drawing;
        drawing.Clear();
        drawing.ReadDxfText(text, "blocks.dxf");
        // The count must equal the number of inserts exactly; the lines inside the block
        // definitions must not add to it.
        if (drawing.EntityCount() != count)
            state.SkipWithError("an insert did not find its block");
    }
    // Gives the library the size of this run, from which it fits a linear cost over 12,500, 50,000
    // and 200,000 blocks. Each size is four times the one before.
    state.SetComplexityN(count);
}
BENCHMARK(BM_ReadDxfBlocks)
    ->Arg(12500)
    ->Arg(50000)
    ->Arg(200000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
