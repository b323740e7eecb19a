/*
 * Runs the command line's entry function inside the test process, with string streams in place of
 * the real ones, and checks the exit status, the error text and the JSON summary. A CliRun does
 * all its work in the constructor, so the results are ready as soon as the object exists. The
 * summary is held against two references: the JSON that ezdxf gave for the same fixture, and the
 * drawing as TDXFDrawing reads it directly. Other tests pin down the exit statuses, show that
 * asking for help writes no file and, in builds with export, sample pixels of a rendered picture.
 */
#include "cli.h"
#include "drawdxf.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#ifdef SHEETEX_CLI_EXPORT
#include <QImage>
#endif

using nlohmann::json;

namespace {

// The arguments leave out the program's name: the command, if there is one, comes first.
struct CliRun {
    explicit CliRun(std::vector<std::string> args) {
        std::ostringstream out, err;
        status = RunCli(args, out, err);
        output = out.str();
        errors = err.str();
    }
    // Parses anew at each call and throws when the output is not JSON, which gtest reports as a
    // failure of the test.
    json Json() const { return json::parse(output); }
    int status;
    std::string output, errors;
};

const std::string R2000 = std::string(FILES_FIXTURES) + "/ezdxf_r2000.dxf";

} // namespace

TEST(FilesCli, InfoSummarisesDxfDrawing) {
    CliRun run({"info", R2000});
    ASSERT_EQ(run.status, 0) << run.errors;
    // As j is not const, looking up a missing key yields null, which equals no number or text, so
    // an absent field fails its check.
    json j = run.Json();
    EXPECT_EQ(j["format"], "dxf");
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["name"], "ezdxf_r2000.dxf");
    EXPECT_EQ(j["extents"].size(), 4u);
    EXPECT_FALSE(j.contains("entities"));
    EXPECT_EQ(j["messages"], json::array());
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(j["skipped"], (json{{"INSERT", 1}}));
    EXPECT_EQ(j["xrefs"], json::array());

    // Counts agree with what ezdxf reports for the file.
    std::ifstream in(std::string(FILES_FIXTURES) + "/ezdxf_r2000.json");
    json expected = json::parse(in);
    std::map<std::string, int> counts;
    for (const json& e : expected["entities"])
        counts[e["type"] == "spline" ? "polyline" : e["type"]]++;
    // A kind that ezdxf does not list starts at 0 in counts, and the summary must then give 0 for
    // it as well.
    for (const char* type : {"line", "polyline", "text", "fill", "arc", "insert"})
        EXPECT_EQ(j["counts"][type].get<int>(), counts[type]) << type;
    // What each kind of record became: the spline one polyline.
    EXPECT_EQ(j["sources"]["SPLINE"], 1);
    EXPECT_GE(j["sources"]["ELLIPSE"], 2); // and the lines of the one in the block
    EXPECT_FALSE(j["sources"].contains("HATCH"));
    // Ellipses arrive as polylines or, inside a block, as lines, so this stays 0 although the
    // sources name ELLIPSE.
    EXPECT_EQ(j["counts"]["ellipse"], 0);
    EXPECT_EQ(j["counts"]["cloud"], 0);

    // Without this flag the test would pass with the layer missing, since the checks inside the
    // loop would not run.
    bool walls = false;
    for (const json& layer : j["layers"]) {
        if (layer["name"] == "WALLS") {
            walls = true;
            EXPECT_EQ(layer["colour_index"], 1);
            EXPECT_EQ(layer["style"], 1);
            EXPECT_EQ(layer["visible"], true);
            EXPECT_EQ(layer["locked"], false);
        }
    }
    EXPECT_TRUE(walls);
    ASSERT_FALSE(j["blocks"].empty());
}

