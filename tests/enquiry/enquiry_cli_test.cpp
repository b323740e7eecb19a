/*
 * Runs the command line inside the test process: Cli passes an argument list to RunModroverCli and
 * returns the exit status with the JSON read from standard output. The suite writes one sample
 * frame into a temporary folder twice, as built and with the imperial flag set, and the tests
 * share those two files. In the expectations, status 0 goes with a result, 1 with a well-formed
 * request that gave none, and 2 with arguments that were refused.
 */
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "modeldoc.h"
#include "modrovercli.h"
#include "samplebuild.h"
#include "tempfolder.h"

namespace {

struct CliRun {
    int status;
    nlohmann::json out;
};

// Both streams are captured around the call and both captures must be ended before the next run,
// as gtest allows one capture per stream at a time. The text from standard error is dropped.
CliRun Cli(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunModroverCli(args);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    CliRun run{status, nullptr};
    // The parser throws on empty text, so a run that prints nothing keeps the null set above.
    if (!out.empty())
        run.out = nlohmann::json::parse(out);
    return run;
}

class EnquiryCli : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TTempFolder>("enquiry-cli");
        KelModelDoc doc;
        BuildSampleFrame(doc);
        ASSERT_TRUE(doc.WriteModelFile(File()));
        // The same document is saved again with just the flag changed, so both files hold the same
        // geometry.
        doc.imperial = true;
        ASSERT_TRUE(doc.WriteModelFile(Imperial()));
    }
    static void TearDownTestSuite() { folder_.reset(); }
    static std::string File() { return (folder_->path / "sample.mrv").string(); }
    static std::string Imperial() { return (folder_->path / "imperial.mrv").string(); }
    // File() and Imperial() dereference this, so they may be called only between the suite's
    // set-up and tear-down.
    static inline std::unique_ptr<TTempFolder> folder_;
};

