// Drawing packages: creation, other zip tools, hostile archives, interrupted saves, review
// copies and extraction.
#include "drawlist.h"
#include "fileutils.h"
#include "registertestutil.h"
#include "stringutils.h"
#include "ziptool.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <random>
#include <set>
#include <sys/resource.h>

using namespace regtest;

namespace {

// Builds drawing packages from a small model and checks them with TZipTool itself and with outside
// zip programs. A package is made in the order create, pack the model's common files, write the
// header, add drawings. An opened one is unpacked as needed into a temporary folder, whose changed
// files wait as pending until a save. Mode tells what is open: 2 for a package alone, 3 for a
// review copy joined to its base. Failures show as return values and often as texts in messages
// too, so the tests look at both.
std::string KdwText(const std::string& base = "null") {
    return "999\r\n7.1\r\n' '\r\n'" + base + "'\r\n0.000,0.000,100.000,100.000\r\n";
}

std::string XrfLine(const std::string& path) {
    return "'EXT',0,0,0,1,1,0,0,'" + path + "'\r\n";
}

bool Has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Gives the exit status, 0 when every entry can be read and its checksum is right. The printed
// text is dropped.
int PythonZipTest(const fs::path& archive) {
    std::string output;
    return RunProgram({"/usr/bin/python3", "-m", "zipfile", "-t", archive.string()}, &output);
}

int UnzipTest(const fs::path& archive) {
    std::string output;
    return RunProgram({"unzip", "-t", archive.string()}, &output);
}

class PackageTest : public RegisterTest {
protected:
    // Model "M1": two fabrication drawings on base drawing "BASE1", B1 with a reference inside
    // the model and one outside it, CAM data, dwgs files.
    fs::path MakeReviewModel(const std::string& version = "98") {
        fs::path model = MakeModel("M1", version);
        // B3 is listed but has no file, which gives the register a row without a drawing.
        WriteFile(model / "kdw/fab/draw.dat", DatFile({{"B1"}, {"B2"}, {"B3"}}, version));
        WriteFile(model / "kdw/gas/draw.dat", DatFile({{"G1"}}, version));
        // The fourth line names the base drawing, so B1 needs dwgs/BASE1; B2 has null there.
        WriteFile(model / "kdw/fab/B1.kdw", KdwText("BASE1"));
        WriteFile(model / "kdw/fab/B1_SAFE.kdw", KdwText());
        outside = root / "elsewhere" / "ext1.kdw";
        WriteFile(outside, KdwText());
        WriteFile(root / "elsewhere" / "ext1_SAFE.kdw", KdwText());
        // One reference leads out of the model and one to another folder within it, as the two are
        // packed under different kinds of names.
        WriteFile(model / "kdw/fab/B1.xrf",
                  XrfLine(outside.string()) + XrfLine((model / "kdw/gas/G1.kdw").string()));
        WriteFile(model / "kdw/gas/G1.kdw", KdwText());
        WriteFile(model / "kdw/fab/B2.kdw", KdwText());
        WriteFile(model / "kdw/fab/B2_SAFE.kdw", KdwText());
        WriteFile(model / "dwgs/BASE1.kdw", KdwText());
        WriteFile(model / "dwgs/BASE1.ctl", "ctl");
        WriteFile(model / "dwgs/BASE1.xrf", "");
        WriteFile(model / "dwgs/logo.kdw", KdwText());
        WriteFile(model / "cam/cammem.dat", "cam index");
        WriteFile(model / "cam/B1.cam", "cam");
        WriteFile(model / "cam/B1.fit", "fit");
        return model;
    }

    // A package of the model holding the given fabrication drawings.
    fs::path MakePackage(const fs::path& model, const std::vector<std::string>& marks,
                         const std::string& name = "p.kdz", bool cam = false) {
        fs::path file = root / name;
        // Its temporary folder differs from those of the tests, so nothing left by the making of
        // the package can pass for an extracted file.
        TZipTool tool(root / "tmp-create");
        EXPECT_TRUE(tool.CreatePackageFile(file.string(), model.string()));
        EXPECT_TRUE(tool.PackModel(model.string()));
        TPackageOptions options;
        // The header needs the model's version, because a reader of the package takes it from
        // there.
        EXPECT_TRUE(WritePackageHeader(tool, ModelVersion(model.string()), "tester", options,
                                       std::time(nullptr)));
        std::vector<TDrawingRef> refs;
        for (const std::string& m : marks)
            refs.push_back({"fab", m});
        if (!refs.empty()) {
            EXPECT_GT(tool.AddDrawings(model.string(), refs, false, cam), 0);
        }
        return file;
    }

