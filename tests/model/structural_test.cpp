// Bodies, curves, assemblies, grid and drawing locations.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kelglassembly.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglloop.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelglvertex.h"
#include "modeldoc.h"
#include "samplebuild.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {

// The axes of a placement without a turn: local and world directions agree.
const KelVector kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// A box solid of the given size with one corner at the origin.
KelGLMark* BoxMark(KelModelDoc& doc, double sx, double sy, double sz, const char* mark = "M") {
    // The solid goes into the document's list, and the tests do not delete it themselves. Several
    // bodies may share one solid.
    auto* m = new KelGLMark(mark, "SIZE", "GRADE");
    // The rectangle is given by two opposite corners and there are no holes. The extrusion runs
    // along z from 0 to sz.
    ExtrudeProfile(*m, RectangleProfile(0, 0, sx, sy), {}, sz);
    doc.solids.push_back(m);
    return m;
}

// Needs a body type that can be made without arguments. A member takes its number when
// constructed, hence the separate AddMember.
template <class T> T* Add(KelModelDoc& doc, KelGLSolid* solid, const KelVector& at) {
    auto* b = new T;
    b->SetSolid(solid);
    b->SetPlacement(at, kX, kY, kZ);
    doc.bodies.push_back(b);
    return b;
}

KelGLMember* AddMember(KelModelDoc& doc, int number, KelGLSolid* solid, const KelVector& at) {
    auto* m = new KelGLMember(number);
    m->SetSolid(solid);
    m->SetPlacement(at, kX, kY, kZ);
    doc.bodies.push_back(m);
    return m;
}

} // namespace

// Follows one body through the display modes and the highlight flag. A body counts for the extents
// when its mode is not 0 or when it is highlighted, so the two have to be tested separately as
// well as together.
TEST(Bodies, HighlightShowsHiddenBodiesAndExtentsCountVisibleOnes) {
    KelModelDoc doc;
    // The corner at x = 100 and the size 10 x 20 x 30 give a box from (100, 0, 0) to (110, 20, 30)
    // with its centre at (105, 10, 15).
    KelGLMember* m = AddMember(doc, 1, BoxMark(doc, 10, 20, 30), {100, 0, 0});
    KelVector lo, hi;
    EXPECT_TRUE(m->GetExtents(lo, hi));
    EXPECT_EQ(lo, KelVector(100, 0, 0));
    EXPECT_EQ(hi, KelVector(110, 20, 30));
    EXPECT_EQ(m->WorldCentre(), KelVector(105, 10, 15));

    m->SetDisplayMode(0);
    EXPECT_FALSE(m->GetExtents(lo, hi));
    m->SetHighlight(true);
    EXPECT_EQ(m->GetDisplayMode(), 3);
    m->SetDisplayMode(0); // hidden again, but highlighted: still counts
    EXPECT_TRUE(m->GetExtents(lo, hi));
    m->SetHighlight(false);
    EXPECT_EQ(m->GetDisplayMode(), 0);
    // Here the highlight raises mode 0 to 3 and nothing sets it back, so the body stays visible
    // afterwards. Clearing a highlight does not restore the mode from before it.
    m->SetHighlight(true);
    m->SetHighlight(false);
    EXPECT_EQ(m->GetDisplayMode(), 3);

    // A solid at most 0.2 across never counts.
    KelGLMember* tiny = AddMember(doc, 2, BoxMark(doc, 0.1, 0.1, 0.1, "T"), {});
    // A cube of side 0.1 has a diagonal of about 0.17, which is still below the limit of 0.2.
    EXPECT_FALSE(tiny->GetExtents(lo, hi));
}

TEST(Bodies, TextsComeFromTheMarkSolid) {
    KelModelDoc doc;
    KelGLMember* m = AddMember(doc, 1, BoxMark(doc, 1, 1, 1, "B12"), {});
    EXPECT_EQ(m->GetMark(), "B12");
    EXPECT_EQ(m->GetStocksize(), "SIZE");
    EXPECT_EQ(m->GetGrade(), "GRADE");
    // A plain solid holds no texts, so the body answers with empty strings instead of failing.
    auto* plain = new KelGLSolid;
    doc.solids.push_back(plain);
    KelGLMember* other = AddMember(doc, 2, plain, {});
    EXPECT_EQ(other->GetMark(), "");
    EXPECT_EQ(KelMarkText(*other), "");
}

