// sheetex-cli print into PDF files, read back with poppler: jobs as files, their titles, page
// counts, page sizes and orientation, and the scale measured on the rendered page.
#include "printfixture.h"

#include "cli.h"
#include "floating.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs the print command inside the test process through RunCli and judges the PDF files with two
// poppler programs: pdfinfo for title, page count and paper, pdftoppm for a bitmap whose dark
// pixels show position and scale. CliRun does its run in the constructor, so exit status and both
// streams are ready as soon as the object exists. Drawings, PDFs and the bitmap share the
// fixture's private folder. Expected pixel values rest on 5 pixels a millimetre and, with
// --actual, one drawing unit a millimetre.
struct CliRun {
    explicit CliRun(std::vector<std::string> args) {
        std::ostringstream out, err;
        status = RunCli(args, out, err);
        output = out.str();
        errors = err.str();
    }
    int status;
    std::string output, errors;
};

// Gives up after a minute. Its checks are not fatal, so after a failure the caller still gets
// whatever was printed, perhaps nothing; error output is not returned.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct TPdfInfo {
    std::string title;
    int pages = 0;
    std::string size; // "W x H" in points
};

TPdfInfo PdfInfo(const std::string& path) {
    const QString text = RunTool("pdfinfo", {QString::fromStdString(path)});
    // The name goes into the pattern as it is, so it must hold no regex characters. A missing line
    // gives an empty text, which makes the page count 0.
    auto field = [&](const QString& name) {
        const auto match =
            QRegularExpression("^" + name + ":\\s*(.*)$", QRegularExpression::MultilineOption)
                .match(text);
        return match.hasMatch() ? match.captured(1).trimmed() : QString();
    };
    TPdfInfo info;
    info.title = field("Title").toStdString();
    info.pages = field("Pages").toInt();
    // Cuts at the unit: "595 x 842 pts (A4)" becomes "595 x 842".
    info.size = field("Page size").section(" pts", 0, 0).toStdString();
    return info;
}

// The box of the page's ink (pixels darker than mid-grey), its first page rendered at 5 pixels
// per millimetre without smoothing: left, top, right, bottom; all -1 for a blank page.
TDevRect InkBox(const std::string& pdf, const TTempFolder& folder) {
    const QString root = QString::fromStdString((folder.path / "page").string());
    // 127 dots an inch over 25.4 mm an inch is 5 pixels a millimetre. With -singlefile the name
    // stays page.pgm, without a page number, and a second call replaces it.
    RunTool("pdftoppm", {"-r", "127", "-gray", "-aa", "no", "-aaVector", "no", "-singlefile", "-f",
                         "1", "-l", "1", QString::fromStdString(pdf), root});
    QFile file(root + ".pgm");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // "P5\n<width> <height>\n255\n" and one byte a pixel.
    const QList<QByteArray> head = data.left(64).split('\n');
    // Pixel bytes equal to a newline can split the head further, but just its first three pieces
    // are used.
    const QList<QByteArray> size = head.value(1).split(' ');
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    // The 3 stands for the newlines that split removed: "P5", "2100 1485" and "255" give 2 + 9 + 3
    // + 3 = 17.
    const qsizetype start = head[0].size() + head[1].size() + head[2].size() + 3;
    TDevRect box{-1, -1, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (quint8(data[start + qsizetype(y) * width + x]) < 128) {
                // A lower row can reach further left, so left is compared on each dark pixel. Rows
                // run downwards, so the first dark row is top and the last is bottom.
                if (box.left < 0 || x < box.left)
                    box.left = x;
                if (box.top < 0)
                    box.top = y;
                box.right = std::max(box.right, x);
                box.bottom = y;
            }
    return box;
}

class PrintPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B", "C"})
            drawings.push_back(WriteFrameKdw(folder, name, 0, 0, 200, 100));
    }
    std::string Out(const std::string& name) const { return (folder.path / name).string(); }

    TTempFolder folder{"print-pdf"};
    std::vector<std::string> drawings;
};

