// The printing rules against a recording printer: page mapping, jobs and pages of batches and
// copies, printer errors, window clipping and print colours.
#include "printfixture.h"

#include "colours.h"
#include "drawing.h"
#include "messages.h"
#include "printkdw.h"
#include "recordingcanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One print job as the tests compare it. The defaulted equality lets whole vectors of jobs be
// checked in one expectation.
struct TJob {
    std::string title;
    int pages = 1;
    bool operator==(const TJob&) const = default;
};

// GoogleTest uses this operator to print jobs readably when an expectation fails.
std::ostream& operator<<(std::ostream& out, const TJob& job) {
    return out << "{\"" << job.title << "\", " << job.pages << "}";
}

// A 600-dots-per-inch printer with an A3 landscape page that records its jobs.
class TRecordingPrinter : public TPrintTarget {
public:
    // Jobs are numbered from 1 for failAtJob, so its default 0 never matches. The throw comes
    // before the job is recorded or opened, so jobs lists only those that really began.
    void BeginJob(const std::string& title) override {
        EXPECT_FALSE(open) << "a job begun inside another";
        if (int(jobs.size()) + 1 == failAtJob)
            throw EPrinterError("Printer is out of paper");
        // Beginning a job also starts its first page, so NewPage counts only the pages after it.
        jobs.push_back({title, 1});
        open = true;
    }
    void NewPage() override {
        EXPECT_TRUE(open);
        ++jobs.back().pages;
    }
    void EndJob() override {
        EXPECT_TRUE(open);
        open = false;
    }
    TCanvas& Canvas() override { return canvas; }
    // A3 landscape is 420 by 297 mm: 420 / 25.4 * 600 is about 9921 pixels, and 297 / 25.4 * 600
    // about 7016.
    int PageWidth() const override { return 9921; }
    int PageHeight() const override { return 7016; }
    double DotsPerInchX() const override { return 600; }
    double DotsPerInchY() const override { return 600; }
    bool MakesCopies() const override { return makesCopies; }
    int CopyCount() const override { return copyCount; }
    // Keeps the last count set, so a test can see whether the printer was left to multiply the
    // pages or was put back to 1.
    void SetCopyCount(int copies) override { copyCount = copies; }
    void SetClip(const TDevRect& rect) override { clips.push_back(rect); }
    void RestoreClip() override { ++restores; }

    std::vector<TJob> jobs;
    bool open = false;
    bool makesCopies = false;
    int copyCount = 1;
    int failAtJob = 0;
    std::vector<TDevRect> clips;
    int restores = 0;
    TRecordingCanvas canvas;
};

TEST(PrintMapping, ActualSizeAndFitToPaper) {
    TViewPort view;
    // One unit per millimetre at 600 dots per inch: the point (-1, 298) is the page's corner.
    SetPrintMapping(view, {{0, 0}, {420, 297}}, 9921, 7016, 600, 600, false);
    // 600 / 25.4 = 23.622 pixels per millimetre. The Y scale is negative because drawing heights
    // grow upwards and device rows downwards.
    EXPECT_NEAR(view.XScale, 23.622, 0.0005);
    EXPECT_NEAR(view.YScale, -23.622, 0.0005);
    EXPECT_EQ(view.WorldToDevice({-1, 298}), (TDevPoint{0, 0}));
    EXPECT_EQ(view.WorldToDevice({9, 288}), (TDevPoint{236, 236})); // 10 mm further

    // Fitted: 98 % of the limiting height, centred across.
    SetPrintMapping(view, {{0, 0}, {1000, 1000}}, 1000, 500, 600, 600, true);
    // The height limits: 500 / 1000 = 0.5 against 1000 / 1000 = 1 across, and 98 % of 0.5 is 0.49.
    // The box becomes 490 pixels square, leaving (1000 - 490) / 2 = 255 at the left and (500 -
    // 490) / 2 = 5 at the top.
    EXPECT_DOUBLE_EQ(view.XScale, 0.49);
    EXPECT_EQ(view.WorldToDevice({0, 1000}), (TDevPoint{255, 5}));
    EXPECT_EQ(view.WorldToDevice({500, 500}), (TDevPoint{500, 250}));

    // A box that cannot be fitted keeps no mapping of the drawing before.
    SetPrintMapping(view, {{5, 0}, {5, 100}}, 1000, 500, 600, 600, true);
    // The box is 0 wide, so no scale can be worked out from it. The view falls back to scale 1 at
    // origin 0 instead of keeping the 0.49 set above.
    EXPECT_EQ(view.WorldToDevice({0, 0}), (TDevPoint{0, 0}));
    EXPECT_DOUBLE_EQ(view.XScale, 1.0);
}