// Up through the first base plate (its underside at z = -20) at a point away from its holes.
TEST_F(EnquiryCli, SnapTakesThePointOfEachMode) {
    // Starts at z = -1000 and points up, so the first surface met is the underside, 980 away.
    const std::vector<std::string> ray = {"--origin", "-100,-100,-1000", "--dir", "0,0,1"};
    auto snap = [&](const std::string& mode, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"snap", File(), "--mode", mode};
        args.insert(args.end(), ray.begin(), ray.end());
        args.insert(args.end(), more.begin(), more.end());
        return Cli(args);
    };
    CliRun r = snap("none");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out["hit"], true);
    EXPECT_EQ(r.out["mark"], "BP1");
    EXPECT_EQ(r.out["point"], nlohmann::json::array({-100.0, -100.0, -20.0}));
    EXPECT_TRUE(r.out["message"].is_null());

    // The stored view's tolerance (125 here) would reach the holes' edges.
    r = snap("vertex", {"--tolerance", "5"});
    EXPECT_EQ(r.status, 1);
    // The ray does meet the plate, so hit stays true; what fails is finding a vertex within 5 of
    // it.
    EXPECT_EQ(r.out["hit"], true);
    EXPECT_TRUE(r.out["point"].is_null());
    EXPECT_EQ(r.out["message"], "Error: no vertex picked");

    // Dropped from a point 500 below onto the plate's underside.
    r = snap("face-perpendicular", {"--from", "-50,-60,-520"});
    ASSERT_EQ(r.status, 0);
    // The ray just chooses the face. The foot keeps the x and y of --from and takes the face's z:
    // (-50, -60, -520) gives (-50, -60, -20).
    EXPECT_EQ(r.out["point"], nlohmann::json::array({-50.0, -60.0, -20.0}));

    // The plate's corner within the tolerance.
    r = Cli({"snap", File(), "--origin", "-198,-199,-1000", "--dir", "0,0,1", "--mode", "vertex",
             "--tolerance", "5"});
    ASSERT_EQ(r.status, 0);
    // The ray passes 2 and 1 away from the corner, about 2.24 in all, which is under 5.
    EXPECT_EQ(r.out["point"], nlohmann::json::array({-200.0, -200.0, -20.0}));

    // The same start pointing down leads away from the model.
    r = Cli({"snap", File(), "--origin", "-100,-100,-1000", "--dir", "0,0,-1", "--mode", "none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out["hit"], false);
    EXPECT_EQ(r.out["message"], "Error: no object picked");
}

TEST_F(EnquiryCli, MeasureReportsInTheModelsUnits) {
    CliRun r = Cli({"measure", File(), "--from", "0,0,0", "--to", "0,-1000,0"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out["text"], "Distance = 1000.00  (0.00, -1000.00, 0.00)");
    // Points are given in millimetres for an imperial model too. 1000 mm is 39.37 in: 3 ft, 3 in
    // and 0.37 in, which is 5.92 sixteenths, rounded to 6/16 = 3/8.
    r = Cli({"measure", Imperial(), "--from", "0,0,0", "--to", "1000,0,0"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out["text"], "Distance = 3'3 3/8\"  (3'3 3/8\", 0\", 0\")");
}

TEST_F(EnquiryCli, FindGivesTheItemsAndTheView) {
    CliRun r = Cli({"find", File(), "--mark", "C1"});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.out["found"].size(), 4u);
    EXPECT_EQ(r.out["found"][0]["kind"], "member");
    EXPECT_EQ(r.out["found"][0]["mark"], "C1");
    // The first column stands at the origin, 4000 high.
    EXPECT_NEAR(r.out["target"][2].get<double>(), 2000.0, 1e-6);
    EXPECT_GT(r.out["half_extent"].get<double>(), 1000.0);
    EXPECT_LT(r.out["half_extent"].get<double>(), 2500.0);

    r = Cli({"find", File(), "--mark", "R1"});
    ASSERT_EQ(r.status, 0);
    // Curved members are listed after the bodies, so the last item is the one to check.
    EXPECT_EQ(r.out["found"].back()["kind"], "curve");

    // An assembly keeps the view's half extent (Fit to view starts unchecked).
    r = Cli({"find", File(), "--assembly", "A1"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out["found"][0]["kind"], "assembly");
    EXPECT_EQ(r.out["found"][0]["body"], 0);

    r = Cli({"find", File(), "--mark", "NONE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out["found"].empty());
    EXPECT_TRUE(r.out["target"].is_null());
    EXPECT_EQ(r.out["message"], "No items with this mark in the model");
}

TEST_F(EnquiryCli, LengthFormatAndParse) {
    CliRun r = Cli({"length", "format", "1000", "--imperial"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out["text"], "3'3 3/8\"");
    // 12.7 mm is 2/4 in, reduced to 1/2; with no feet or whole inches, the fraction carries the
    // sign.
    r = Cli({"length", "format", "-12.7", "--imperial", "--fraction", "4"});
    EXPECT_EQ(r.out["text"], "-1/2\"");
    r = Cli({"length", "format", "1000"});
    EXPECT_EQ(r.out["text"], "1000.00");
    r = Cli({"length", "parse", "-10'", "--imperial"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out["ok"], true);
    EXPECT_DOUBLE_EQ(r.out["mm"].get<double>(), -3048.0);
    // An empty argument is valid usage but holds no number, hence 1 and not 2.
    r = Cli({"length", "parse", ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out["ok"], false);
    EXPECT_TRUE(r.out["mm"].is_null());
}

TEST_F(EnquiryCli, BadUsageAndRefusedFiles) {
    // Each row has one thing wrong, and the file named exists, so the refusal comes from the
    // arguments.
    const std::vector<std::vector<std::string>> usage = {
        {"snap", File(), "--origin", "0,0,0", "--dir", "0,0,1", "--mode", "edge"},
        {"snap", File(), "--origin", "0,0,0", "--mode", "vertex"},
        {"snap", File(), "--origin", "0,0,0", "--dir", "0,0,0", "--mode", "vertex"},
        {"measure", File(), "--from", "0,0"},
        {"measure", File(), "--from", "0,0,0", "--to", "1,x,0"},
        {"find", File(), "--mark"},
        {"find", File(), "--layer", "A"},
        {"length", "format", "ten"},
        {"length", "format", "10", "--fraction", "0"},
        {"length", "parse", "1", "--metric"},
        {"length", "round", "1"},
    };
    for (const auto& args : usage)
        EXPECT_EQ(Cli(args).status, 2) << args[0] << " " << args.back();
    // Nothing is written under this name. The arguments below are well formed, so the failure to
    // read gives 1, not 2.
    const std::string missing = (folder_->path / "missing.mrv").string();
    CliRun r = Cli({"measure", missing, "--from", "0,0,0", "--to", "1,0,0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out["message"].is_string());
    r = Cli({"find", missing, "--assembly", "A1"});
    EXPECT_EQ(r.status, 1);
    r = Cli({"snap", missing, "--origin", "0,0,0", "--dir", "0,0,1", "--mode", "none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out["message"].is_string());
}

} // namespace