TEST(FilesCli, EntitiesReadBackExactly) {
    CliRun run({"info", "--entities", R2000});
    ASSERT_EQ(run.status, 0) << run.errors;
    json j = run.Json();

    TDXFDrawing drawing;
    drawing.Clear();
    drawing.ReadDxfFile(R2000);
    // The loop walks both lists in step by position, so their sizes must agree before any entity
    // is compared.
    ASSERT_EQ(j["entities"].size(), static_cast<size_t>(drawing.EntityCount()));
    size_t i = 0;
    bool sawInsert = false, sawArc = false;
    for (const TDrawObj* e : drawing.Entities) {
        const json& je = j["entities"][i++];
        // Compared with no tolerance: the summary has to write enough digits for the same double
        // to come back. One third written as 0.333333 would fail.
        EXPECT_EQ(je["bbox"][0].get<double>(), e->Box.xmin);
        EXPECT_EQ(je["bbox"][3].get<double>(), e->Box.ymax);
        EXPECT_EQ(je["width"].get<double>(), e->Width);
        EXPECT_EQ(je["colour"].get<unsigned>(), e->Color);
        EXPECT_EQ(je["tags"], json::array({0, 0, 0}));
        // Entities of other classes get only the common checks above; the flags prove that the arc
        // and insert branches really ran.
        if (auto* arc = dynamic_cast<const TArc*>(e)) {
            sawArc = true;
            EXPECT_EQ(je["type"], "arc");
            EXPECT_EQ(je["centre"][0].get<double>(), arc->Centre.x);
            EXPECT_EQ(je["radius"].get<double>(), arc->Radius);
            EXPECT_EQ(je["start"].get<double>(), arc->StartAngle);
        } else if (auto* insert = dynamic_cast<const TBlockInsert*>(e)) {
            sawInsert = true;
            EXPECT_EQ(je["type"], "insert");
            EXPECT_EQ(je["block"], insert->BlockName);
            EXPECT_EQ(je["children"].size(), static_cast<size_t>(insert->Children.Count()));
            EXPECT_EQ(je["rotation"].get<double>(), insert->Rotation);
        } else if (auto* text = dynamic_cast<const TText*>(e)) {
            EXPECT_EQ(je["text"], text->Text);
            EXPECT_EQ(je["origin"][1].get<double>(), text->Origin.y);
        }
    }
    EXPECT_TRUE(sawInsert && sawArc);
}

