// Drawings in a model folder: base drawing, control file, logo, "_safe" companion, external
// references (KDW, DXF, missing, DWG without converter, the model's xrf folder), QUARMODEL and
// the incompleteness mark.

#include "DwgConverter.h"
#include "fileutils.h"
#include "kdwtestutil.h"

#include <cmath>
#include <numbers>

using namespace kdwtest;

namespace {

// Fixture for the model folder tests. GoogleTest builds a new fixture object for each test, so
// drawing starts fresh every time; tests that load more than once declare further drawings of
// their own.
class KdwModel : public KdwTest {
protected:
    std::string Fab(const std::string& name) const { return Path("model/dwgs/fab/" + name); }

    // Returns the first line that starts at the given point, within 1e-9 per coordinate, or
    // nullptr. Only the start is compared, so a line drawn the other way round is not found;
    // callers assert the result before using it.
    const TLine* LineFrom(const TPoint2& start) const {
        for (const TLine* line : EntitiesOf<TLine>(drawing.Entities))
            if (std::fabs(line->Start().x - start.x) < 1e-9 &&
                std::fabs(line->Start().y - start.y) < 1e-9)
                return line;
        return nullptr;
    }

    TKDWDrawing drawing;
};

TEST_F(KdwModel, DrawingWithBaseLogoControlFileSafeCompanionAndReferences) {
    ModPar().ModelFolder = Path("model");
    drawing.Clear();
    ASSERT_TRUE(drawing.LoadDrawing(Fab("B1.kdw")));

    EXPECT_EQ(drawing.Name, "B1");
    EXPECT_EQ(drawing.BaseDrawingPath, Path("model/dwgs/SHEET.kdw"));
    EXPECT_EQ(drawing.RevisionPos, (TPoint2{400.0, 10.0})); // the four-number line is ignored
    EXPECT_EQ(drawing.RevisionText, "C");
    EXPECT_EQ(drawing.HeaderRecords[0], "'B1','FAB','SHEET'");

    // Base drawing and its logo, shifted by the LOGO position of the base's control file.
    ASSERT_NE(LineFrom({420.0, 0.0}), nullptr);
    const TLine* logo = LineFrom({100.0, 50.0});
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->End(), (TPoint2{110.0, 50.0}));
    EXPECT_EQ(logo->Layer->Name, "LOGO");
    // "_safe" companion found although the disk spells it B1_SAFE.kdw.
    const TLine* safe = LineFrom({1.0, 1.0});
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->Layer->Name, "SAFE");

    // The KDW reference GRID, placed at (100, 200), scale 2, rotated 90 degrees; its layer and
    // block names carry the reference's prefix.
    const TLine* grid = LineFrom({100.0, 200.0});
    ASSERT_NE(grid, nullptr);
    // Working back from the placement: the end lies (0, 20) from the insertion point, which is
    // (20, 0) before the 90 degree turn and (10, 0) before the scale of 2.
    EXPECT_NEAR(grid->End().x, 100.0, 1e-9);
    EXPECT_NEAR(grid->End().y, 220.0, 1e-9);
    EXPECT_EQ(grid->Layer->Name, "$GRID|0");
    EXPECT_NE(drawing.FindBlock("$GRID|B"), nullptr);
    EXPECT_NE(drawing.FindBlock("MARK"), nullptr);

    // References recorded in the order of the list (b1.xrf for B1.kdw); the one under a
    // Windows path is taken from the model's xrf folder.
    ASSERT_EQ(drawing.XRefs.Count(), 3);
    EXPECT_EQ(drawing.XRefs[0]->Name, "GRID");
    EXPECT_TRUE(drawing.XRefs[0]->Loaded);
    EXPECT_EQ(drawing.XRefs[1]->Name, "PLAN");
    EXPECT_TRUE(drawing.XRefs[1]->Loaded);
    EXPECT_EQ(drawing.XRefs[2]->Name, "SHARED");
    EXPECT_TRUE(drawing.XRefs[2]->Loaded);
    // The list gives this reference as c:\shared\grid2.kdw. In the model's xrf folder the whole
    // path becomes one file name, with the colon turned into $ and the backslashes into
    // underscores.
    EXPECT_EQ(drawing.XRefs[2]->Path, Path("model/xrf/c$_shared_grid2.kdw"));
    EXPECT_NE(drawing.Layers.Find("$PLAN|0"), nullptr);
    EXPECT_NE(drawing.Layers.Find("$SHARED|0"), nullptr);

    EXPECT_FALSE(drawing.Incomplete);
    EXPECT_EQ(drawing.Name, "B1"); // restored after the references
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(recorded.messages.empty()) << recorded.messages.front();
}

