// sheetex-cli on KDW drawings: the KDW fields of info, and the write command.

#include "cli.h"
#include "kdwtestutil.h"

#include <nlohmann/json.hpp>

using namespace kdwtest;
using json = nlohmann::json;

namespace {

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

class KdwCli : public KdwTest {};

TEST_F(KdwCli, InfoReportsTheKdwFields) {
    CliRun run({"info", Path("model/dwgs/fab/B1.kdw"), "--model", Path("model")});
    ASSERT_EQ(run.status, 0) << run.errors;
    json j = json::parse(run.output);
    EXPECT_EQ(j["format"], "kdw");
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["name"], "B1");
    EXPECT_EQ(j["incomplete"], false);
    EXPECT_EQ(j["revision_text"], "C");
    EXPECT_EQ(j["revision_pos"], json::array({400.0, 10.0}));
    EXPECT_EQ(j["base_drawing"], Path("model/dwgs/SHEET.kdw"));
    ASSERT_EQ(j["header_records"].size(), 7u);
    EXPECT_EQ(j["header_records"][0], "'B1','FAB','SHEET'");
    EXPECT_EQ(j["xrefs"].size(), 3u);
    EXPECT_EQ(j["messages"], json::array());

    // Without the model folder the shared reference is missing and the drawing incomplete.
    ModPar().ModelFolder.clear();
    CliRun alone({"info", Path("model/dwgs/fab/B1.kdw")});
    json k = json::parse(alone.output);
    EXPECT_EQ(k["incomplete"], true);
}

TEST_F(KdwCli, InfoOnAFileThatIsNotKdw) {
    Write("bad.kdw", "998\r\n");
    CliRun run({"info", Path("bad.kdw")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("bad.kdw"), std::string::npos);
    EXPECT_TRUE(run.output.empty());
}

TEST_F(KdwCli, WriteWholeDrawingTwiceGivesTheSameFile) {
    ModPar().ModelFolder = Path("model");
    CliRun first({"write", Path("model/dwgs/fab/B1.kdw"), Path("a.kdw")});
    ASSERT_EQ(first.status, 0) << first.errors;
    CliRun second({"write", Path("a.kdw"), Path("b.kdw")});
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(ReadAll(Path("a.kdw")), ReadAll(Path("b.kdw")));
}

TEST_F(KdwCli, WriteOneLayerAndDxf) {
    CliRun layer({"write", Path("model/dwgs/fab/B1.kdw"), Path("steel.kdw"), "--layer", "STEEL"});
    ASSERT_EQ(layer.status, 0) << layer.errors;
    std::string text = ReadAll(Path("steel.kdw"));
    EXPECT_NE(text.find("\r\n0\r\n1\r\n'STEEL',1,2,250\r\n"), std::string::npos);

    CliRun dxf({"write", Path("model/dwgs/fab/plan.dxf"), Path("plan.kdw")});
    ASSERT_EQ(dxf.status, 0) << dxf.errors;
    TKDWDrawing back;
    ASSERT_TRUE(back.ReadKdwFile(Path("plan.kdw")));
    EXPECT_EQ(back.EntityCount(), 1);
}

TEST_F(KdwCli, WriteErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {{"write"}, 2, "usage"},
        {{"write", "a.kdw"}, 2, "usage"},
        {{"write", "a.kdw", "b.kdw", "--layer"}, 2, "--layer needs a value"},
        {{"write", "a.kdw", "b.kdw", "--bogus"}, 2, "unknown option"},
        {{"write", Path("missing.kdw"), Path("o.kdw")}, 1, "missing.kdw: no such file"},
        {{"write", Path("model/par/model.par"), Path("o.kdw")}, 1, "not a drawing file"},
        {{"write", Path("model/dwgs/fab/B2.kdw"), Path("o.kdw"), "--layer", "NONE"},
         1,
         "no layer \"NONE\""},
        {{"write", Path("model/dwgs/fab/B2.kdw"), Path("no/folder/o.kdw")}, 1, "Cannot write file"},
    };
    for (const Case& c : cases) {
        CliRun run(c.args);
        EXPECT_EQ(run.status, c.status) << c.error;
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
}

} // namespace