// Runs PrintBatch over three frame drawings with a recording printer. Names and paths are separate
// lists: a test can point paths[1] at another file while the batch still calls that drawing "B".
class PrintBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B", "C"})
            paths.push_back(WriteFrameKdw(folder, name, 0, 0, 420, 297));
    }
    TBatchResult Print(const TPrintOptions& options, int copies, bool collate) {
        // The guard lasts for this call, so the batch's progress and error texts land in the
        // recorder.
        TMessagesGuard guard(messages);
        return PrintBatch(
            names, [&](std::size_t i) { return paths[i]; }, printer, options, copies, collate,
            &map);
    }

    TTempFolder folder{"print-test"};
    std::vector<std::string> names{"A", "B", "C"};
    std::vector<std::string> paths;
    TColorMap map;
    TRecordingPrinter printer;
    TRecordingMessages messages{true};
};

TEST_F(PrintBatchTest, JobsAndPagesOfCopiesSetsAndBatches) {
    const std::string set = "SHEETEX Batch - Set ";
    struct Case {
        const char* what;
        // Collating can be asked for by the collateBox argument or by the collated option; either
        // one is enough. With together set, the drawings share a job instead of having one each.
        bool collateBox, collatedOption, together, makesCopies;
        int copies;
        std::vector<TJob> jobs;
        int printerCopies;
    } cases[] = {
        {"collated sets together",
         true,
         false,
         true,
         false,
         2,
         {{set + "1", 3}, {set + "2", 3}},
         1},
        {"the collated option collates",
         false,
         true,
         true,
         true,
         2,
         {{set + "1", 3}, {set + "2", 3}},
         1},
        {"copies made here", false, false, false, false, 2, {{"A", 2}, {"B", 2}, {"C", 2}}, 1},
        {"copies made by the printer",
         false,
         false,
         false,
         true,
         2,
         {{"A", 1}, {"B", 1}, {"C", 1}},
         2},
        {"collated sets, a job a drawing",
         true,
         false,
         false,
         false,
         2,
         {{"A (1)", 1}, {"B (1)", 1}, {"C (1)", 1}, {"A (2)", 1}, {"B (2)", 1}, {"C (2)", 1}},
         1},
        {"copies together", false, false, true, false, 2, {{set + "1", 6}}, 1},
        {"one set together", false, false, true, false, 1, {{set + "1", 3}}, 1},
    };
    // The cases differ in who makes the copies. Two uncollated copies of three drawings in one job
    // give 3 * 2 = 6 pages. With a job a drawing, a printer that makes copies gets single pages
    // and keeps its count of 2.
    for (const Case& c : cases) {
        // Jobs pile up in the printer, so each case needs a new one. The messages are not cleared,
        // so progress[0] below comes from the first case.
        printer = TRecordingPrinter();
        printer.makesCopies = c.makesCopies;
        printer.copyCount = c.copies; // the dialog's count went to the printer
        TPrintOptions options;
        options.collated = c.collatedOption;
        options.batched = c.together;
        const TBatchResult result = Print(options, c.copies, c.collateBox);
        EXPECT_EQ(printer.jobs, c.jobs) << c.what;
        // Where the batch repeats the pages itself the count must be back at 1; left at 2, the
        // printer would double every copy again.
        EXPECT_EQ(printer.copyCount, c.printerCopies) << c.what;
        EXPECT_EQ(result.jobs, int(c.jobs.size())) << c.what;
        EXPECT_EQ(result.skipped, 0) << c.what;
        EXPECT_FALSE(printer.open) << c.what;
    }
    EXPECT_EQ(messages.progress[0], "caption Printing Quarrik Drawing ...");
    EXPECT_NE(std::find(messages.progress.begin(), messages.progress.end(),
                        "text Reading \"" + paths[0] + "\""),
              messages.progress.end());
}

TEST_F(PrintBatchTest, ADrawingThatCannotBeReadIsSkipped) {
    // Only the path changes. The file does not exist, while its name stays in the batch.
    paths[1] = (folder.path / "missing.kdw").string();
    TPrintOptions options;
    options.batched = true;
    TBatchResult result = Print(options, 1, false);
    // Together, the page between the drawings is still started.
    EXPECT_EQ(printer.jobs, (std::vector<TJob>{{"SHEETEX Batch - Set 1", 3}}));
    EXPECT_EQ(result.skipped, 1);

    printer = TRecordingPrinter();
    // This time the file exists but does not hold a drawing. It counts as skipped in the same way
    // as a missing one.
    paths[1] = folder.Write("B.kdw", "not a drawing\r\n").string();
    options.batched = false;
    result = Print(options, 1, false);
    // The skipped drawing still has its own job with one page, as its place in the shared job
    // above still had a page.
    EXPECT_EQ(printer.jobs, (std::vector<TJob>{{"A", 1}, {"B", 1}, {"C", 1}}));
    EXPECT_EQ(result.skipped, 1);
    EXPECT_FALSE(result.printerFailed);
}