TEST_F(KdwModel, ReferenceUnderAWindowsPathWithoutModelFolderIsMissing) {
    // Loading still succeeds: a reference that cannot be found marks the drawing incomplete but
    // does not fail it. Its entry stays in the list, unloaded, so the count is 3 as before.
    ASSERT_TRUE(drawing.LoadDrawing(Fab("B1.kdw")));
    ASSERT_EQ(drawing.XRefs.Count(), 3);
    EXPECT_FALSE(drawing.XRefs[2]->Loaded);
    EXPECT_TRUE(drawing.Incomplete);
}

TEST_F(KdwModel, PreferModelXRefsTakesTheModelCopyFirst) {
    ModPar().ModelFolder = Path("model");
    // A reference outside the model, and its copy in the model's xrf folder.
    std::string original = Write(
        "outside/ext.kdw", KdwFile({"1", "1", "'0',4,1,1", "4", "1,0,0,0,0,0,0", "0,0,0,5", "-1"}));
    // The copy must carry the flattened name of the original's full path, because that is the name
    // it is looked up by. Its line ends at y = 7 and the original's at y = 5, so the end point
    // tells which file was read.
    std::string copy =
        Write("model/xrf/" + FlattenPath(original),
              KdwFile({"1", "1", "'0',4,1,1", "4", "1,0,0,0,0,0,0", "0,0,0,7", "-1"}));
    // B5 has no entities of its own, so the single line found later can only come from the
    // reference.
    Write("model/dwgs/fab/B5.kdw", KdwFile({"-1"}));
    Write("model/dwgs/fab/B5.xrf", "'EXT',0,0,0,1,1,0,0,'" + original + "'\r\n");
    for (bool prefer : {false, true}) {
        SCOPED_TRACE(prefer);
        // A new drawing for each pass keeps the first pass's reference and line out of the counts
        // below.
        TKDWDrawing fresh;
        fresh.PreferModelXRefs = prefer;
        ASSERT_TRUE(fresh.LoadDrawing(Fab("B5.kdw")));
        ASSERT_EQ(fresh.XRefs.Count(), 1);
        EXPECT_EQ(fresh.XRefs[0]->Path, prefer ? copy : original);
        auto lines = EntitiesOf<TLine>(fresh.Entities);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->End().y, prefer ? 7.0 : 5.0);
    }
    // Without the original the copy is taken either way.
    fs::remove(original);
    // PreferModelXRefs is left at its default here; with the original gone, the path must still
    // resolve to the copy.
    TKDWDrawing fallback;
    ASSERT_TRUE(fallback.LoadDrawing(Fab("B5.kdw")));
    EXPECT_EQ(fallback.XRefs[0]->Path, copy);
    EXPECT_TRUE(fallback.XRefs[0]->Loaded);
}