// The second "LAYER" overwrites the value in place: the entry keeps its position and its first
// spelling, "Layer". With two entries left, index 2 is the first one out of range and throws.
TEST(Bodies, AttributesReplaceByNameIgnoringCase) {
    KelGLMember m(1);
    m.AddAttribute("Layer", "A");
    m.AddAttribute("Phase", "1");
    m.AddAttribute("LAYER", "B");
    ASSERT_EQ(m.GetAttributeCount(), 2);
    std::string name, value;
    m.GetAttribute(0, name, value);
    EXPECT_EQ(name, "Layer");
    EXPECT_EQ(value, "B");
    EXPECT_THROW(m.GetAttribute(2, name, value), std::invalid_argument);
}

namespace {

// A group of 10 x 10 x 40 bolts standing on its origin, nx by ny at the given pitches.
KelGLBoltGroup* SquareBoltGroup(KelModelDoc& doc, const KelVector& at, short nx, short ny, float px,
                                float py) {
    // The bolt is centred on its local origin in x and y, so the group's origin is the centre of
    // bolt (0, 0) and the pitches run from centre to centre.
    auto* bolt = new KelGLBolt;
    ExtrudeProfile(*bolt, RectangleProfile(-5, -5, 5, 5), {}, 40);
    doc.solids.push_back(bolt);
    auto* g = Add<KelGLBoltGroup>(doc, bolt, at);
    g->numberX = nx;
    g->numberY = ny;
    g->pitchX = px;
    g->pitchY = py;
    return g;
}

} // namespace

TEST(Bodies, BoltGroupCoversEveryBoltAndPicksTheNearestOne) {
    KelModelDoc doc;
    // The last bolt has its centre at x = 1000 + 2 * 100 = 1200 and y = 1 * 60 = 60. Half a bolt
    // more on each side gives the expected box from 995 to 1205 and from -5 to 65.
    KelGLBoltGroup* g = SquareBoltGroup(doc, {1000, 0, 0}, 3, 2, 100, 60);
    KelVector lo, hi;
    EXPECT_TRUE(g->GetExtents(lo, hi));
    EXPECT_EQ(lo, KelVector(995, -5, 0));
    EXPECT_EQ(hi, KelVector(1205, 65, 40));

    // Straight down onto bolt (2, 1).
    KelVector hit;
    KelGLEntity* entity = nullptr;
    // The ray is 1 and 2 off the centre (1200, 60) of the last bolt, so it meets the flat top at z
    // = 40 at the ray's own x and y.
    ASSERT_TRUE(g->Pick({1201, 62, 500}, {0, 0, -1}, 0, 1.0, hit, entity));
    EXPECT_NEAR(hit.x, 1201, 1e-9);
    EXPECT_NEAR(hit.y, 62, 1e-9);
    EXPECT_NEAR(hit.z, 40, 1e-9);
    // The entity a pick returns belongs to the caller. Deleting it is also fine when the pick left
    // it null.
    delete entity;
    // Between the bolts.
    EXPECT_FALSE(g->Pick({1050, 30, 500}, {0, 0, -1}, 0, 1.0, hit, entity));
    // A hidden group is never picked.
    g->SetDisplayMode(0);
    EXPECT_FALSE(g->Pick({1201, 62, 500}, {0, 0, -1}, 0, 1.0, hit, entity));
}

