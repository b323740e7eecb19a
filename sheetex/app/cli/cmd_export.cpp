// sheetex-cli export IN OUT [--mode 2|3|4] [--size WxH] [--colormap FILE] [--font NAME]
//                           [--via-qt]
// Draws a KDW or DXF drawing fitted into a PNG, SVG, PDF, EMF or WMF file (as printing to fit
// does: 98 %, centred). Built only with the Qt parts; runs without a display.
#ifdef SHEETEX_CLI_EXPORT

#include "cli.h"
#include "drawdxf.h"
#include "drawkdw.h"
#include "exportdrawing.h"
#include "messages.h"
#include "streammessages.h"
#include "winpath.h"

#include <charconv>
#include <memory>
#include <ostream>

namespace {

// Splits at the first x or X and needs both halves to be whole numbers from 1 to 20000. "800x600"
// gives 800 and 600; "800x600x2" fails because the second number stops before the end, and "800x"
// because it has no second number. width and height may already be changed when the result is
// false, so callers must not use them then.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    // from_chars reports a number too big for int through ec, so such a size is refused instead of
    // wrapping round.
    auto w = std::from_chars(text.data(), text.data() + x, width);
    auto h = std::from_chars(text.data() + x + 1, text.data() + text.size(), height);
    return w.ec == std::errc() && w.ptr == text.data() + x && h.ec == std::errc() &&
           h.ptr == text.data() + text.size() && width > 0 && height > 0 && width <= 20000 &&
           height <= 20000;
}

// Changes only the letters A to Z, whatever the locale, and leaves the bytes of other characters
// alone.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Usage() {
    return ExportUsage() + "  OUT ends in .png, .svg, .pdf, .emf or .wmf\n";
}

} // namespace

// Must keep its "usage: " start, since the program's usage list cuts that many characters off.
std::string ExportUsage() {
    return "usage: sheetex-cli export IN OUT [--mode 2|3|4] [--size WxH] [--colormap FILE] "
           "[--font NAME] [--via-qt]\n";
}

std::string ExportHelp() {
    return ExportUsage() +
           "Reads a KDW or DXF drawing and draws it fitted into a PNG, SVG, PDF, EMF or WMF\n"
           "file, as printing to fit does (98 %, centred). Prints OUT when done.\n"
           "  OUT ends in .png (default size 1920x1080), .svg (same size), .pdf (A3\n"
           "  landscape), .emf or .wmf (metafiles: the drawing's extents in hundredths of a\n"
           "  millimetre, drawn black)\n"
           "  --mode 2|3|4     2 black (default), 3 colour, 4 black with mark-up in colour\n"
           "  --size WxH       PNG and SVG size in pixels\n"
           "  --colormap FILE  colour map (default: \"colormap\" in the current folder, the\n"
           "                   program's folder or its ../cad3d/colormap folder)\n"
           "  --font NAME      font of the texts\n"
           "  --via-qt         draws .svg and .pdf through Qt's engines instead of our own\n"
           "                   writers, for comparison\n";
}

// Bad options, an unknown ending of OUT and a missing colour map all return 2 before the input is
// looked for. From there on a failure returns 1, so the two codes tell a wrong call from a file
// that failed.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << ExportHelp();
        return 0;
    }
    TExportOptions options;
    std::string in;
    std::string outPath;
    std::string colorMapFile;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Options that take a value match only when another word follows; the ++i then steps over
        // that word so that it is not read again as a file.
        if (a == "--mode" && hasValue) {
            const std::string& m = args[++i];
            if (m != "2" && m != "3" && m != "4") {
                err << "sheetex-cli export: --mode must be 2, 3 or 4\n" << Usage();
                return 2;
            }
            // The check above leaves a single digit, so '3' - '0' gives 3.
            options.mode = m[0] - '0';
        } else if (a == "--size" && hasValue) {
            if (!ParseSize(args[++i], options.width, options.height)) {
                err << "sheetex-cli export: --size must be WIDTHxHEIGHT\n" << Usage();
                return 2;
            }
        } else if (a == "--colormap" && hasValue) {
            colorMapFile = args[++i];
        } else if (a == "--font" && hasValue) {
            options.font = args[++i];
        } else if (a == "--via-qt") {
            options.viaQt = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            // A value option standing last also ends here, because hasValue is false: "a.kdw b.png
            // --size" is reported as incomplete. A bare "--" or a word with one dash is not caught
            // and counts as a file name.
            err << "sheetex-cli export: unknown or incomplete option \"" << a << "\"\n" << Usage();
            return 2;
        } else if (in.empty()) {
            in = a;
        } else if (outPath.empty()) {
            // The first plain word is IN and the second OUT, wherever the options stand between
            // them.
            outPath = a;
        } else {
            err << "sheetex-cli export: too many files\n" << Usage();
            return 2;
        }
    }
    if (in.empty() || outPath.empty()) {
        err << "sheetex-cli export: IN and OUT are needed\n" << Usage();
        return 2;
    }
    const TExportFormat format = ExportFormatOf(outPath);
    if (format == TExportFormat::Unknown) {
        err << "sheetex-cli export: " << outPath
            << ": OUT must end in .png, .svg, .pdf, .emf or .wmf\n";
        return 2;
    }

    // Declared before the drawing, which keeps a pointer to it, so the map is destroyed after the
    // drawing.
    TColorMap map;
    // A map named on the command line must be found or the command stops; the default name goes to
    // the map without that check.
    if (!colorMapFile.empty()) {
        if (!LoadColorMapOption(colorMapFile, map, err))
            return 2;
    } else {
        map.LoadFromFile("colormap");
    }

    const std::string lower = Lower(in);
    // The length test comes first because size() - 4 would wrap round for a shorter name.
    // "PLAN.DXF" is read as DXF; a name with another ending is read as KDW.
    const bool dxf = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".dxf") == 0;
    auto path = FindFile(in);
    if (!path) {
        err << "sheetex-cli: " << in << ": no such file\n";
        return 1;
    }
    TKDWDrawing drawing;
    drawing.Clear();
    drawing.ColorMap = &map;
    TStreamMessages messages(err);
    bool ok = false;
    {
        // The guard covers only the reading; its block ends before the export starts.
        TMessagesGuard guard(messages);
        try {
            // A DXF file must also have yielded at least one section, so one that reads without
            // error but holds none still counts as unreadable.
            ok = dxf ? drawing.ReadDxfFile(*path) && drawing.SectionsRead > 0
                     : drawing.LoadDrawing(*path);
        } catch (const EFOpenError& e) {
            err << "sheetex-cli: " << in << ": " << e.what() << "\n";
            return 1;
        }
    }
    if (!ok) {
        err << "sheetex-cli: " << in << ": the drawing could not be read\n";
        return 1;
    }
    std::string error;
    if (!ExportDrawing(drawing, outPath, format, options, error)) {
        err << "sheetex-cli: " << outPath << ": " << error << "\n";
        return 1;
    }
    // Printed only after success, so a script can take the output as the name of the file written.
    out << outPath << "\n";
    return 0;
}

#endif