TEST_F(KdwModel, UnloadableReferencesMarkTheDrawingIncomplete) {
    TColorMap map;
    drawing.ColorMap = &map;
    drawing.Clear();
    // Neither reference can be loaded, yet the result is true; callers have to look at Incomplete
    // to learn that something is absent.
    EXPECT_TRUE(drawing.LoadDrawing(Fab("B2.kdw")));
    EXPECT_TRUE(drawing.Incomplete);
    ASSERT_EQ(drawing.XRefs.Count(), 2);
    EXPECT_EQ(drawing.XRefs[0]->Name, "GONE");
    EXPECT_FALSE(drawing.XRefs[0]->Loaded);
    EXPECT_EQ(drawing.XRefs[1]->Name, "SOLID"); // a DWG without the converter
    EXPECT_FALSE(drawing.XRefs[1]->Loaded);

    auto texts = EntitiesOf<TText>(drawing.Entities);
    // Two references fail but the mark is added once, not once per failure.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, "DRAWING INCOMPLETE");
}

TEST_F(KdwModel, IncompletenessMarkSpansTheDiagonal) {
    drawing.Clear();
    EXPECT_TRUE(drawing.LoadDrawing(Fab("B4.kdw"))); // its base drawing does not exist
    EXPECT_TRUE(drawing.Incomplete);
    // The path is left empty when the base drawing cannot be found, so it does not name a file
    // that was never read.
    EXPECT_TRUE(drawing.BaseDrawingPath.empty());
    auto texts = EntitiesOf<TText>(drawing.Entities);
    ASSERT_EQ(texts.size(), 1u);
    const TText& mark = *texts[0];
    // The one line runs from (0, 0) to (40, 30): diagonal 50 at 36.87 degrees.
    EXPECT_EQ(mark.Origin, (TPoint2{0.0, 0.0}));
    EXPECT_NEAR(mark.Angle, std::atan2(30.0, 40.0) * 180.0 / std::numbers::pi, 1e-9);
    // The text has 18 characters, counting the space, so the height is the diagonal divided by 18
    // * 0.9375 = 16.875: 50 / 16.875 is about 2.96. A longer diagonal gives a proportionally
    // taller mark.
    EXPECT_NEAR(mark.Height, 50.0 / (18 * 0.9375), 1e-9);
    EXPECT_EQ(mark.Color, RGBColor(255, 0, 0));
    EXPECT_EQ(mark.Style, 1);
    EXPECT_DOUBLE_EQ(mark.Width, 0.001);
    // Compares pointers: the mark has to sit on the drawing's own first layer, not on another
    // layer of the same name.
    EXPECT_EQ(mark.Layer, drawing.Layers[0]);
}

TEST_F(KdwModel, BaseDrawingFoundThroughQuarModel) {
    EXPECT_TRUE(drawing.LoadDrawing(Fab("B3.kdw")));
    EXPECT_TRUE(drawing.Incomplete);

    ::setenv("QUARMODEL", Path("quarmodel").c_str(), 1);
    // Loaded into a second drawing so that the incomplete mark and state of the first attempt
    // cannot affect the result.
    TKDWDrawing fresh;
    EXPECT_TRUE(fresh.LoadDrawing(Fab("B3.kdw")));
    EXPECT_FALSE(fresh.Incomplete);
    EXPECT_EQ(fresh.BaseDrawingPath, Path("quarmodel/dwgs/OTHER.kdw"));
    EXPECT_NE(fresh.Layers.Find("OTHER"), nullptr);
}

TEST_F(KdwModel, RevisionTextIsTheTextNearTheRevisionPosition) {
    // No base drawing: the control drawing named by header record 120 gives the position.
    Write("rev/CTRL.kdw", KdwFile({"-1"}));
    // The position comes from the .ctl file that shares its base name with the control drawing.
    Write("rev/CTRL.ctl", "REVISION 12 21\r\n");
    std::string file =
        Write("rev/R.kdw", Lines({"999", "7.1", "' '", "'null'", "0,0,1,1", "120", "'a','b','CTRL'",
                                  "1", "1", "'0',4,1,1", "3", "1,0,0,0,0,0,0", "10.5,20,'NEAR',1,0",
                                  "3", "1,0,0,0,0,0,0", "12,23,'FAR',1,0", "-1"}));
    EXPECT_TRUE(drawing.LoadDrawing(file));
    EXPECT_EQ(drawing.RevisionPos, (TPoint2{12.0, 21.0}));
    // NEAR at (10.5, 20) is about 1.80 from (12, 21), while FAR at (12, 23) is exactly 2 away, so
    // the two differ by little. NEAR also comes first in the file, so taking the last text would
    // be wrong.
    EXPECT_EQ(drawing.RevisionText, "NEAR");
}

