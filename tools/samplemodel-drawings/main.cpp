// Writes the drawings of a small sample Quarrik model with the KDW writer:
//   kdw/fab/B1.kdw           a beam fabrication drawing with its own title block
//   kdw/gas/GA1.kdw          a general arrangement on the base drawing dwgs/A3SHEET.kdw, whose
//                            control file places dwgs/logo.kdw and the revision position; with
//                            a _safe companion and an external reference to a DXF
//   kdw/vwr/SITE.dxf         a DXF site plan (also the external reference of GA1)
//   par/model.par, mod/, log/version.txt so the folder is recognised as a model
// Usage: samplemodel-drawings MODEL_FOLDER; "--help" prints the usage and writes nothing.
// Exit status: 0 written, 1 a file could not be written, 2 bad usage.
#include "drawkdw.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct TLayers {
    TLayerDef* border;
    TLayerDef* steel;
    TLayerDef* dims;
    TLayerDef* text;
    TLayerDef* centre;
};

TLayers AddLayers(TKDWDrawing& d) {
    TLayers l;
    l.border = d.AddLayer("BORDER", 7, 0.5, 1);
    l.steel = d.AddLayer("STEEL", 3, 0.35, 1);
    l.dims = d.AddLayer("DIMS", 2, 0.18, 1);
    l.text = d.AddLayer("TEXT", 7, 0.25, 1);
    l.centre = d.AddLayer("CENTRE", 1, 0.18, 4);
    return l;
}

void Use(TKDWDrawing& d, TLayerDef* layer) {
    d.SetCurrentAttrs(layer, RGBColor(0, 0, 0), layer->Width, layer->Style);
}

void Rect(TKDWDrawing& d, double x1, double y1, double x2, double y2) {
    d.AddLine({x1, y1}, {x2, y1});
    d.AddLine({x2, y1}, {x2, y2});
    d.AddLine({x2, y2}, {x1, y2});
    d.AddLine({x1, y2}, {x1, y1});
}

void Circle(TKDWDrawing& d, double x, double y, double r) {
    d.AddEntity(new TArc({x, y}, r, 0, 360, d.Current));
}

void Arrow(TKDWDrawing& d, double x, double y, double dx, double dy) {
    // A filled arrowhead 3 long pointing along (dx, dy) with its tip at (x, y).
    const double len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    const TPoint2 tip{x, y};
    const TPoint2 a{x - 3 * ux - 0.8 * uy, y - 3 * uy + 0.8 * ux};
    const TPoint2 b{x - 3 * ux + 0.8 * uy, y - 3 * uy - 0.8 * ux};
    d.AddEntity(new TFill(tip, a, tip, b, d.Current.WithWidth(0)));
}

// A horizontal dimension with extension lines, arrows and the measured text.
void HDim(TKDWDrawing& d, double x1, double x2, double yFrom, double y, const std::string& text) {
    d.AddLine({x1, yFrom}, {x1, y - 2});
    d.AddLine({x2, yFrom}, {x2, y - 2});
    d.AddLine({x1, y}, {x2, y});
    Arrow(d, x1, y, -1, 0);
    Arrow(d, x2, y, 1, 0);
    d.AddText({(x1 + x2) / 2 - text.size() * 0.9375 * 2.5 / 2, y + 1}, text, 2.5, 0);
}

void VDim(TKDWDrawing& d, double y1, double y2, double xFrom, double x, const std::string& text) {
    d.AddLine({xFrom, y1}, {x + 2, y1});
    d.AddLine({xFrom, y2}, {x + 2, y2});
    d.AddLine({x, y1}, {x, y2});
    Arrow(d, x, y1, 0, -1);
    Arrow(d, x, y2, 0, 1);
    d.AddText({x - 1, (y1 + y2) / 2 - text.size() * 0.9375 * 2.5 / 2}, text, 2.5, 90);
}

void TitleBlock(TKDWDrawing& d, const TLayers& l, const std::string& number,
                const std::string& title, const std::string& scale) {
    Use(d, l.border);
    Rect(d, 10, 10, 410, 287);
    Rect(d, 270, 10, 410, 62);
    d.AddLine({270, 49}, {410, 49});
    d.AddLine({270, 36}, {410, 36});
    d.AddLine({270, 23}, {410, 23});
    d.AddLine({360, 10}, {360, 36});
    Use(d, l.text);
    d.AddText({274, 52}, "QUARRIK SAMPLE STRUCTURES LTD", 4, 0);
    d.AddText({274, 39}, title, 3.5, 0);
    d.AddText({274, 26}, "Drawing " + number, 3.5, 0);
    d.AddText({274, 13}, "Scale " + scale, 3, 0);
    d.AddText({364, 26}, "Rev A", 3.5, 0);
    d.AddText({364, 13}, "Checked", 2.5, 0);
}

