// sheetex-cli print IN... (--to OUT.pdf | --printer NAME) [--fit | --actual] [--copies N]
//                         [--collate] [--together] [--colours] [--window X1,Y1,X2,Y2]
//                         [--paper NAME] [--portrait] [--colormap FILE] [--font NAME]
// Prints drawings with the batch printing of the drawing register (or, with --window, one window
// of one drawing as the window print does) through a QPrinter: PDF files or a CUPS queue.
#ifdef SHEETEX_CLI_EXPORT

#include "cli.h"
#include "exportdrawing.h"
#include "messages.h"
#include "printkdw.h"
#include "qtprinttarget.h"
#include "streammessages.h"
#include "winpath.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <array>
#include <charconv>
#include <ostream>

namespace {

// Applies to PDF output only; a printer queue keeps the resolution that QPrinter picks for
// HighResolution. An A3 landscape page of 420 by 297 mm comes to about 9921 by 7016 dots at this
// value.
constexpr int DotsPerInch = 600;

// Reads exactly four numbers parted by commas into two opposite corners, which may come in either
// order. "0,0,100,50" gives (0,0) and (100,50); "0,0,100" fails at its third number, because the
// text ends where a comma has to follow.
bool ParseWindow(const std::string& text, TDrawingWindow& window) {
    std::array<double, 4> v{};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < v.size(); ++i) {
        auto [ptr, ec] = std::from_chars(at, end, v[i]);
        // The first three numbers need a comma right behind them and the fourth needs the end of
        // the text, so trailing characters are refused. from_chars skips no blanks, so "0, 0,9,9"
        // fails at the second number.
        if (ec != std::errc() || (i + 1 < v.size() ? ptr == end || *ptr != ',' : ptr != end))
            return false;
        at = ptr + 1;
    }
    window = {{v[0], v[1]}, {v[2], v[3]}};
    // Corners that share an x or a y enclose no area: "5,0,5,80" parses but is refused here. The
    // window is already filled in by then, so callers must go by the result.
    return v[0] != v[2] && v[1] != v[3];
}

bool ParsePaper(const std::string& name, QPageSize& size) {
    static const std::pair<const char*, QPageSize::PageSizeId> papers[] = {
        {"A0", QPageSize::A0},         {"A1", QPageSize::A1},       {"A2", QPageSize::A2},
        {"A3", QPageSize::A3},         {"A4", QPageSize::A4},       {"A5", QPageSize::A5},
        {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}, {"Tabloid", QPageSize::Tabloid},
    };
    for (const auto& [paper, id] : papers)
        if (QString(paper).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
            size = QPageSize(id);
            return true;
        }
    return false;
}

std::string Usage() {
    return PrintUsage();
}

int UsageError(std::ostream& err, const std::string& reason) {
    err << "sheetex-cli print: " << reason << "\n" << Usage();
    return 2;
}

} // namespace

std::string PrintUsage() {
    return "usage: sheetex-cli print IN... (--to OUT.pdf | --printer NAME) [--fit | --actual] "
           "[--copies N] [--collate] [--together] [--colours] [--window X1,Y1,X2,Y2] "
           "[--paper NAME] [--portrait] [--colormap FILE] [--font NAME]\n";
}

std::string PrintHelp() {
    return PrintUsage() +
           "Prints KDW (or DXF) drawings as the drawing register's batch printing does, one page\n"
           "per drawing, into PDF files or to a printer queue. Each print job is one PDF file:\n"
           "OUT.pdf for the first job, OUT-2.pdf, OUT-3.pdf ... for the following ones; the\n"
           "files written are printed, one a line (with --printer, the job titles).\n"
           "  --to OUT.pdf     PDF output at 600 dots per inch, no page margins\n"
           "  --printer NAME   a printer queue of the system (CUPS)\n"
           "  --fit            fit each drawing to the page, 98 %, centred (default)\n"
           "  --actual         one drawing unit = 1 mm, the drawing's top left one unit inside\n"
           "                   the page's\n"
           "  --copies N       copies (1 to 999); one job per drawing and copy, or per set\n"
           "  --collate        collated sets: every drawing once, then again, N times\n"
           "  --together       one job for all drawings of a set (\"SHEETEX Batch - Set n\")\n"
           "  --colours        print in the entities' colours (default black)\n"
           "  --window X1,Y1,X2,Y2  prints that window of one drawing once (drawing\n"
           "                   coordinates); at 1 mm per unit nothing outside it prints\n"
           "  --paper NAME     A0 to A5, Letter, Legal or Tabloid (default A3 for files, the\n"
           "                   printer's own paper for --printer)\n"
           "  --portrait       portrait pages (default landscape)\n"
           "  --colormap FILE  colour map (default: \"colormap\" as for export)\n"
           "  --font NAME      font of the texts\n"
           "Exit status 1 when a drawing could not be read (the others print) or the printer\n"
           "failed.\n";
}