TEST_F(KdwModel, LogoRules) {
    struct Case {
        const char* logoLine;
        bool logoRead;
        bool loadFails;
    };
    // In the first case the folder c:\a\b is not one the test sets up, yet the logo is read, so
    // the file name alone decides. In the second a negative position turns the logo off without an
    // error.
    const Case cases[] = {
        {"LOGO 100 50 c:\\a\\b\\stamp.kdw", true, false},
        {"LOGO -1 50 stamp.kdw", false, false},
        {"LOGO 100 50", false, false},             // fewer than three words: no logo
        {"LOGO 100 fifty stamp.kdw", false, true}, // not a number: the load fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logoLine);
        // SHEET is B1's base drawing, so rewriting its control file changes the logo rule for the
        // next load.
        Write("model/dwgs/SHEET.ctl", std::string(c.logoLine) + "\r\n");
        // The recorder outlives each pass; without this the message of a failing case would show
        // up in later ones.
        recorded.messages.clear();
        TKDWDrawing fresh;
        bool result = fresh.ReadKdwFile(Fab("B1.kdw"));
        bool logo = false;
        for (const TLine* line : EntitiesOf<TLine>(fresh.Entities))
            logo = logo || line->Layer->Name == "LOGO";
        EXPECT_EQ(logo, c.logoRead);
        if (c.loadFails) {
            EXPECT_FALSE(result);
            EXPECT_EQ(recorded.messages,
                      std::vector<std::string>{"Cannot load file \"" + Fab("B1.kdw") + "\""});
            // The companion drawing supplies the SAFE layer and is read after the logo, so the
            // layer's absence shows that loading stopped there.
            EXPECT_EQ(fresh.Layers.Find("SAFE"), nullptr); // remaining steps skipped
        } else {
            EXPECT_TRUE(result);
            EXPECT_TRUE(recorded.messages.empty());
            EXPECT_NE(fresh.Layers.Find("SAFE"), nullptr);
        }
    }
}

TEST_F(KdwModel, BaseDrawingNameAndReferenceList) {
    EXPECT_EQ(drawing.GetBaseDrawingName(Fab("B1.kdw")), "SHEET");
    // The word null from the file is returned as it stands and is no error, whereas an unreadable
    // file gives an empty string and a message. The check for no messages therefore has to come
    // before the call on none.kdw.
    EXPECT_EQ(drawing.GetBaseDrawingName(Fab("B2.kdw")), "null");
    EXPECT_TRUE(recorded.messages.empty());
    EXPECT_EQ(drawing.GetBaseDrawingName(Fab("none.kdw")), "");
    EXPECT_EQ(recorded.messages, std::vector<std::string>{"Cannot read base drawing for file \"" +
                                                          Fab("none.kdw") + "\""});

    // The old entry shows that the list is replaced, not appended to.
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(drawing.ReadXRefList(Fab("B1.kdw"), list), 3);
    // Relative names get the drawing's folder in front and keep their backslashes; the name with a
    // drive letter is left as it is.
    EXPECT_EQ(list, (std::vector<std::string>{Fab("..\\ref\\grid.kdw"), Fab("plan.dxf"),
                                              "c:\\shared\\grid2.kdw"}));
    // A drawing without a reference list gives 0 and still empties the vector, dropping the three
    // entries of the call before.
    EXPECT_EQ(drawing.ReadXRefList(Fab("B1_safe.kdw"), list), 0);
    EXPECT_TRUE(list.empty());
}

} // namespace

