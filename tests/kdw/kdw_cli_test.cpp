// sheetex-cli on KDW drawings: the KDW fields of info, and the write command.

#include "cli.h"
#include "kdwtestutil.h"

#include <nlohmann/json.hpp>

using namespace kdwtest;
using json = nlohmann::json;

namespace {

// Runs the command line inside the test process when constructed and keeps the exit status and
// both streams apart, so a test can parse output as JSON while errors holds the diagnostics.
// Settings held in ModPar() therefore carry over from one run to the next within a test.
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
    // This run passes no --model, so the folder has to be emptied first or the shared reference
    // could still be found through it.
    CliRun alone({"info", Path("model/dwgs/fab/B1.kdw")});
    json k = json::parse(alone.output);
    EXPECT_EQ(k["incomplete"], true);
}

// A drawing the reader fails on is still described, with "ok" false and the messages the user
// would have seen, in order.
TEST_F(KdwCli, InfoWhenTheReaderFails) {
    // bad.kdw is turned away as not being a KDW drawing at all, hence no reader messages.
    // section.kdw gets as far as its entities: its line record starts with 0 where the records
    // that load in these tests start with 1.
    Write("bad.kdw", "998\r\n");
    Write("section.kdw", KdwFile({"1", "1", "'0',4,1,1", "4", "0,0,0,0,0,0,0", "0,0,1,1", "-1"}));
    const std::string missing = Path("nothere.kdw");
    struct Case {
        std::string file;
        std::vector<std::string> messages;
        const char* error;
    };
    // The error texts leave out the test folder that Path puts in front, so they are searched for
    // as substrings, while the messages must match in full, in number and in order.
    const Case cases[] = {
        {missing,
         {"Cannot Find KDW File \"" + missing + "\" - full path = \"" + missing + "\"",
          "Cannot load file \"" + missing + "\""},
         "nothere.kdw: no such file"},
        {Path("bad.kdw"), {}, "bad.kdw: not a KDW drawing"},
        {Path("section.kdw"),
         {"Error Reading KDW Entity Section"},
         "section.kdw: the drawing could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CliRun run({"info", c.file});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
        // Even with status 1 the output must be a complete JSON document; parse throws otherwise
        // and the test fails.
        json j = json::parse(run.output);
        EXPECT_EQ(j["format"], "kdw");
        EXPECT_EQ(j["ok"], false);
        EXPECT_EQ(j["messages"], json(c.messages));
    }
}

// Compares the two written files with each other and not with B1.kdw: the first pass may change
// the text, but reading and writing its result again must change nothing.
TEST_F(KdwCli, WriteWholeDrawingTwiceGivesTheSameFile) {
    // Set directly because the write runs pass no model folder, and B1's reference under a Windows
    // path needs it.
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
    // The line breaks in the pattern make it match whole lines, so a longer record that merely
    // contains this text does not count.
    EXPECT_NE(text.find("\r\n0\r\n1\r\n'STEEL',1,2,250\r\n"), std::string::npos);

    CliRun dxf({"write", Path("model/dwgs/fab/plan.dxf"), Path("plan.kdw")});
    ASSERT_EQ(dxf.status, 0) << dxf.errors;
    // The DXF result is checked by reading it back with the KDW reader, which also shows that the
    // written file is well formed enough to load.
    TKDWDrawing back;
    ASSERT_TRUE(back.ReadKdwFile(Path("plan.kdw")));
    EXPECT_EQ(back.EntityCount(), 1);
}

TEST_F(KdwCli, WriteTakesAColourMap) {
    // The map defines indexes 3 and 5, the same numbers the two line records below carry as their
    // second value.
    const std::string map = Write("colours.map", "3,10,20,30,Three\r\n5,40,50,60,Five\r\n");
    const std::string in =
        Write("c.kdw", KdwFile({"1", "1", "'0',4,1,1", "4", "1,3,1,0,0,0,0", "0,0,1,1", "4",
                                "1,5,1,0,0,0,0", "0,0,2,2", "-1"}));
    // The colour indexes read through the map are written back; without a map they are 0.
    CliRun with({"write", in, Path("with.kdw"), "--colormap", map});
    ASSERT_EQ(with.status, 0) << with.errors;
    const std::string written = ReadAll(Path("with.kdw"));
    // Each pattern joins a record with the coordinates after it, tying index 3 to the line ending
    // at (1, 1) and index 5 to the one ending at (2, 2); swapped colours would fail.
    EXPECT_NE(written.find("\r\n1,3,1,1,0,0,0\r\n0.000,0.000,1.000,1.000\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n1,5,1,1,0,0,0\r\n0.000,0.000,2.000,2.000\r\n"), std::string::npos);

    CliRun without({"write", in, Path("without.kdw")});
    ASSERT_EQ(without.status, 0) << without.errors;
    const std::string plain = ReadAll(Path("without.kdw"));
    EXPECT_EQ(plain.find("\r\n1,3,"), std::string::npos);
    EXPECT_NE(plain.find("\r\n1,0,1,1,0,0,0\r\n0.000,0.000,2.000,2.000\r\n"), std::string::npos);
}

TEST_F(KdwCli, WriteErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;
    };
    // Status 2 stands for a bad command line, including a colour map that cannot be found, and 1
    // for a drawing, layer or target that fails. The option cases name an a.kdw this test never
    // creates, so options have to be checked before the input is opened.
    const Case cases[] = {
        {{"write"}, 2, "usage"},
        {{"write", "a.kdw"}, 2, "usage"},
        {{"write", "a.kdw", "b.kdw", "--layer"}, 2, "--layer needs a value"},
        {{"write", "a.kdw", "b.kdw", "--bogus"}, 2, "unknown option"},
        {{"write", "a.kdw", "b.kdw", "--colormap"}, 2, "--colormap needs a value"},
        {{"write", Path("model/dwgs/fab/B2.kdw"), Path("o.kdw"), "--colormap", Path("none.map")},
         2,
         "none.map: colour map file not found"},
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