// Works in stages: the whole command line is checked, then each input path is resolved and the
// colour map loaded, and only then is the printer set up. A mistake found in the early stages ends
// the command before any page is drawn.
int RunPrint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << PrintHelp();
        return 0;
    }
    std::vector<std::string> inputs;
    std::string to;
    std::string printerName;
    std::string colorMapFile;
    TPrintOptions options;
    int copies = 1;
    bool collate = false;
    bool portrait = false;
    bool fitGiven = false;
    bool actualGiven = false;
    std::optional<TDrawingWindow> window;
    std::optional<QPageSize> paper;
    // An option that takes a value matches only if an argument follows it. As the last argument,
    // "--to" falls through to the branch for unknown or incomplete options.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--to" && hasValue) {
            to = args[++i];
        } else if (a == "--printer" && hasValue) {
            printerName = args[++i];
        } else if (a == "--fit") {
            fitGiven = true;
        } else if (a == "--actual") {
            actualGiven = true;
        } else if (a == "--copies" && hasValue) {
            const std::string& n = args[++i];
            // Parsing stops at the first character that cannot belong to the number, so the
            // pointer has to reach the end: "3x" parses as 3 and is still refused. A number too
            // large for an int is reported through ec.
            auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), copies);
            if (ec != std::errc() || ptr != n.data() + n.size() || copies < 1 || copies > 999)
                return UsageError(err, "--copies must be a number from 1 to 999");
        } else if (a == "--collate") {
            collate = true;
        } else if (a == "--together") {
            options.batched = true;
        } else if (a == "--colours") {
            options.colours = true;
        } else if (a == "--window" && hasValue) {
            TDrawingWindow w;
            if (!ParseWindow(args[++i], w))
                return UsageError(err, "--window must be X1,Y1,X2,Y2 of a box with an area");
            window = w;
        } else if (a == "--paper" && hasValue) {
            QPageSize size;
            if (!ParsePaper(args[++i], size))
                return UsageError(err, "unknown paper \"" + args[i] + "\"");
            paper = size;
        } else if (a == "--portrait") {
            portrait = true;
        } else if (a == "--colormap" && hasValue) {
            colorMapFile = args[++i];
        } else if (a == "--font" && hasValue) {
            options.font = args[++i];
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return UsageError(err, "unknown or incomplete option \"" + a + "\"");
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.empty())
        return UsageError(err, "no drawing to print");
    // Both sides are equal when neither or both outputs were named, so one test refuses the two
    // cases.
    if (to.empty() == printerName.empty())
        return UsageError(err, "give either --to OUT.pdf or --printer NAME");
    if (fitGiven && actualGiven)
        return UsageError(err, "--fit and --actual exclude each other");
    options.toFit = !actualGiven;
    // The window branch below handles a single drawing and passes on no copies or sets, so options
    // asking for more are refused rather than silently dropped. "--copies 1" passes, since it
    // equals the default.
    if (window && (inputs.size() != 1 || copies != 1 || collate || options.batched))
        return UsageError(err, "--window prints one window of one drawing once");

    std::vector<std::string> paths;
    // One missing input stops the whole command here, whereas a file that exists but cannot be
    // read is only skipped by the batch later. The order of inputs is kept, so paths[i] belongs to
    // inputs[i].
    for (const std::string& in : inputs) {
        auto path = FindFile(in);
        if (!path) {
            err << "sheetex-cli: " << in << ": no such file\n";
            return 1;
        }
        paths.push_back(*path);
    }

    TColorMap map;
    // A colour map named on the command line must load, or the command ends with 2. The result of
    // loading the default one is not looked at.
    if (!colorMapFile.empty()) {
        if (!LoadColorMapOption(colorMapFile, map, err))
            return 2;
    } else {
        map.LoadFromFile("colormap");
    }

    // Has to come before the QPrinter is made, which needs an application object to exist.
    EnsureGuiApplication();
    QPrinter printer(QPrinter::HighResolution);
    if (!to.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QFileInfo(QString::fromStdString(to)).absoluteFilePath());
        printer.setResolution(DotsPerInch);
        printer.setPageSize(paper.value_or(QPageSize(QPageSize::A3)));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else {
        // Looked up before the name is set, so an unknown queue ends with a message and status 1
        // and no job is started.
        if (QPrinterInfo::printerInfo(QString::fromStdString(printerName)).isNull()) {
            err << "sheetex-cli: " << printerName << ": no such printer\n";
            return 1;
        }
        printer.setPrinterName(QString::fromStdString(printerName));
        if (paper)
            printer.setPageSize(*paper);
    }
    printer.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    printer.setCreator("sheetex-cli");
    // As the print dialog leaves them: the batch decides who makes the copies.
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);

    // The order of these locals matters: they are destroyed in reverse, so the guard goes before
    // the messages it was given and the target before the printer it draws on.
    TStreamMessages messages(err);
    TMessagesGuard guard(messages);
    TQtPrintTarget target(printer);
    bool ok = true;
    if (window) {
        TPrintKdw drawing(&map);
        if (!drawing.Load(paths.front())) {
            err << "sheetex-cli: " << inputs.front() << ": the drawing could not be read\n";
            return 1;
        }
        ok = PrintDrawingWindow(drawing.Drawing(), target, options, *window);
    } else {
        // The names lose their folder and last extension only: "plans/B12.a.kdw" gives "B12.a".
        std::vector<std::string> names;
        for (const std::string& path : paths)
            names.push_back(
                QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString());
        // names and paths share their indexes, so the callback finds the file of names[i] as
        // paths[i].
        const TBatchResult result = PrintBatch(
            names, [&](std::size_t i) { return paths[i]; }, target, options, copies, collate, &map);
        // A skipped drawing does not count as a printer failure, but either one turns the exit
        // status into 1.
        ok = !result.printerFailed && result.skipped == 0;
        if (result.skipped > 0)
            err << "sheetex-cli: " << result.skipped << " drawing(s) could not be read\n";
    }
    // Printed even when the batch had failures, so that the titles or files the target did record
    // are still named beside status 1.
    for (const QString& line : to.empty() ? target.Titles() : target.Files())
        out << line.toStdString() << "\n";
    return ok ? 0 : 1;
}

#endif