TEST_F(PrintBatchTest, APrinterErrorEndsTheBatch) {
    // Job A is finished before the second BeginJob throws. The batch catches the error, shows its
    // text and does not go on to C.
    printer.failAtJob = 2;
    const TBatchResult result = Print(TPrintOptions(), 1, false);
    EXPECT_TRUE(result.printerFailed);
    EXPECT_EQ(printer.jobs, (std::vector<TJob>{{"A", 1}}));
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"Printer is out of paper"}));
}

// A drawing in memory: a red line over (0, 0)-(200, 100).
class PrintDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        TLayerDef* layer = drawing.AddLayer("$REDLINE", 1, 0.0, 1);
        // The attributes apply to what is added afterwards, so they must be set before the line.
        drawing.SetCurrentAttrs(layer, RGBColor(255, 0, 0), 0.0, 1);
        drawing.AddLine({0, 0}, {200, 100});
        // The drawing's name becomes the title of its print jobs.
        drawing.Name = "B7";
    }
    TDrawing drawing;
    TRecordingPrinter printer;
};

TEST_F(PrintDrawingTest, ACopyAJobUnlessThePrinterMakesThem) {
    // Three copies are one job with the printer's count left at 3, or three jobs with the count
    // put back to 1. Either way three sheets come out.
    for (bool makesCopies : {true, false}) {
        printer = TRecordingPrinter();
        printer.makesCopies = makesCopies;
        printer.copyCount = 3;
        EXPECT_TRUE(PrintDrawingCopies(drawing, printer, TPrintOptions(), 3));
        EXPECT_EQ(printer.jobs.size(), makesCopies ? 1u : 3u);
        EXPECT_EQ(printer.jobs.front(), (TJob{"B7", 1}));
        EXPECT_EQ(printer.copyCount, makesCopies ? 3 : 1);
    }
}

TEST_F(PrintDrawingTest, PrintColoursOrBlack) {
    for (bool colours : {false, true}) {
        printer = TRecordingPrinter();
        TPrintOptions options;
        options.colours = colours;
        PrintDrawingCopies(drawing, printer, options, 1);
        const auto& calls = printer.canvas.calls;
        auto line = std::find_if(calls.begin(), calls.end(),
                                 [](const TCanvasCall& c) { return c.op == "LineTo"; });
        // Stops the test if no line was drawn, since the iterator is dereferenced below.
        ASSERT_NE(line, calls.end());
        // Black without print colours: no colour for mark-up either (unlike the screen).
        EXPECT_EQ(line->pen.color, colours ? RGBColor(255, 0, 0) : RGBColor(0, 0, 0));
    }
}

TEST_F(PrintDrawingTest, AWindowAtActualSizeIsClippedToTheWindowAndItsMargin) {
    // The corners are given in mixed order; the window covers x 10 to 50 and y 20 to 60. One unit
    // of margin on each side makes that 9 to 51 and 19 to 61.
    const TDrawingWindow window{{50, 20}, {10, 60}};
    TPrintOptions options;
    options.toFit = false;
    EXPECT_TRUE(PrintDrawingWindow(drawing, printer, options, window));
    EXPECT_EQ(printer.jobs, (std::vector<TJob>{{"B7", 1}}));
    // Device (0, 0) is (9, 61); the clip ends at (51, 19): 42 and 42 units of 23.622 pixels.
    ASSERT_EQ(printer.clips.size(), 1u);
    // 42 * 23.622 = 992.1, rounded to 992 both ways.
    EXPECT_EQ(printer.clips[0], (TDevRect{0, 0, 992, 992}));
    // The clip is taken off again once, so it does not stay on the printer's canvas for later
    // output.
    EXPECT_EQ(printer.restores, 1);

    // A new printer, so the clip recorded above cannot be mistaken for one from the fitted print,
    // which sets none.
    printer = TRecordingPrinter();
    options.toFit = true;
    EXPECT_TRUE(PrintDrawingWindow(drawing, printer, options, window));
    EXPECT_TRUE(printer.clips.empty());
}

} // namespace