TEST(FilesCli, ExitStatusAndErrors) {
    namespace fs = std::filesystem;
    const TTempFolder folder;
    const fs::path& dir = folder.path;
    // The name fits a KDW drawing but the content does not, which is used further down to make the
    // reader refuse it.
    folder.Write("drawing.kdw", "999\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error; // part of the error text
    };
    // Status 2 stands for a wrong command line, including a colour map that cannot be used, and 1
    // for a drawing that cannot be read. The file notes.txt is not created here, so its message
    // cannot depend on any content.
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"info"}, 2, "no file given"},
        {{"info", R2000, "--bogus"}, 2, "unknown option \"--bogus\""},
        {{"info", R2000, "--colormap"}, 2, "--colormap needs a value"},
        {{"info", R2000, "--colormap", (dir / "none.map").string()}, 2, "none.map"},
        {{"info", (dir / "notes.txt").string()}, 1, "not a drawing file"},
    };
    for (const Case& c : cases) {
        CliRun run(c.args);
        // The first case has no arguments, and back() on an empty vector is undefined.
        EXPECT_EQ(run.status, c.status) << (c.args.empty() ? "" : c.args.back());
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
        EXPECT_TRUE(run.output.empty());
    }

    // When the reader fails the summary is printed all the same, with what the reader said.
    const std::string missing = (dir / "missing.dxf").string();
    CliRun run({"info", missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("missing.dxf: no such file"), std::string::npos) << run.errors;
    json j = run.Json();
    EXPECT_EQ(j["format"], "dxf");
    EXPECT_EQ(j["ok"], false);
    ASSERT_EQ(j["messages"].size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test; the message may
    // go on after the full stop.
    EXPECT_EQ(j["messages"][0].get<std::string>().rfind("Cannot open file \"" + missing + "\".", 0),
              0u);
    CliRun header({"info", (dir / "drawing.kdw").string()});
    EXPECT_EQ(header.status, 1);
    EXPECT_NE(header.errors.find("drawing.kdw: not a KDW drawing"), std::string::npos);
    EXPECT_EQ(header.Json()["ok"], false);
    // A ".dxf" with no DXF section in it (here a program's first bytes) is no drawing either.
    folder.Write("program.dxf", std::string("\x7f"
                                            "ELF\x02\x01\x01\0\0",
                                            9));
    // The length 9 is passed above because the bytes hold zeros, where a plain C string would end.
    // The literal is split after \x7f because E is a hex digit and would otherwise be taken into
    // the escape.
    CliRun binary({"info", (dir / "program.dxf").string()});
    EXPECT_EQ(binary.status, 1);
    EXPECT_NE(binary.errors.find("program.dxf: not a DXF drawing"), std::string::npos);
    EXPECT_EQ(binary.Json()["ok"], false);
    // A source that cannot be read must stop the command before it creates the target.
    CliRun written({"write", (dir / "program.dxf").string(), (dir / "out.kdw").string()});
    EXPECT_EQ(written.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.kdw"));
}

// Help of the program and of each command goes to the output, with status 0, and does nothing
// else: a write asked for help writes no file.
TEST(FilesCli, HelpHasNoSideEffects) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time from sharing a name, which
    // would upset the check that no file exists.
    const fs::path target =
        fs::temp_directory_path() / ("files_cli_help_" + std::to_string(getpid()) + ".kdw");
    struct Case {
        std::vector<std::string> args;
        const char* shows;
    };
    // A vector, so that the export case can be added in builds that have it. The write case is
    // complete without its last argument, so only the help option keeps it from writing.
    std::vector<Case> cases = {
        {{"--help"}, "sheetex-cli COMMAND --help"},
        {{"-h"}, "sheetex-cli COMMAND --help"},
        {{"info", "--help"}, "usage: sheetex-cli info FILE"},
        {{"info", R2000, "-h"}, "usage: sheetex-cli info FILE"},
        {{"write", R2000, target.string(), "--help"}, "usage: sheetex-cli write IN OUT.kdw"},
    };
#ifdef SHEETEX_CLI_EXPORT
    cases.push_back({{"export", R2000, target.string() + ".png", "--help"},
                     "usage: sheetex-cli export IN OUT"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        CliRun run(c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find(c.shows), std::string::npos) << run.output;
        EXPECT_TRUE(run.errors.empty()) << run.errors;
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target.string() + ".png"));

    // The program's help names only the commands that are built.
    const std::string help = CliRun({"--help"}).output;
#ifdef SHEETEX_CLI_EXPORT
    EXPECT_NE(help.find("sheetex-cli export"), std::string::npos);
#else
    EXPECT_EQ(help.find("export"), std::string::npos);
#endif
}

#ifdef SHEETEX_CLI_EXPORT
TEST(FilesCli, SolidHatchIslandStaysEmptyInThePicture) {
    // A 100 x 100 solid square with a 40 x 40 hole in the middle, written by ezdxf.
    const auto png =
        std::filesystem::temp_directory_path() / ("island_" + std::to_string(::getpid()) + ".png");
    CliRun run({"export", std::string(FILES_FIXTURES) + "/ezdxf_island.dxf", png.string(), "--size",
                "200x200", "--mode", "2"});
    ASSERT_EQ(run.status, 0) << run.errors;
    QImage image(QString::fromStdString(png.string()));
    // QImage has already read the pixels into memory, so the file can go now, before an assertion
    // that may end the test. A picture that failed to load has size 0 x 0 and stops there, before
    // any pixel is read.
    std::filesystem::remove(png);
    ASSERT_EQ(image.size(), QSize(200, 200));
    // Scale 2 x 0.98 = 1.96 about the centre (100, 100): the square spans 2..198, the hole
    // 60.8..139.2.
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // These points lie on the solid part; (55, 100) is 5.8 pixels left of the hole's edge at 60.8.
    // Only the first element names its type, and the other braces follow it.
    for (auto [x, y] : {std::pair{10, 10}, {190, 190}, {30, 100}, {100, 170}, {55, 100}})
        EXPECT_TRUE(dark(x, y)) << x << "," << y;
    // These must be light: (66, 66) and (134, 134) are 5.2 pixels inside the hole's corners, and
    // (0, 100) is left of the square, which starts at 2.
    for (auto [x, y] : {std::pair{100, 100}, {66, 66}, {134, 134}, {100, 135}, {0, 100}})
        EXPECT_FALSE(dark(x, y)) << x << "," << y;
}
#endif