    fs::path outside;
};

TEST_F(PackageTest, CreatedPackageHoldsTheModelFilesAndReadsElsewhere) {
    fs::path model = MakeReviewModel("98");
    fs::path file = MakePackage(model, {"B1"}, "p.kdz", true);
    TZipTool tool(root / "tmp");
    ASSERT_TRUE(tool.OpenPackageFile(file.string()));
    EXPECT_EQ(tool.Mode, 2);
    EXPECT_EQ(tool.Root(), "M1");
    EXPECT_EQ(tool.Version(), "98");
    const auto& e = tool.EntriesA();
    for (const char* name :
         {"M1/par/model.par", "M1/header.txt", "M1/log/version.txt", "M1/kdw/fab/draw.dat",
          "M1/kdw/gas/draw.dat", "M1/cam/cammem.dat", "M1/dwgs/logo.kdw", "M1/dwgs/BASE1.kdw",
          "M1/dwgs/BASE1.ctl", "M1/dwgs/BASE1.xrf", "M1/mod/memsticks.fe", "M1/kdw/fab/B1.kdw",
          "M1/kdw/fab/B1_SAFE.kdw", "M1/kdw/fab/B1.xrf", "M1/kdw/gas/G1.kdw", "M1/cam/B1.cam",
          "M1/cam/B1.fit"})
        EXPECT_TRUE(Has(e, name)) << name;
    // The outside reference and its "_SAFE" twin under their flat names.
    const std::string flat = "M1/xrf/" + FlattenPath(outside.string());
    // A file outside the model has no path below M1, so its whole path is flattened into one name
    // in the xrf folder.
    EXPECT_TRUE(Has(e, flat)) << flat;
    EXPECT_TRUE(Has(e, "M1/xrf/" + FlattenPath((root / "elsewhere/ext1_SAFE.kdw").string())));
    EXPECT_FALSE(Has(e, "M1/kdw/fab/B2.kdw"));
    EXPECT_FALSE(fs::exists(model / "xrf")); // nothing is staged in the model

    const fs::path header = tool.RootFolder() + "/header.txt";
    const std::string text = ReadAll(header);
    // Date, creator, version, parent package and two Yes or No lines; the parent is empty here.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_NE(text.find("\r\ntester\r\n98\r\n\r\nNo\r\nNo\r\n"), std::string::npos) << text;
    EXPECT_EQ(tool.ExtractPackageFile("mod/memsticks.fe"), tool.RootFolder() + "/mod/memsticks.fe");
    EXPECT_EQ(ReadAll(tool.RootFolder() + "/mod/memsticks.fe"), "SHEETEX dummy file\r\n");

    EXPECT_EQ(PythonZipTest(file), 0);
    EXPECT_EQ(UnzipTest(file), 0);
    // The text after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
}

TEST_F(PackageTest, RemovingADrawingKeepsItsSafeCompanion) {
    fs::path model = MakeReviewModel("97");
    fs::path file = MakePackage(model, {"B1", "B2"});
    TZipTool tool(root / "tmp");
    ASSERT_TRUE(tool.ContinuePackageFile(file.string()));
    // One drawing is removed, so the result is 1. The match is on the full name: B2_SAFE stays
    // although it begins the same way.
    EXPECT_EQ(tool.RemoveDrawings({{"fab", "B2"}}, false, false), 1);
    EXPECT_FALSE(Has(tool.EntriesA(), "M1/kdw/fab/B2.kdw"));
    EXPECT_TRUE(Has(tool.EntriesA(), "M1/kdw/fab/B2_SAFE.kdw"));
    EXPECT_TRUE(Has(tool.EntriesA(), "M1/kdw/fab/B1.kdw"));
}

TEST_F(PackageTest, PackageWrittenByZipOpens) {
    fs::path tree = root / "tree";
    // The empty fourth line means no parent package; Yes and No fill the fifth and sixth.
    WriteFile(tree / "M7/header.txt", "01/02/2020 10:00\r\nsomeone\r\n97\r\n\r\nYes\r\nNo\r\n");
    WriteFile(tree / "M7/par/model.par", "params");
    WriteFile(tree / "M7/kdw/fab/draw.dat", DatFile({{"F1"}, {"F2"}}, "97"));
    WriteFile(tree / "M7/kdw/fab/F1.kdw", KdwText());
    const fs::path file = root / "byzip.kdz";
    std::string output;
    ASSERT_EQ(RunProgram({"zip", "-q", "-r", file.string(), "M7"}, &output, {}, tree.string()), 0)
        << output;

    TZipTool tool(root / "tmp");
    ASSERT_TRUE(tool.OpenPackageFile(file.string()));
    EXPECT_EQ(tool.Mode, 2);
    EXPECT_EQ(tool.Root(), "M7");
    EXPECT_EQ(tool.Header().Line(2), "someone");
    TPackageOptions options;
    ApplyPackageHeader(tool.Header(), options);
    EXPECT_TRUE(options.hideMissing);
    EXPECT_TRUE(options.hideMissingLocked);
    EXPECT_FALSE(options.packagedXRefsViewLocked);
    TRegisterSource source = PackageRegisterSource(tool);
    source.hideMissing = options.hideMissing;
    TRegisterPage page{FindCategory("fab")};
    ASSERT_TRUE(LoadRegisterPage(source, page));
    ASSERT_EQ(page.rows.size(), 1u); // F2 is not in the package and the header hides it
    EXPECT_EQ(page.rows[0].name, "F1");
    EXPECT_EQ(ReadAll(tool.ExtractDrawing("kdw/fab/F1.kdw")), KdwText());
}

// Writes an archive with Python's zipfile: entries (name, text) and symbolic links.
void WriteHostileArchive(const fs::path& file, const std::string& entries) {
    // The entries are Python statements on z, which lets a test write names that ordinary packing
    // would not make.
    const std::string script = "import zipfile,sys\n"
                               "z=zipfile.ZipFile(sys.argv[1],'w')\n" +
                               entries + "z.close()\n";
    std::string output;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", script, file.string()}, &output), 0) << output;
}

TEST_F(PackageTest, HostileEntriesAreRefusedAndNothingIsWrittenOutside) {
    const fs::path file = root / "hostile.kdz";
    const fs::path absolute = root / "absolute-target.txt";
    // Two good entries come first, then names that climb out with .., an absolute path, a drive
    // letter and backslashes. Last come a symbolic link to the test folder and an entry that would
    // be written through it. Four backslashes here are two in the Python text and one in the entry
    // name. 0o120777 is the Unix mode of a symbolic link with all permissions, which zip keeps in
    // the upper 16 bits.
    WriteHostileArchive(file, "z.writestr('M1/header.txt','d\\r\\nc\\r\\n97\\r\\n')\n"
                              "z.writestr('M1/kdw/fab/B1.kdw','ok')\n"
                              "z.writestr('../evil.txt','x')\n"
                              "z.writestr('M1/kdw/../../../evil2.txt','x')\n"
                              "z.writestr('" +
                                  absolute.string() +
                                  "','x')\n"
                                  "z.writestr('C:/evil3.txt','x')\n"
                                  "z.writestr('M1\\\\..\\\\..\\\\evil4.txt','x')\n"
                                  "i=zipfile.ZipInfo('M1/link')\n"
                                  "i.external_attr=(0o120777<<16)\n"
                                  "z.writestr(i,'" +
                                  root.string() +
                                  "')\n"
                                  "z.writestr('M1/link/inside.txt','x')\n");

    TZipTool tool(root / "tmp");
    ASSERT_TRUE(tool.OpenPackageFile(file.string()));
    // Two folders deep, so that ../evil.txt would land in out, below the root, where the search at
    // the end finds it.
    const fs::path target = root / "out" / "inner";
    fs::create_directories(target);
    // One refused entry makes the result false, but the good ones are still written, as the next
    // line shows.
    EXPECT_FALSE(tool.ExtractPackage(target.string(), true, false));
    EXPECT_EQ(ReadAll(target / "M1/kdw/fab/B1.kdw"), "ok");
    for (const char* name : {"../evil.txt", "M1/kdw/../../../evil2.txt", "C:/evil3.txt", "M1/link"})
        EXPECT_TRUE(Has(messages.messages, std::string("Error extracting file ") + name)) << name;
    EXPECT_TRUE(Has(messages.messages, "Error extracting file " + absolute.string()));

    // Nothing outside the target: the test folder holds only what the test made.
    std::set<std::string> found;
    // symlink_status looks at the link itself and not at what it leads to. A file with evil in its
    // name counts even inside the target.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().string().find("evil") != std::string::npos || entry.path() == absolute ||
            fs::is_symlink(entry.symlink_status()))
            found.insert(entry.path().string());
    EXPECT_TRUE(found.empty()) << *found.begin();
}

