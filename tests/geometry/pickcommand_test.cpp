/*
 * Runs the pick command inside the test process and checks its exit status and the JSON it prints.
 * The suite writes one sample model to a temporary folder before the first test, and tests aim
 * rays at it or at further files they write beside it. A helper captures the output of each run
 * and parses it. The statuses keep three outcomes apart: 0 for an answered pick, even when nothing
 * is hit, 1 for a model file that can't be read and 2 for wrong arguments.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "kelglbody.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "modeldoc.h"
#include "modrovercli.h"
#include "samplebuild.h"
#include "solids.h"
#include "tempfolder.h"

namespace {

// What one run gave back; out stays JSON null when the command printed nothing.
struct PickRun {
    int status;
    nlohmann::json out;
};

PickRun RunPick(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = RunPickCommand(args);
    const std::string out = testing::internal::GetCapturedStdout();
    // The text is dropped, but the call is still needed: it ends the capture, and GoogleTest
    // allows just one stderr capture at a time, so the next run would abort without it.
    testing::internal::GetCapturedStderr();
    PickRun run{status, nullptr};
    // Parsing an empty string throws, and a run may end without printing anything.
    if (!out.empty())
        run.out = nlohmann::json::parse(out);
    return run;
}

// The members are static because SetUpTestSuite runs once for all the tests here. sample.mrv is
// shared, so a test that needs other content writes a file under a different name instead of
// changing it.
class PickCommand : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TTempFolder>("geometry-pick");
        dir_ = folder_->path;
        // The document ends with this function; just the file on disk and target_ live on, so the
        // tests see what the command reads back.
        KelModelDoc doc;
        BuildSampleFrame(doc);
        ASSERT_TRUE(doc.WriteModelFile((dir_ / "sample.mrv").string()));
        // The first member's box centre, to aim at.
        KelVector lo, hi;
        ASSERT_TRUE(doc.bodies.front()->GetExtents(lo, hi));
        target_ = doc.bodies.front()->WorldCentre();
    }
    static void TearDownTestSuite() { folder_.reset(); }
    static std::string File() { return (dir_ / "sample.mrv").string(); }
    // std::to_string writes fixed notation with six decimals, so 1e6 becomes 1000000.000000 and
    // anything finer than a millionth is rounded away.
    static std::string Vec(const KelVector& v) {
        return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
    }

    static inline std::unique_ptr<TTempFolder> folder_;
    static std::filesystem::path dir_;
    static KelVector target_;
};
std::filesystem::path PickCommand::dir_;
KelVector PickCommand::target_;

TEST_F(PickCommand, ReportsTheBodyHit) {
    // The start is about 26570 away from the target, and the plain difference is passed as the
    // direction, so the command has to cope with a vector that isn't of unit length.
    const KelVector from = target_ + KelVector(-20000, -15000, 9000);
    const PickRun run = RunPick({File(), "--origin", Vec(from), "--dir", Vec(target_ - from)});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out["hit"], true);
    ASSERT_TRUE(run.out["body"].is_number_integer());
    EXPECT_TRUE(run.out["kind"].is_string());
    EXPECT_EQ(run.out["point"].size(), 3u);

    // Every pick type answers with a known element layout.
    for (const char* type : {"0", "1", "2", "3", "4"}) {
        const PickRun r = RunPick({File(), "--origin", Vec(from), "--dir", Vec(target_ - from),
                                   "--type", type, "--tolerance", "30"});
        ASSERT_EQ(r.status, 0) << type;
        const auto& e = r.out["element"];
        // A hit needn't come with an element, so null is a valid answer for each type.
        if (e.is_null())
            continue;
        const std::string kind = e["type"];
        if (kind == "vertex")
            EXPECT_EQ(e["position"].size(), 3u);
        else if (kind == "edge")
            EXPECT_EQ(e["end"].size(), 3u);
        else if (kind == "arc")
            EXPECT_TRUE(e["radius"].is_number());
        else if (kind == "face")
            EXPECT_EQ(e["normal"].size(), 3u);
        else if (kind == "hole")
            EXPECT_FALSE(e["edges"].empty());
        else
            ADD_FAILURE() << kind;
    }
}

// A miss is an answer, not an error: the status stays 0 and the fields are null. The first ray
// leaves upwards from a million above the target; the second points at the model but may reach
// just 10.
TEST_F(PickCommand, MissAndFarLimit) {
    const KelVector from = target_ + KelVector(0, 0, 1e6);
    PickRun run = RunPick({File(), "--origin", Vec(from), "--dir", "0,0,1"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out["hit"], false);
    EXPECT_TRUE(run.out["body"].is_null());
    EXPECT_TRUE(run.out["element"].is_null());
    run = RunPick({File(), "--origin", Vec(from), "--dir", "0,0,-1", "--far", "10"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out["hit"], false);
}

TEST_F(PickCommand, UsageAndRefusedFiles) {
    // In order: no arguments, no ray, no direction, a vector of two numbers, a zero direction, a
    // type above 4, a tolerance that isn't a number, an option without its value, an unknown
    // option, and a NaN coordinate.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {File()},
        {File(), "--origin", "0,0,0"},
        {File(), "--origin", "0,0", "--dir", "0,0,1"},
        {File(), "--origin", "0,0,0", "--dir", "0,0,0"},
        {File(), "--origin", "0,0,0", "--dir", "0,0,1", "--type", "5"},
        {File(), "--origin", "0,0,0", "--dir", "0,0,1", "--tolerance", "x"},
        {File(), "--origin", "0,0,0", "--dir", "0,0,1", "--far"},
        {File(), "--origin", "0,0,0", "--dir", "0,0,1", "--bogus", "1"},
        {File(), "--origin", "nan,0,0", "--dir", "0,0,1"},
    };
    for (const auto& args : bad)
        EXPECT_EQ(RunPick(args).status, 2) << (args.size() > 1 ? args[1] : "");

    const std::string junk = (dir_ / "junk.mrv").string();
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the command opens it.
    std::ofstream(junk, std::ios::binary) << "not a model";
    // The arguments are fine here and the content isn't, which gives status 1 and still a JSON
    // answer, with ok set to false.
    const PickRun refused = RunPick({junk, "--origin", "0,0,0", "--dir", "0,0,1"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out["ok"], false);
    EXPECT_EQ(
        RunPick({(dir_ / "missing.mrv").string(), "--origin", "0,0,0", "--dir", "0,0,1"}).status,
        1);
}

// A model written for the test: a box member, a box member that is the one segment of curve
// "CV1", a holed plate and a grid.
TEST_F(PickCommand, NamesCurvesGridAndHoles) {
    const std::string file = (dir_ / "parts.mrv").string();
    {
        // Scoped so that the document is gone before the first pick; the names and numbers below
        // come from the file alone.
        KelModelDoc doc;
        auto* box = new KelGLMark("BX", "SHS", "S355");
        geomtest::AddBox(*box, 10, 10, 10);
        auto* holed = new KelGLMark("PL1", "PL100x10", "S275");
        geomtest::AddHoledPlate(*holed, 100, 10, 11);
        doc.solids = {box, holed};
        for (int i = 0; i < 2; ++i) {
            auto* m = new KelGLMember(i + 1);
            m->SetSolid(box);
            // Both members share one solid and differ by placement: they cover x from 0 to 10 and
            // from 100 to 110.
            m->SetPlacement({100.0 * i, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
            doc.bodies.push_back(m);
        }
        auto* plate = new KelGLPlate;
        plate->SetSolid(holed);
        // Moves the hole's centre from (50, 50) to (50, 550) in the world.
        plate->SetPlacement({0, 500, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        doc.bodies.push_back(plate);
        auto* curve = new KelGLCurve("CV1");
        curve->AddSegment(static_cast<KelGLMember*>(doc.bodies[1]));
        doc.curves.push_back(curve);
        doc.grid = new KelGLGrid(1, 1, 1, true);
        doc.grid->AddLine("A", {-50, 300, 0}, {50, 300, 0});
        doc.grid->AddLine("1", {0, 250, 0}, {0, 350, 0});
        doc.BuildAttributeIndex();
        ASSERT_TRUE(doc.WriteModelFile(file));
    }
    const auto pick = [&](const std::string& origin, const char* type) {
        const PickRun r = RunPick(
            {file, "--origin", origin, "--dir", "0,0,-1", "--type", type, "--tolerance", "1"});
        EXPECT_EQ(r.status, 0) << origin;
        return r.out;
    };
    auto j = pick("5,5,50", "0");
    EXPECT_EQ(j["kind"], "member");
    EXPECT_EQ(j["mark"], "BX");
    EXPECT_EQ(j["body"], 0);
    EXPECT_EQ(j["point"], nlohmann::json::parse("[5.0, 5.0, 10.0]"));

    // The ray meets the second member, but the answer names the curve it belongs to, while the
    // body index remains the segment's own.
    j = pick("105,5,50", "0");
    EXPECT_EQ(j["kind"], "curve");
    EXPECT_EQ(j["mark"], "CV1");
    EXPECT_EQ(j["body"], 1);

    // The grid lines cross at (0, 300, 0), about 0.22 from this ray and so within the tolerance of
    // 1. No body lies under it: the boxes end at y = 10 and the plate begins at 500.
    j = pick("0.2,300.1,50", "1");
    EXPECT_EQ(j["kind"], "grid");
    EXPECT_TRUE(j["body"].is_null());
    EXPECT_EQ(j["element"]["type"], "vertex");
    EXPECT_EQ(j["element"]["position"], nlohmann::json::parse("[0.0, 300.0, 0.0]"));

    // 2 from the hole's centre and within its radius of 11, so the element is the rim.
    j = pick("52,550,50", "0");
    EXPECT_EQ(j["kind"], "plate");
    EXPECT_EQ(j["mark"], "PL1");
    ASSERT_EQ(j["element"]["type"], "hole");
    ASSERT_EQ(j["element"]["edges"].size(), 1u);
    const auto& arc = j["element"]["edges"][0];
    EXPECT_EQ(arc["type"], "arc");
    EXPECT_EQ(arc["radius"], 11.0);
    EXPECT_EQ(arc["centre"], nlohmann::json::parse("[50.0, 550.0, 10.0]"))
        << "in world coordinates";

    // x = 10.5 is half a unit beside the box, so no face is met; the edge at x = 10 is found
    // through the tolerance.
    j = pick("10.5,5,50", "2");
    EXPECT_EQ(j["element"]["type"], "edge");
    j = pick("5,5,50", "4");
    EXPECT_EQ(j["element"]["normal"], nlohmann::json::parse("[0.0, 0.0, 1.0]"));
}

} // namespace
