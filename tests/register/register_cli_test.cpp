// sheetex-cli register and package commands: JSON, exit status and messages.
#include "cli.h"
#include "registertestutil.h"

#include <nlohmann/json.hpp>

using namespace regtest;
using nlohmann::json;

namespace {

// Runs the commands inside the test process through RunCli, so exit status, JSON and messages can
// be checked without starting a program. The model folders come from RegisterTest.
class RegisterCliTest : public RegisterTest {
protected:
    // The error text replaces lastErr on each call, but result is assigned only when something was
    // printed. A command that prints nothing therefore leaves the JSON of the previous call in j.
    int Cli(const std::vector<std::string>& args, json* result = nullptr) {
        std::ostringstream out, err;
        int status = RunCli(args, out, err);
        lastErr = err.str();
        if (result && !out.str().empty())
            *result = json::parse(out.str());
        return status;
    }
    std::string lastErr;
};

TEST_F(RegisterCliTest, RegisterOfAModelInSortOrder) {
    fs::path model = MakeModel("M1", "98");
    TRec b2{"B2", "UB 1", "4500", "3", "F", "A", "200705171432", "", ""};
    // Attribute 20 starts at 156 + 10 * 20 = 356, just past the end of a "97" record, so this
    // field needs the longer "98" record.
    b2.attributes = std::vector<std::string>(21, "");
    b2.attributes[20] = "ATT20";
    TRec nested{"B1"};
    nested.nested = 'N';
    // Four records in unsorted order. The "NULL" record never becomes a row and the nested B1 is
    // left out by default, which leaves B10 and B2.
    WriteFile(model / "kdw/fab/draw.dat", DatFile({{"B10"}, b2, {"NULL"}, nested}, "98"));
    AddDrawing(model, "fab", "B2");

    json j;
    ASSERT_EQ(Cli({"register", model.string()}, &j), 0) << lastErr;
    EXPECT_EQ(j["version"], "98");
    EXPECT_EQ(j["model"], model.string());
    ASSERT_EQ(j["pages"].size(), 11u);
    const json& fab = j["pages"][3];
    EXPECT_EQ(fab["key"], "fab");
    EXPECT_EQ(fab["page"], "Fabs");
    EXPECT_EQ(fab["label"], "Fabrication Drawings");
    ASSERT_EQ(fab["rows"].size(), 2u);
    const json& row = fab["rows"][0];
    EXPECT_EQ(row["name"], "B2");
    // The record number counts from 1 in file order, so B2 keeps 2 although sorting puts it in row
    // 0.
    EXPECT_EQ(row["record"], 2);
    EXPECT_EQ(row["description"], "UB 1");
    EXPECT_EQ(row["length"], "4500");
    EXPECT_EQ(row["quantity"], "3");
    EXPECT_EQ(row["form"], "F");
    EXPECT_EQ(row["revision"], "A");
    // The field holds 200705171432, year first, and is shown day first.
    EXPECT_EQ(row["date"], "17/05/2007 14:32");
    EXPECT_EQ(row["issued"], " ");
    EXPECT_EQ(row["status"], "UnRead");
    EXPECT_EQ(row["nested"], false);
    // The whole "98" attribute area is listed, blanks included: (656 - 156) / 10 = 50.
    EXPECT_EQ(row["attributes"].size(), 50u);
    EXPECT_EQ(row["attributes"][20], "ATT20");
    EXPECT_EQ(row["exists"], true);
    EXPECT_EQ(fab["rows"][1]["name"], "B10");
    EXPECT_EQ(fab["rows"][1]["exists"], false);

    // B2 is the one record with a drawing file, so hiding missing drawings removes B10 and the
    // nested B1 again.
    ASSERT_EQ(Cli({"register", model.string(), "--nested", "--hide-missing"}, &j), 0);
    EXPECT_EQ(j["pages"][3]["rows"].size(), 1u);
    ASSERT_EQ(Cli({"register", model.string(), "--nested"}, &j), 0);
    EXPECT_EQ(j["pages"][3]["rows"][0]["name"], "B1");
    EXPECT_EQ(j["pages"][3]["rows"][0]["nested"], true);

    // Wrong usage gives 2, while a well-formed command that fails gives 1 and reports its reason
    // as "error" in the JSON.
    EXPECT_EQ(Cli({"register"}), 2);
    EXPECT_EQ(Cli({"register", model.string(), "--bogus"}), 2);
    EXPECT_EQ(Cli({"register", root.string()}, &j), 1);
    EXPECT_EQ(Cli({"register", (root / "missing.kdz").string()}, &j), 1);
    EXPECT_EQ(j["error"], "Cannot open package \"" + (root / "missing.kdz").string() + "\"");
}

TEST_F(RegisterCliTest, PackageCommandsFromCreationToReview) {
    fs::path model = MakeModel("M1");
    WriteFile(model / "kdw/fab/draw.dat", DatFile({{"B1"}, {"B2"}}, "97"));
    AddDrawing(model, "fab", "B1");
    AddDrawing(model, "fab", "B2");
    const std::string pkg = (root / "p.kdz").string();
    json j;
    // One drawing is named, so "added" is 1 even though the model holds two.
    ASSERT_EQ(Cli({"package", "create", pkg, model.string(), "fab/B1", "--model"}, &j), 0)
        << lastErr;
    EXPECT_EQ(j["root"], "M1");
    EXPECT_EQ(j["added"], 1);
    ASSERT_EQ(Cli({"package", "add", pkg, "fab/B2"}, &j), 0) << lastErr;
    EXPECT_EQ(j["added"], 1);
    ASSERT_EQ(Cli({"package", "remove", pkg, "fab/B1"}, &j), 0) << lastErr;
    EXPECT_EQ(j["removed"], 1);
    ASSERT_EQ(Cli({"package", "list", pkg}, &j), 0);
    EXPECT_EQ(j["mode"], 2);
    EXPECT_EQ(j["header"]["version"], "97");
    EXPECT_EQ(j["header"]["basePackage"], "");
    const auto& entries = j["entries"];
    // Entries are stored below the model's folder name, not at the top of the package.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "M1/kdw/fab/B2.kdw"), entries.end());
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "M1/kdw/fab/B1.kdw"), entries.end());

    // B1 was removed above, so its status cannot be set: status 1. The unknown status name below
    // counts as wrong usage: status 2.
    EXPECT_EQ(Cli({"package", "status", pkg, "fab/B1", "Approved"}, &j), 1);
    EXPECT_EQ(j["error"], "The selected file is not included in this package !");
    EXPECT_EQ(Cli({"package", "status", pkg, "fab/B2", "Nonsense"}), 2);
    const std::string review = (root / "r.kdz").string();
    ASSERT_EQ(Cli({"package", "status", pkg, "fab/B2", "Approved", "--review", review}, &j), 0)
        << lastErr;
    EXPECT_EQ(j["status"], "Approved");
    ASSERT_EQ(Cli({"register", review}, &j), 0);
    // B1's record stays in the list after its drawing was removed, so B2 is still at index 1.
    EXPECT_EQ(j["pages"][3]["rows"][1]["name"], "B2");
    EXPECT_EQ(j["pages"][3]["rows"][1]["status"], "Approved");
    EXPECT_EQ(j["pages"][3]["rows"][1]["exists"], true);
    // The package written by --review refuses further status changes, even for a drawing it holds.
    EXPECT_EQ(Cli({"package", "status", review, "fab/B2", "Read"}, &j), 1);
    EXPECT_EQ(j["error"], "Package is being reviewed - cannot save changes!");

    const std::string out = (root / "out").string();
    ASSERT_EQ(Cli({"package", "extract", pkg, out}, &j), 0);
    EXPECT_TRUE(fs::exists(root / "out/M1/kdw/fab/B2.kdw"));
    // Extracting again over the same folder still succeeds, and the files already there are
    // reported as skipped.
    ASSERT_EQ(Cli({"package", "extract", pkg, out}, &j), 0);
    EXPECT_FALSE(j["skipped"].empty());
    EXPECT_EQ(Cli({"package", "frobnicate"}), 2);
    EXPECT_EQ(Cli({"package", "create", pkg}), 2);
}

} // namespace