// Bolts the ray passes by are skipped without testing their faces: among 40,000 bolts the one
// hit is still found, and a corner that only the pick tolerance reaches still counts.
TEST(Bodies, LargeBoltGroupFindsTheBoltHitAndCornersWithinTolerance) {
    KelModelDoc doc;
    // The count is a short, so 20000 fits below the limit of 32767, and the two rows make up the
    // 40,000 bolts.
    KelGLBoltGroup* g = SquareBoltGroup(doc, {0, 0, 0}, 20000, 2, 30, 30);
    KelVector lo, hi;
    // The corners are not used further. Each body pick in these tests follows a GetExtents call on
    // the same body; keep that order in new ones.
    ASSERT_TRUE(g->GetExtents(lo, hi));

    KelVector hit;
    KelGLEntity* entity = nullptr;
    // Bolt 15000 of the second row is centred at (450000, 30), so the ray lands 2 and 1 beside its
    // centre, within the half width of 5.
    ASSERT_TRUE(g->Pick({15000 * 30 + 2, 31, 500}, {0, 0, -1}, kPickBody, 1.0, hit, entity));
    EXPECT_NEAR(hit.x, 450002, 1e-6);
    EXPECT_NEAR(hit.z, 40, 1e-9);
    delete entity;
    // Cleared after the delete so that the freed pointer is not carried into the next pick.
    entity = nullptr;
    // A vertical ray 0.5 outside the corner (5, 5, 40) of bolt (7, 0) picks that corner with a
    // tolerance of 1 (the ray passes 0.71 from it).
    ASSERT_TRUE(g->Pick({7 * 30 + 5.5, 5.5, 500}, {0, 0, -1}, kPickVertex, 1.0, hit, entity));
    // A vertex pick returns the corner itself, 7 * 30 + 5 = 215, and not the 215.5 of the ray.
    EXPECT_NEAR(hit.x, 215, 1e-9);
    EXPECT_NEAR(hit.y, 5, 1e-9);
    delete entity;
    entity = nullptr;
    // Half way between two bolts nothing is hit.
    EXPECT_FALSE(g->Pick({7 * 30 + 15, 0, 500}, {0, 0, -1}, kPickVertex, 1.0, hit, entity));
}

TEST(Bodies, BoltsDropTheHolesTheirFacesReport) {
    // The same holed square as a plate's mark and as a bolt: a ray through the hole hits the top
    // face; the plate reports the hole, the bolt does not.
    KelModelDoc doc;
    auto* mark = new KelGLMark("W1", "", "");
    ExtrudeProfile(*mark, RectangleProfile(-20, -20, 20, 20), {CircleProfile(0, 0, 8)}, 4);
    doc.solids.push_back(mark);
    auto* bolt = new KelGLBolt;
    ExtrudeProfile(*bolt, RectangleProfile(-20, -20, 20, 20), {CircleProfile(0, 0, 8)}, 4);
    doc.solids.push_back(bolt);
    auto* plate = Add<KelGLPlate>(doc, mark, {0, 0, 0});
    auto* group = Add<KelGLBoltGroup>(doc, bolt, {0, 0, 0});
    KelVector lo, hi;
    plate->GetExtents(lo, hi);
    group->GetExtents(lo, hi);

    KelVector hit;
    KelGLEntity* entity = nullptr;
    // The ray passes about 1.4 from the centre of the hole, so it goes through the opening. It
    // still counts as a hit on the top face, and the entity names the loop that bounds the hole.
    ASSERT_TRUE(plate->Pick({1, 1, 100}, {0, 0, -1}, 0, 0.5, hit, entity));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->Kind(), KelEntityKind::Loop);
    delete entity;
    // Has to be null before the second pick. Otherwise a Pick that left the pointer alone would
    // fail the null check below because of the plate's freed loop.
    entity = nullptr;
    ASSERT_TRUE(group->Pick({1, 1, 100}, {0, 0, -1}, 0, 0.5, hit, entity));
    EXPECT_EQ(entity, nullptr);
    EXPECT_NEAR(hit.z, 4, 1e-9);
}

TEST(Bodies, PickedEntitiesComeBackInWorldCoordinates) {
    KelModelDoc doc;
    KelGLMember* m = AddMember(doc, 1, BoxMark(doc, 10, 10, 10), {});
    // Turned a quarter about z and moved: local x runs along world y.
    m->SetPlacement({500, 0, 0}, kY, {-1, 0, 0}, kZ);
    KelVector lo, hi;
    m->GetExtents(lo, hi);
    KelVector hit;
    KelGLEntity* entity = nullptr;
    // Local corner (0, 0, 10) lies at (500, 0, 10) in the world, exactly under this ray. An entity
    // left in local coordinates would report (0, 0, 10) and fail the checks below.
    ASSERT_TRUE(m->Pick({500, 0, 100}, {0, 0, -1}, 1, 0.5, hit, entity));
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(entity->Kind(), KelEntityKind::Vertex);
    EXPECT_EQ(static_cast<KelGLVertex*>(entity)->position, KelVector(500, 0, 10));
    EXPECT_EQ(hit, KelVector(500, 0, 10));
    delete entity;
    // A ray far from the body's sphere.
    EXPECT_FALSE(m->Pick({600, 0, 100}, {0, 0, -1}, 0, 0.5, hit, entity));
}