bool Write(TKDWDrawing& d, const fs::path& path) {
    fs::create_directories(path.parent_path());
    d.ComputeExtents();
    if (!d.WriteDrawing(path.string())) {
        std::cerr << "samplemodel-drawings: cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out)
            return false;
    }
    fs::rename(temporary, path);
    return true;
}

bool BeamDrawing(const fs::path& model) {
    TKDWDrawing d;
    d.Clear();
    const TLayers l = AddLayers(d);
    TitleBlock(d, l, "B1", "Beam B1  457x191x67 UB  S355", "1:20");
    // Elevation: a 6000 long beam at 1:20 (300 x 22.9).
    const double x0 = 50, x1 = 350, yb = 160, yt = 182.9, tf = 0.64;
    Use(d, l.steel);
    Rect(d, x0, yb, x1, yt);
    d.AddLine({x0, yb + tf}, {x1, yb + tf});
    d.AddLine({x0, yt - tf}, {x1, yt - tf});
    // End plates and bolt holes.
    Rect(d, x0 - 1, yb - 2, x0, yt + 2);
    Rect(d, x1, yb - 2, x1 + 1, yt + 2);
    for (double y : {yb + 4, yb + 11.45, yt - 4})
        for (double x : {x0 + 3, x0 + 6, x1 - 6, x1 - 3})
            Circle(d, x, y, 0.55);
    Use(d, l.centre);
    d.AddLine({x0 - 8, (yb + yt) / 2}, {x1 + 8, (yb + yt) / 2});
    // Dimensions.
    Use(d, l.dims);
    HDim(d, x0, x1, yb - 3, 140, "6000");
    HDim(d, x0, x0 + 6, yt + 3, 200, "2x60");
    VDim(d, yb, yt, x1 + 2, 372, "457");
    // Section A-A.
    const double cx = 120, cy = 90;
    Use(d, l.steel);
    std::vector<TPoint2> section{
        {cx - 9.5, cy - 11.4}, {cx + 9.5, cy - 11.4}, {cx + 9.5, cy - 10.8}, {cx + 0.4, cy - 10.8},
        {cx + 0.4, cy + 10.8}, {cx + 9.5, cy + 10.8}, {cx + 9.5, cy + 11.4}, {cx - 9.5, cy + 11.4},
        {cx - 9.5, cy + 10.8}, {cx - 0.4, cy + 10.8}, {cx - 0.4, cy - 10.8}, {cx - 9.5, cy - 10.8},
        {cx - 9.5, cy - 11.4}};
    d.AddPolyLine(section);
    Use(d, l.dims);
    HDim(d, cx - 9.5, cx + 9.5, cy - 13, 70, "191");
    Use(d, l.text);
    d.AddText({cx - 12, cy + 16}, "SECTION A-A", 3.5, 0);
    d.AddText({40, 230}, "BEAM B1 - 1 OFF", 5, 0);
    d.AddText({40, 222}, "ALL HOLES 22 DIA FOR M20 BOLTS", 3, 0);
    d.AddText({40, 216}, "SHOT BLAST SA 2.5, ONE COAT PRIMER 75 MICRONS", 3, 0);
    d.AddText({40, 210}, "WELDS 6 FW UNLESS NOTED", 3, 0);
    d.AddText({200, 100}, "Bolt list: 12 No M20x60 8.8 'HSFG'", 3, 0);
    d.Name = "B1";
    return Write(d, model / "kdw" / "fab" / "B1.kdw");
}

bool BaseSheet(const fs::path& model) {
    TKDWDrawing sheet;
    sheet.Clear();
    const TLayers l = AddLayers(sheet);
    TitleBlock(sheet, l, "GA1", "General Arrangement - Level 1", "1:100");
    if (!Write(sheet, model / "dwgs" / "A3SHEET.kdw"))
        return false;
    // The control file places the logo and names the revision position.
    if (!WriteText(model / "dwgs" / "A3SHEET.ctl", "REVISION 364 26\r\nLOGO 396 51 logo.kdw\r\n"))
        return false;
    TKDWDrawing logo;
    logo.Clear();
    TLayerDef* layer = logo.AddLayer("LOGO", 5, 0.3, 1);
    logo.SetCurrentAttrs(layer, 0, 0.3, 1);
    std::vector<TPoint2> q{{0, 0}, {12, 0}, {12, 7}, {0, 7}, {0, 0}};
    logo.AddPolyLine(q);
    logo.AddLine({2, 1.5}, {5, 5.5});
    logo.AddLine({5, 5.5}, {8, 1.5});
    logo.AddText({6.5, 1.5}, "Q", 4, 0);
    return Write(logo, model / "dwgs" / "logo.kdw");
}