TEST_F(PrintPdfTest, EveryJobIsAFileWithItsTitlePagesAndPaper) {
    const std::string set = "SHEETEX Batch - Set ";
    struct Case {
        std::vector<std::string> options;
        std::vector<TPdfInfo> files; // out.pdf, out-2.pdf, ...
    } cases[] = {
        {{"--copies", "2", "--collate", "--together"},
         {{set + "1", 3, "1191 x 842"}, {set + "2", 3, "1191 x 842"}}},
        {{"--copies", "2"},
         {{"A", 2, "1191 x 842"}, {"B", 2, "1191 x 842"}, {"C", 2, "1191 x 842"}}},
        {{"--paper", "a4", "--portrait", "--together"}, {{set + "1", 3, "595 x 842"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string out = Out("run" + std::to_string(++n) + ".pdf");
        std::vector<std::string> args{"print"};
        args.insert(args.end(), drawings.begin(), drawings.end());
        args.insert(args.end(), {"--to", out});
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run(args);
        ASSERT_EQ(run.status, 0) << run.errors;
        std::string listed;
        for (size_t i = 0; i < c.files.size(); ++i) {
            // The first job takes the --to name; later ones get their number before the ending, so
            // run1.pdf is followed by run1-2.pdf.
            const std::string file =
                i == 0 ? out : out.substr(0, out.size() - 4) + "-" + std::to_string(i + 1) + ".pdf";
            listed += file + "\n";
            const TPdfInfo info = PdfInfo(file);
            EXPECT_EQ(info.title, c.files[i].title) << file;
            EXPECT_EQ(info.pages, c.files[i].pages) << file;
            EXPECT_EQ(info.size, c.files[i].size) << file;
        }
        EXPECT_EQ(run.output, listed);
    }
}

TEST_F(PrintPdfTest, OneUnitIsOneMillimetreOrTheDrawingFitsThePage) {
    // A3 landscape without margins, 5 pixels per millimetre.
    const std::string out = Out("scale.pdf");
    ASSERT_EQ(CliRun({"print", drawings[0], "--to", out, "--actual"}).status, 0);
    // The frame (0, 0)-(200, 100) starts 1 mm inside the page's top left corner: 200 x 100 mm.
    TDevRect box = InkBox(out, folder);
    EXPECT_NEAR(box.left, 5, 1);
    EXPECT_NEAR(box.top, 5, 1);
    // 200 units are 200 mm, times 5 is 1000 pixels; the height is 100 x 5 = 500.
    EXPECT_NEAR(box.right - box.left, 1000, 2);
    EXPECT_NEAR(box.bottom - box.top, 500, 2);

    // Fitted: 98 % of the width (the limiting side) is 411.6 mm, centred.
    ASSERT_EQ(CliRun({"print", drawings[0], "--to", out, "--fit"}).status, 0);
    box = InkBox(out, folder);
    // The scale is 411.6 / 200 = 2.058, so the height is 205.8 mm or 1029 pixels, well within the
    // 297 mm of the page.
    EXPECT_NEAR(box.right - box.left, 2058, 2);
    EXPECT_NEAR(box.bottom - box.top, 1029, 2);
    // Both sides share the rest: (420 - 411.6) / 2 = 4.2 mm is 21 pixels, and (297 - 205.8) / 2 =
    // 45.6 mm is 228.
    EXPECT_NEAR(box.left, 21, 2);
    EXPECT_NEAR(box.top, 228, 2);
}

TEST_F(PrintPdfTest, AWindowAtActualSizePrintsNothingOutsideIt) {
    // The diagonal crosses the window. The level lines at y 100 and y 0 lie outside it, and the
    // one at y 0 would stretch the ink box if it were printed.
    const std::string drawing =
        WriteLinesKdw(folder, "D", {{0, 0, 200, 100}, {0, 100, 200, 100}, {0, 0, 200, 0}});
    const std::string out = Out("window.pdf");
    const CliRun run({"print", drawing, "--to", out, "--actual", "--window", "50,20,150,80"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(PdfInfo(out).title, "D");
    // The page shows (49, 81)-(151, 19): only the diagonal's part inside, from y 24.5 to 75.5.
    const TDevRect box = InkBox(out, folder);
    EXPECT_NEAR(box.left, 0, 1);
    // The shown width of 102 units is 510 pixels; ink further right would come from outside the
    // window.
    EXPECT_LE(box.right, 511);
    // Pixels count down from y 81: (81 - 75.5) x 5 = 27.5 at the top and (81 - 24.5) x 5 = 282.5
    // at the bottom.
    EXPECT_NEAR(box.top, 28, 2);
    EXPECT_NEAR(box.bottom, 283, 2);
}

TEST_F(PrintPdfTest, UsageAndFailures) {
    const std::string out = Out("fail.pdf");
    struct Case {
        std::vector<std::string> args;
        // 2 for a command line that is refused, 1 for a job that fails.
        int status;
        const char* message;
    } cases[] = {
        {{"print", drawings[0]}, 2, "either --to OUT.pdf or --printer NAME"},
        {{"print", drawings[0], "--to", out, "--fit", "--actual"}, 2, "exclude each other"},
        {{"print", drawings[0], drawings[1], "--to", out, "--window", "0,0,5,5"}, 2, "--window"},
        {{"print", drawings[0], "--to", out, "--window", "0,0,0,5"}, 2, "--window"},
        {{"print", drawings[0], "--to", out, "--copies", "0"}, 2, "--copies"},
        {{"print", Out("none.kdw"), "--to", out}, 1, "no such file"},
        {{"print", drawings[0], "--printer", "no-such-queue"}, 1, "no such printer"},
        {{"print", drawings[0], "--to", Out("no/such/folder/x.pdf")}, 1, "Cannot create"},
    };
    for (const Case& c : cases) {
        const CliRun run(c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));

    // A drawing that cannot be read is left out; the others print and the status tells.
    const std::string bad = folder.Write("bad.kdw", "not a drawing\r\n").string();
    const CliRun run({"print", drawings[0], bad, "--to", out, "--together"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(PdfInfo(out).pages, 2);
}

} // namespace