TEST_F(PackageTest, RootLeavingTheTemporaryFolderIsRefused) {
    const fs::path file = root / "root.kdz";
    WriteHostileArchive(file, "z.writestr('../up/header.txt','d\\r\\nc\\r\\n97\\r\\n')\n"
                              "z.writestr('../up/par/model.par','x')\n");
    // The tool's folder is one level down, so ../up would become tmp/up, which the last check
    // looks for.
    fs::create_directories(root / "tmp");
    TZipTool tool(root / "tmp" / "inner");
    EXPECT_FALSE(tool.OpenPackageFile(file.string()));
    EXPECT_TRUE(Has(messages.messages, "Cannot extract package header files !"));
    EXPECT_FALSE(fs::exists(root / "tmp" / "up"));
}

TEST_F(PackageTest, InterruptedSaveLeavesTheOldPackage) {
    fs::path model = MakeReviewModel("97");
    fs::path file = MakePackage(model, {"B2"});
    TZipTool reader(root / "tmp-read");
    ASSERT_TRUE(reader.OpenPackageFile(file.string()));
    const std::vector<std::string> before = reader.EntriesA();
    const std::string bytes = ReadAll(file);

    // A big drawing that does not compress, so the new archive passes the file-size limit.
    std::string noise(4 << 20, '\0');
    // A fixed seed gives the same bytes on each run. Compressed, 4 MiB of them still exceed the 1
    // MiB limit below.
    std::mt19937 random(7);
    for (char& c : noise)
        c = static_cast<char>(random());
    WriteFile(model / "kdw/fab/B3.kdw", noise);

    // Past the limit the system sends SIGXFSZ, which ends the process unless ignored; when it is
    // ignored, the write itself fails. So the save is cut off in both ways, by death and by error.
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed by the limit" : "write fails");
        // A child process takes the limit, as an ordinary user cannot raise a lowered hard limit
        // again and it would bind the later tests.
        pid_t pid = ::fork();
        if (pid == 0) {
            if (!killed)
                std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            TZipTool tool(root / "tmp-child");
            tool.ContinuePackageFile(file.string());
            // A negative count is a failed save, handed to the parent as status 3; _exit leaves
            // without running destructors or the test program's own ending.
            int n = tool.AddDrawings(model.string(), {{"fab", "B3"}}, false, false);
            ::_exit(n < 0 ? 3 : 0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            EXPECT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        }
        // Same bytes as before, so the unfinished archive was not written over the package. The
        // second pass relies on this too, as it uses the same file.
        EXPECT_EQ(ReadAll(file), bytes);
        EXPECT_EQ(PythonZipTest(file), 0);
    }
}