TEST(Bodies, CurvesForwardToTheirSegments) {
    KelModelDoc doc;
    KelGLMark* mark = BoxMark(doc, 10, 10, 100);
    KelGLMember* a = AddMember(doc, 1, mark, {});
    KelGLMember* b = AddMember(doc, 2, mark, {0, 0, 100});
    a->AddAttribute("Phase", "1");
    KelGLCurve curve("R1");
    // Without segments there is nothing to forward to, so the curve answers with mode 0 and an
    // empty size.
    EXPECT_EQ(curve.GetDisplayMode(), 0);
    EXPECT_EQ(curve.GetStocksize(), "");
    curve.AddSegment(a);
    curve.AddSegment(b);
    b->SetDisplayMode(1);
    // Only b was set to 1; a keeps the mode it started with, and the curve does not simply report
    // that of its last segment.
    EXPECT_EQ(curve.GetDisplayMode(), 2);
    // Setting a colour on the curve passes it on to the segments. It is read back from b, the
    // second one, to show that the call does not stop at the first.
    curve.SetColour(0.1f, 0.2f, 0.3f);
    float r, g, bl;
    b->GetColour(r, g, bl);
    EXPECT_EQ(bl, 0.3f);
    // The mark is the curve's own name, while size and attributes come from the segments: the one
    // attribute counted is the Phase given to a.
    EXPECT_EQ(curve.GetMark(), "R1");
    EXPECT_EQ(curve.GetStocksize(), "SIZE");
    EXPECT_EQ(curve.GetAttributeCount(), 1);
    EXPECT_FALSE(curve.IsMember());
    KelVector lo, hi;
    ASSERT_TRUE(curve.GetExtents(lo, hi));
    // The segments start at z = 0 and z = 100 and are each 100 long, so the joint box ends at 200.
    EXPECT_EQ(hi.z, 200);
}

TEST(Bodies, ShopFittingsAreShoppedCleatsAndPlatesAndEveryWeld) {
    KelModelDoc doc;
    KelGLMark* mark = BoxMark(doc, 10, 10, 10);
    KelGLMember* m12 = AddMember(doc, 12, mark, {});
    KelGLMember* m13 = AddMember(doc, 13, mark, {});
    // A plate that names its member but is not flagged as shop, so it must stay out of the result.
    auto* loosePlate = Add<KelGLPlate>(doc, mark, {});
    loosePlate->member = m12;
    auto* shopPlate = Add<KelGLPlate>(doc, mark, {});
    shopPlate->member = m12;
    shopPlate->shop = true;
    // The weld gets no shop flag and is still expected. The bolt group below is on the same member
    // and is not.
    auto* weld = Add<KelGLWeld>(doc, mark, {});
    weld->member = m12;
    auto* bolts = Add<KelGLBoltGroup>(doc, mark, {});
    bolts->member = m12;
    auto* otherCleat = Add<KelGLCleat>(doc, mark, {});
    otherCleat->member = m13;
    otherCleat->shop = true;
    // Called when all bodies, member links and shop flags are in place, and before the fittings
    // are collected.
    doc.BuildAttributeIndex();

    std::vector<KelGLBody*> out;
    m12->CollectShopFittings(doc, out);
    EXPECT_EQ(out, (std::vector<KelGLBody*>{shopPlate, weld}));

    KelGLCurve curve("R");
    curve.AddSegment(m12);
    curve.AddSegment(m13);
    // Emptied so that the second comparison sees just what the curve adds: the fittings of both
    // its segments.
    out.clear();
    curve.CollectShopFittings(doc, out);
    EXPECT_EQ(out, (std::vector<KelGLBody*>{shopPlate, weld, otherCleat}));
}

