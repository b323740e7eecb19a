// Writes a large R12 DXF drawing of mixed entities for whole-process timing:
//   bigdrawing OUT.dxf [ENTITIES]   (1,000,000 when not given)
// Lines, arcs, circles, texts and closed polylines spread over a 100 m by 60 m plan, the same
// mix the export benchmark uses. The file is written beside OUT and renamed when complete.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage(std::FILE* to, int status) {
    std::fputs("usage: bigdrawing OUT.dxf [ENTITIES]\n"
               "Writes a generated R12 DXF drawing of ENTITIES mixed entities (default 1000000).\n",
               to);
    return status;
}

void WriteEntities(std::FILE* f, long count) {
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (long i = 0; i < count; ++i) {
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
                         "MARK B%ld\n",
                         x, y, 100 + next() * 200, i);
            break;
        case 3:
            std::fputs("0\nPOLYLINE\n8\nOUTLINE\n66\n1\n70\n1\n", f);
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
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Usage(stdout, 0);
    if (argc < 2 || argc > 3 || argv[1][0] == '-')
        return Usage(stderr, 2);
    long count = 1000000;
    if (argc == 3) {
        const char* end = argv[2] + std::strlen(argv[2]);
        auto [p, ec] = std::from_chars(argv[2], end, count);
        if (ec != std::errc() || p != end || count < 0)
            return Usage(stderr, 2);
    }
    const std::string path = argv[1];
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "bigdrawing: cannot write %s\n", temporary.c_str());
        return 1;
    }
    std::fputs("0\nSECTION\n2\nENTITIES\n", f);
    WriteEntities(f, count);
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "bigdrawing: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