TEST_F(PackageTest, ReviewCopyBringsStatusesAndNotesBack) {
    fs::path model = MakeReviewModel("98");
    fs::path file = MakePackage(model, {"B1", "B2"});
    // The register sources below hold a pointer to it, so it is declared ahead of them.
    TStatusCodes codes;
    {
        // The block ends this tool before the review copy is opened, and the next tool uses the
        // same temporary folder.
        TZipTool tool(root / "tmp");
        ASSERT_TRUE(tool.OpenPackageFile(file.string()));
        ASSERT_EQ(tool.Mode, 2);
        TRegisterSource source = PackageRegisterSource(tool);
        source.codes = &codes;
        TRegisterPage page{FindCategory("fab")};
        LoadRegisterPage(source, page);
        ASSERT_EQ(page.rows.size(), 3u);
        // Opening B1 marks it read, then B2 is approved; B1 gets notes.
        const std::string drawing = tool.ExtractDrawing("kdw/fab/B1.kdw");
        // Besides the drawing itself this brings its base drawing, its _SAFE twin and its outside
        // reference, as checked next.
        ASSERT_FALSE(drawing.empty());
        EXPECT_TRUE(fs::exists(tool.RootFolder() + "/dwgs/BASE1.kdw"));
        EXPECT_TRUE(fs::exists(tool.RootFolder() + "/kdw/fab/B1_SAFE.kdw"));
        EXPECT_TRUE(fs::exists(tool.RootFolder() + "/xrf/" + FlattenPath(outside.string())));
        ASSERT_TRUE(MarkAsRead(page, 0, source));
        // The status was written to the extracted list file; the tool learns of the change through
        // this call.
        tool.UpdatePackageFile(PageListFile(source, page));
        EXPECT_TRUE(tool.Modified);
        // Row 1 is B2, and code 2 is the one that reads Approved when the copy is opened.
        ASSERT_TRUE(SetRowStatus(page, {1}, 2, source));
        tool.UpdatePackageFile(PageListFile(source, page));
        const std::string notes = tool.RootFolder() + "/kdw/fab/B1_NOTES.kdw";
        WriteFile(notes, "notes of B1");
        tool.UpdatePackageFile(notes);

        // Changes are not put into the package itself: the first save asks for a review copy, and
        // once that exists a further save succeeds.
        EXPECT_EQ(tool.SavePackage(), TSaveResult::NeedsReviewCopy);
        ASSERT_TRUE(tool.SaveChangesAs((root / "review.kdz").string()));
        EXPECT_TRUE(Has(messages.messages,
                        "Saving changes to package \"" + (root / "review.kdz").string() + "\""));
        EXPECT_EQ(tool.SavePackage(), TSaveResult::Saved);
        EXPECT_FALSE(tool.Modified);
        EXPECT_TRUE(tool.Pending().empty());
    }
    EXPECT_EQ(PythonZipTest(root / "review.kdz"), 0);

    messages.messages.clear();
    TZipTool tool(root / "tmp");
    bool asked = false;
    // The last argument is asked for the base package and gets its folder and name; an empty
    // answer means cancel.
    ASSERT_TRUE(tool.OpenPackageFile((root / "review.kdz").string(),
                                     [&](const std::string&, const std::string&) {
                                         asked = true;
                                         return std::string();
                                     }));
    EXPECT_FALSE(asked); // the base package sits beside the review copy
    EXPECT_TRUE(Has(messages.messages, "Parent package required \"p.kdz\""));
    ASSERT_EQ(tool.Mode, 3);
    // A is the base package, which holds the drawings; the changed statuses and the notes come
    // from the copy.
    EXPECT_EQ(tool.ArchiveA().Path(), file.string());
    TRegisterSource source = PackageRegisterSource(tool);
    source.codes = &codes;
    TRegisterPage page{FindCategory("fab")};
    LoadRegisterPage(source, page);
    ASSERT_EQ(page.rows.size(), 3u);
    EXPECT_EQ(page.rows[0].status, "Read");
    // 0 is a drawing without a file, 1 one that is there, 2 one with notes as well.
    EXPECT_EQ(page.rows[0].state, 2); // with its notes
    EXPECT_EQ(page.rows[1].status, "Approved");
    EXPECT_EQ(page.rows[1].state, 1);
    EXPECT_EQ(page.rows[2].state, 0);
    ASSERT_FALSE(tool.ExtractDrawing("kdw/fab/B1.kdw").empty());
    EXPECT_EQ(ReadAll(tool.RootFolder() + "/kdw/fab/B1_NOTES.kdw"), "notes of B1");
    // A review copy opened with its base is not saved again.
    EXPECT_FALSE(tool.SaveChangesAs((root / "again.kdz").string()));
    EXPECT_TRUE(Has(messages.messages, "Package is being reviewed - cannot save changes!"));

    // Without its base beside it, the copy asks for it and stays alone in mode 2 on cancel.
    fs::rename(file, root / "moved.kdz");
    TZipTool alone(root / "tmp2");
    ASSERT_TRUE(alone.OpenPackageFile((root / "review.kdz").string(),
                                      [&](const std::string& folder, const std::string& name) {
                                          asked = true;
                                          EXPECT_EQ(folder, root.string());
                                          EXPECT_EQ(name, "p.kdz");
                                          return std::string();
                                      }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(alone.Mode, 2);
}

TEST_F(PackageTest, HeaderCases) {
    const fs::path oneLine = root / "one.kdz";
    WriteHostileArchive(oneLine, "z.writestr('M1/header.txt','only\\r\\n')\n");
    const fs::path noHeader = root / "none.kdz";
    WriteHostileArchive(noHeader, "z.writestr('M1/par/model.par','x')\n");
    const fs::path empty = root / "empty.kdz";
    WriteHostileArchive(empty, "");
    const fs::path three = root / "three.kdz";
    WriteHostileArchive(three, "z.writestr('M1/header.txt','d\\r\\nc\\r\\n97\\r\\n')\n");

    TZipTool tool(root / "tmp");
    EXPECT_FALSE(tool.OpenPackageFile(oneLine.string()));
    EXPECT_TRUE(Has(messages.messages, "Package header is not in valid format!"));

    // The tool is used again after a failure, so Mode is reset to let the next checks show that a
    // package without a header leaves it at 0.
    tool.Mode = 0;
    // A missing header is accepted and gives an empty root, while a header of one line is refused;
    // three lines are enough.
    EXPECT_TRUE(tool.OpenPackageFile(noHeader.string()));
    EXPECT_EQ(tool.Root(), "");
    EXPECT_EQ(tool.Mode, 0);
    EXPECT_FALSE(fs::exists(tool.TempFolder() + "M1")); // no header files extracted

    messages.messages.clear();
    EXPECT_TRUE(tool.OpenPackageFile(empty.string()));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Package is empty !"});

    ASSERT_TRUE(tool.OpenPackageFile(three.string()));
    EXPECT_EQ(tool.Version(), "97");
    ASSERT_TRUE(SetParentPackage(tool, "/some/where/base.kdz", false));
    // The folder is cut from the parent's path, and the name becomes the fourth line, after the
    // version.
    EXPECT_EQ(ReadAll(tool.RootFolder() + "/header.txt"), "d\r\nc\r\n97\r\nbase.kdz\r\n");
}

TEST_F(PackageTest, ExtractAsksAndDeletesCancelledDrawings) {
    fs::path model = MakeReviewModel("97");
    fs::path file = MakePackage(model, {"B1"});
    const fs::path target = root / "target";
    // B1 is in the package and its old files stand in the way; B9 is not, so its drawing and
    // companions count as cancelled.
    WriteFile(target / "M1/kdw/fab/B1.kdw", "old B1");
    WriteFile(target / "M1/kdw/fab/B1_SAFE.kdw", "old B1 safe");
    WriteFile(target / "M1/kdw/fab/B9.kdw", "cancelled");
    WriteFile(target / "M1/kdw/fab/B9_SAFE.kdw", "cancelled");
    WriteFile(target / "M1/kdw/fab/B9_NOTES.kdw", "cancelled");
    WriteFile(target / "M1/kdw/fab/keep.txt", "other file");

    TZipTool tool(root / "tmp");
    ASSERT_TRUE(tool.OpenPackageFile(file.string()));
    std::vector<std::string> asked;
    ASSERT_TRUE(tool.ExtractPackage(target.string(), false, true, [&](const std::string& path) {
        asked.push_back(path);
        return TReplaceAnswer::No;
    }));
    // Asked for B1 and B1_SAFE alone, since the other entries had no file to replace.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(ReadAll(target / "M1/kdw/fab/B1.kdw"), "old B1"); // answered No
    EXPECT_EQ(ReadAll(target / "M1/kdw/fab/B1_SAFE.kdw"), "old B1 safe");
    for (const char* gone : {"B9.kdw", "B9_SAFE.kdw", "B9_NOTES.kdw"})
        EXPECT_FALSE(fs::exists(target / "M1/kdw/fab" / gone)) << gone;
    EXPECT_TRUE(fs::exists(target / "M1/kdw/fab/keep.txt"));

    asked.clear();
    // By now the first pass has written the remaining files, so more than one could be asked
    // about; All ends the questions after the first.
    ASSERT_TRUE(tool.ExtractPackage(target.string(), false, false, [&](const std::string& path) {
        asked.push_back(path);
        return TReplaceAnswer::All;
    }));
    EXPECT_EQ(asked.size(), 1u); // All answers every later question
    EXPECT_EQ(ReadAll(target / "M1/kdw/fab/B1.kdw"), KdwText("BASE1"));
}

TEST_F(PackageTest, AddingAFileFromOutsideTheModelIsRefused) {
    fs::path model = MakeReviewModel("97");
    fs::path file = MakePackage(model, {});
    // This lies in the model's folder, as M1 is directly below the root.
    WriteFile(root / "M1/notes/readme.txt", "read me");
    TZipTool tool(root / "tmp");
    ASSERT_TRUE(tool.ContinuePackageFile(file.string()));
    EXPECT_TRUE(tool.AddFileToPackage((root / "M1/notes/readme.txt").string(), model.string()));
    EXPECT_TRUE(Has(tool.EntriesA(), "M1/notes/readme.txt"));
    EXPECT_FALSE(tool.AddFileToPackage("/etc/hostname", model.string()));
    EXPECT_TRUE(
        Has(messages.messages, "You can only add files from the currently selected model !"));
}

} // namespace