std::string SiteDxf() {
    std::ostringstream dxf;
    auto pair = [&](int code, const std::string& value) { dxf << code << "\n" << value << "\n"; };
    auto num = [&](int code, double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", value);
        pair(code, buffer);
    };
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    for (auto [name, colour] : {std::pair{"GRID", 8}, {"SITE", 4}}) {
        pair(0, "LAYER");
        pair(2, name);
        pair(70, "0");
        pair(62, std::to_string(colour));
        pair(6, "CONTINUOUS");
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    auto line = [&](const char* layer, double x1, double y1, double x2, double y2) {
        pair(0, "LINE");
        pair(8, layer);
        num(10, x1);
        num(20, y1);
        num(11, x2);
        num(21, y2);
    };
    // Grid lines A-D at 6 m, 1-4 at 5 m, at 1:100 in sheet units.
    for (int i = 0; i < 4; ++i) {
        line("GRID", 60 + i * 60, 80, 60 + i * 60, 250);
        line("GRID", 40, 90 + i * 50, 260, 90 + i * 50);
        pair(0, "TEXT");
        pair(8, "GRID");
        num(10, 58 + i * 60);
        num(20, 254);
        num(40, 4);
        pair(1, std::string(1, char('A' + i)));
        pair(0, "CIRCLE");
        pair(8, "GRID");
        num(10, 60 + i * 60);
        num(20, 256);
        num(40, 4);
    }
    line("SITE", 30, 70, 270, 70);
    line("SITE", 270, 70, 270, 265);
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return dxf.str();
}

bool GeneralArrangement(const fs::path& model) {
    TKDWDrawing d;
    d.Clear();
    const TLayers l = AddLayers(d);
    // Columns at the grid crossings and beams between them.
    Use(d, l.steel);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x = 60 + i * 60, y = 90 + j * 50;
            Rect(d, x - 2, y - 2, x + 2, y + 2);
            if (i < 3)
                d.AddLine({x + 2, y}, {x + 58, y});
            if (j < 3)
                d.AddLine({x, y + 2}, {x, y + 48});
        }
    Use(d, l.text);
    for (int i = 0; i < 3; ++i)
        d.AddText({82.0 + i * 60, 92}, "B" + std::to_string(i + 1), 3, 0);
    d.AddText({30, 40}, "LEVEL 1 FRAMING PLAN", 5, 0);
    d.AddText({364, 26}, "Rev A", 3.5, 0); // at the revision position of the sheet
    std::string text = d.FormatDrawing(nullptr);
    // The writer never names a base drawing; the Quarrik system does (header line 4).
    const size_t line3 = text.find("\r\n", text.find("\r\n", text.find("\r\n") + 2) + 2);
    const size_t line4 = text.find("\r\n", line3 + 2);
    text.replace(line3 + 2, line4 - line3 - 2, "'A3SHEET'");
    const fs::path folder = model / "kdw" / "gas";
    if (!WriteText(folder / "GA1.kdw", text))
        return false;

    TKDWDrawing safe;
    safe.Clear();
    TLayerDef* layer = safe.AddLayer("SAFETY", 1, 0.35, 1);
    safe.SetCurrentAttrs(layer, 0, 0.35, 1);
    safe.AddText({30, 30}, "TEMPORARY BRACING TO REMAIN UNTIL FLOOR IS CAST", 3.5, 0);
    Rect(safe, 28, 27, 200, 35);
    if (!Write(safe, folder / "GA1_safe.kdw"))
        return false;
    // External reference: the site plan DXF, inserted at the origin at full size.
    return WriteText(folder / "GA1.xrf",
                     "'SITE',0.000,0.000,0,1.000,1.000,0,0.000,'..\\vwr\\SITE.dxf'\r\n");
}

} // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: samplemodel-drawings MODEL_FOLDER\n";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::cout << kUsage;
            return 0;
        }
    // A word starting with "-" is an option, and this program takes none.
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << kUsage;
        return 2;
    }
    const fs::path model = fs::absolute(argv[1]);
    try {
        bool ok = WriteText(model / "par" / "model.par", "* Quarrik sample model\r\n") &&
                  WriteText(model / "log" / "version.txt", "Quarrik sample model\r\n") &&
                  WriteText(model / "kdw" / "vwr" / "SITE.dxf", SiteDxf()) && BeamDrawing(model) &&
                  BaseSheet(model) && GeneralArrangement(model);
        if (!ok)
            return 1;
    } catch (const std::exception& e) {
        std::cerr << "samplemodel-drawings: " << e.what() << "\n";
        return 1;
    }
    std::cout << model.string() << "\n";
    return 0;
}