namespace {

class KdwDwg : public KdwTest {
protected:
    // The converter and QUARRIK are shared by the whole process. Left in place, they would reach
    // later tests, such as those that expect a DWG reference to fail for want of a converter.
    void TearDown() override {
        DwgConverter().Release();
        ::unsetenv("QUARRIK");
        KdwTest::TearDown();
    }
};

TEST_F(KdwDwg, DwgReferencesGoThroughTheConverter) {
    ASSERT_TRUE(DwgConverter().Load(KDW_FAKE_CONVERTER));
    // The DWG version comes from the installation's acad.cfg.
    Write("quarrik/cad3d/drawing/acad.cfg", "205\r\n");
    ::setenv("QUARRIK", Path("quarrik").c_str(), 1);
    Write("model/dwgs/fab/bad.dwg", "not a drawing");
    // Replaces the list B2 came with: one DWG that converts, and one whose content the converter
    // must reject.
    Write("model/dwgs/fab/B2.xrf",
          "'SOLID',10,0,0,1,1,0,0,'part.dwg'\r\n'BROKEN',0,0,0,1,1,0,0,'bad.dwg'\r\n");
    TKDWDrawing drawing;
    EXPECT_TRUE(drawing.LoadDrawing(Path("model/dwgs/fab/B2.kdw")));
    ASSERT_EQ(drawing.XRefs.Count(), 2);
    EXPECT_TRUE(drawing.XRefs[0]->Loaded);
    EXPECT_FALSE(drawing.XRefs[1]->Loaded);
    EXPECT_TRUE(drawing.Incomplete);
    EXPECT_EQ(drawing.AcadVersion, 205);
    // Exactly one message: the good reference is silent, and the failing one names its file and
    // the version from acad.cfg.
    EXPECT_EQ(recorded.messages,
              std::vector<std::string>{"Cannot convert " + Path("model/dwgs/fab/bad.dwg") +
                                       " (version 205)"});
    // The converted line, moved to the insertion point, on the reference's layer.
    const TLayerDef* layer = drawing.Layers.Find("$SOLID|0");
    // Without this assertion a missing layer would make the loop below skip every line that has
    // one.
    ASSERT_NE(layer, nullptr);
    int onLayer = 0;
    for (const TLine* line : EntitiesOf<TLine>(drawing.Entities)) {
        if (line->Layer != layer)
            continue;
        ++onLayer;
        // The insertion point (10, 0) moves a line from (0, 0) to (1, 1) onto these ends.
        EXPECT_EQ(line->Start(), (TPoint2{10.0, 0.0}));
        EXPECT_EQ(line->End(), (TPoint2{11.0, 1.0}));
    }
    // The counter proves that the loop compared something; with no line on the layer its
    // expectations would pass unseen.
    EXPECT_EQ(onLayer, 1);
    // The intermediate DXF must be gone after loading, even though the second conversion failed.
    EXPECT_FALSE(fs::exists(drawing.TempFolder + "xref.dxf"));
}

TEST_F(KdwDwg, AcadVersionOutsideItsRangeGives202) {
    ASSERT_TRUE(DwgConverter().Load(KDW_FAKE_CONVERTER));
    Write("quarrik/cad3d/drawing/acad.cfg", "209\r\n");
    ::setenv("QUARRIK", Path("quarrik").c_str(), 1);
    // Only the convertible reference is listed, so a complete drawing shows that conversion works
    // with the substituted version. The 209 from acad.cfg is replaced by 202, while the 205 in the
    // test above is kept.
    Write("model/dwgs/fab/B2.xrf", "'SOLID',0,0,0,1,1,0,0,'part.dwg'\r\n");
    TKDWDrawing drawing;
    EXPECT_TRUE(drawing.LoadDrawing(Path("model/dwgs/fab/B2.kdw")));
    EXPECT_EQ(drawing.AcadVersion, 202);
    EXPECT_FALSE(drawing.Incomplete);
}

} // namespace