TEST(Grid, PicksLinesAndCrossings) {
    KelGLGrid grid(1, 1, 1, true);
    // Line "A" runs along y at x = 0 and line "1" along x at y = 500, so they cross at (0, 500,
    // 0).
    grid.AddLine("A", {0, 0, 0}, {0, 1000, 0});
    grid.AddLine("1", {-100, 500, 0}, {1000, 500, 0});
    KelVector hit;
    KelGLEntity* entity = nullptr;

    // Line: the nearest line under the ray.
    ASSERT_TRUE(grid.Pick({0.2, 300, 100}, {0, 0, -1}, 2, 1.0, hit, entity));
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(entity->Kind(), KelEntityKind::Edge);
    // The entity is the whole grid line, with its far end at y = 1000, while the hit is the point
    // on it beside the ray.
    EXPECT_EQ(static_cast<KelGLEdge*>(entity)->EndPoint(), KelVector(0, 1000, 0));
    EXPECT_NEAR(hit.y, 300, 1e-9);
    delete entity;

    // Vertex: the crossing of the two lines near the ray.
    ASSERT_TRUE(grid.Pick({0.3, 500.3, 100}, {0, 0, -1}, 1, 1.0, hit, entity));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->Kind(), KelEntityKind::Vertex);
    // The ray passes about 0.42 from the crossing, within the tolerance of 1, and the hit moves
    // onto the crossing.
    EXPECT_NEAR(hit.x, 0, 1e-9);
    EXPECT_NEAR(hit.y, 500, 1e-9);
    delete entity;

    // Body and face picks, and a hidden grid, never hit.
    EXPECT_FALSE(grid.Pick({0.2, 300, 100}, {0, 0, -1}, 0, 1.0, hit, entity));
    grid.visible = false;
    // The same ray and pick kind found line "A" above, so the visible flag alone makes the
    // difference.
    EXPECT_FALSE(grid.Pick({0.2, 300, 100}, {0, 0, -1}, 2, 1.0, hit, entity));
}

TEST(Drawings, PathsFollowTheDrawingFolderWhateverTheLetterCase) {
    const TTempFolder folder;
    const fs::path& root = folder.path;
    fs::create_directories(root / "model");
    fs::create_directories(root / "Drawings" / "FAB");
    fs::create_directories(root / "Drawings" / "shf");
    fs::create_directories(root / "Drawings" / "ass");
    std::ofstream(root / "Drawings" / "FAB" / "b12.KDW") << "x";
    std::ofstream(root / "Drawings" / "shf" / "S_B12.kdw") << "x";
    std::ofstream(root / "Drawings" / "ass" / "A1.kdw") << "x";

    KelModelDoc doc;
    doc.path = (root / "model" / "job.mrv").string();
    // The folder is relative to the one that holds the model file, uses a backslash and is in
    // lower case, while the folder on disk is "Drawings". All three have to be bridged to find a
    // file.
    doc.drawingFolder = "..\\drawings";
    doc.shaftPrefix = "S_";
    KelGLMember* m = AddMember(doc, 1, BoxMark(doc, 1, 1, 1, "B12"), {});
    std::string path;
    EXPECT_TRUE(m->FabricationDrawingExists(doc, path));
    // The path comes back as spelled on disk: mark "B12" finds "b12.KDW" in "FAB".
    EXPECT_EQ(path, (root / "Drawings" / "FAB" / "b12.KDW").string());
    // The shaft drawing's name is the prefix followed by the mark, here "S_B12".
    EXPECT_TRUE(m->ShaftDrawingExists(doc, path));
    auto* plate = Add<KelGLPlate>(doc, doc.solids[0], {});
    EXPECT_FALSE(plate->FittingDrawingExists(doc, path));
    // Without a drawing the path is still filled in, with the place where it was expected. Here
    // not even the "fit" folder exists.
    EXPECT_NE(path.find("fit/B12.kdw"), std::string::npos) << path;
    // An assembly looks its drawing up by its own name. It does not have to be in the document's
    // list for that.
    KelGLAssembly a("A1");
    EXPECT_TRUE(a.DrawingExists(doc, path));
    KelGLAssembly b("A2");
    EXPECT_FALSE(b.DrawingExists(doc, path));
}
