// Writes a large R12 DXF drawing of mixed entities for whole-process timing:
//   bigdrawing OUT.dxf [ENTITIES] [--curves]   (1,000,000 when not given)
// Lines, arcs, circles, texts and closed polylines spread over a 100 m by 60 m plan, the same
// mix the export benchmark uses. With --curves one entity in twenty is a hatch (filled circles,
// filled arrow heads, 45-degree line patterns) or a spline instead of a line, as in drawings
// from other CAD programs. The file is written beside OUT and renamed when complete.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage(std::FILE* to, int status) {
    std::fputs("usage: bigdrawing OUT.dxf [ENTITIES] [--curves]\n"
               "Writes a generated R12 DXF drawing of ENTITIES mixed entities (default 1000000);\n"
               "--curves makes one in twenty a hatch or a spline.\n",
               to);
    return status;
}

// A filled circle of radius 11 (an edge path of one full arc).
void WriteSolidCircle(std::FILE* f, double x, double y) {
    std::fprintf(f,
                 "0\nHATCH\n8\nFILLS\n62\n5\n10\n0.0\n20\n0.0\n30\n0.0\n2\nSOLID\n70\n1\n"
                 "71\n0\n91\n1\n92\n1\n93\n1\n72\n2\n10\n%.3f\n20\n%.3f\n40\n11.0\n"
                 "50\n0.0\n51\n360.0\n73\n1\n97\n0\n75\n1\n76\n1\n98\n0\n",
                 x, y);
}

// A filled arrow head (a polyline path of three vertices).
void WriteSolidArrow(std::FILE* f, double x, double y) {
    std::fprintf(f,
                 "0\nHATCH\n8\nFILLS\n62\n5\n10\n0.0\n20\n0.0\n30\n0.0\n2\nSOLID\n70\n1\n"
                 "71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n3\n"
                 "10\n%.3f\n20\n%.3f\n10\n%.3f\n20\n%.3f\n10\n%.3f\n20\n%.3f\n97\n0\n"
                 "75\n1\n76\n1\n98\n0\n",
                 x, y, x - 150, y + 40, x - 150, y - 40);
}

// A rectangle hatched with 45-degree lines 40 units apart.
void WritePatternHatch(std::FILE* f, double x, double y) {
    std::fprintf(f,
                 "0\nHATCH\n8\nHATCHING\n62\n8\n10\n0.0\n20\n0.0\n30\n0.0\n2\nANSI31\n"
                 "70\n0\n71\n0\n91\n1\n92\n1\n93\n4\n"
                 "72\n1\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n"
                 "72\n1\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n"
                 "72\n1\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n"
                 "72\n1\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n97\n0\n"
                 "75\n1\n76\n1\n52\n0.0\n41\n1.0\n77\n0\n78\n1\n"
                 "53\n45.0\n43\n0.0\n44\n0.0\n45\n-28.284\n46\n28.284\n79\n0\n98\n0\n",
                 x, y, x + 400, y, x + 400, y, x + 400, y + 250, x + 400, y + 250, x, y + 250, x,
                 y + 250, x, y);
}

// A cubic spline through five control points, clamped uniform knots.
void WriteSpline(std::FILE* f, double x, double y) {
    std::fputs("0\nSPLINE\n8\nCURVES\n62\n2\n70\n8\n71\n3\n72\n9\n73\n5\n74\n0\n"
               "40\n0.0\n40\n0.0\n40\n0.0\n40\n0.0\n40\n1.0\n40\n2.0\n40\n2.0\n40\n2.0\n"
               "40\n2.0\n",
               f);
    const double dx[] = {0, 150, 300, 450, 600}, dy[] = {0, 200, -100, 250, 0};
    for (int i = 0; i < 5; ++i)
        std::fprintf(f, "10\n%.3f\n20\n%.3f\n30\n0.0\n", x + dx[i], y + dy[i]);
}

void WriteEntities(std::FILE* f, long count, bool curves) {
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
        case 4:
            if (curves && i % 20 == 4) {
                switch (i / 20 % 4) {
                case 0:
                    WriteSolidCircle(f, x, y);
                    break;
                case 1:
                    WriteSolidArrow(f, x, y);
                    break;
                case 2:
                    WritePatternHatch(f, x, y);
                    break;
                default:
                    WriteSpline(f, x, y);
                    break;
                }
                break;
            }
            [[fallthrough]];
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
    bool curves = false;
    if (argc >= 3 && std::strcmp(argv[argc - 1], "--curves") == 0) {
        curves = true;
        --argc;
    }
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
    WriteEntities(f, count, curves);
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "bigdrawing: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
