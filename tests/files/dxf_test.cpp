/*
 * Checks how DXF text becomes a drawing by building small files in memory, reading them and
 * comparing the entities, layers, blocks and skip counts that come out. Dxf turns code and value
 * pairs into text, Entities wraps a body in its section, and Read clears a drawing, reads the text
 * into it and hands the entities out by index and type. Tests that append a second file or read
 * from disk drive TDXFDrawing themselves and call Clear once before the first read. Later tests
 * cover progress reports, hatches that end in a boundary or in nothing, and the line source under
 * long lines.
 */
#include "drawdxf.h"
#include "messagecollector.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Every pair becomes two lines, the code and then its value, so the text always ends with a line
// end. Values are written as they are: one holding a line break would shift all codes and values
// after it.
std::string Dxf(const Pairs& pairs, const char* lineEnd = "\n") {
    std::string text;
    for (const auto& [code, value] : pairs)
        text += std::to_string(code) + lineEnd + value + lineEnd;
    return text;
}

// An ENTITIES section around the given pairs, ending in EOF.
std::string Entities(const Pairs& body) {
    Pairs all{{0, "SECTION"}, {2, "ENTITIES"}};
    // The body goes in unchanged, so it may hold several records, each starting with its own code
    // 0. It must not bring its own ENDSEC or EOF, as both are added behind it.
    all.insert(all.end(), body.begin(), body.end());
    all.push_back({0, "ENDSEC"});
    all.push_back({0, "EOF"});
    return Dxf(all);
}

// The drawing as the drawing window prepares it: cleared, then read.
struct Read {
    // The map has to be set before the text is read, because entities have their colours by the
    // time the read returns. With null they stay cyan. The result is kept in ok, not checked here,
    // so a test has to look at it itself.
    explicit Read(const std::string& text, const TColorMap* map = nullptr) {
        drawing.Clear();
        drawing.ColorMap = map;
        ok = drawing.ReadDxfText(text, "test.dxf");
    }
    // Copies the entity pointers in drawing order. They point into the drawing held by this Read,
    // so they must not be used after it is gone.
    std::vector<TDrawObj*> All() const {
        std::vector<TDrawObj*> all;
        for (TDrawObj* e : drawing.Entities)
            all.push_back(e);
        return all;
    }
    // An index out of range throws std::out_of_range, and an entity of another type gives null, so
    // test the result before using it where the type is in question. The list is collected anew on
    // each call, which is fine for the few entities here.
    template <class T> T* At(int i) const { return dynamic_cast<T*>(All().at(i)); }

    TDXFDrawing drawing;
    bool ok = false;
};

// Tolerance for coordinates that come out of a calculation, such as arc centres. Values taken
// straight from the text are compared exactly.
constexpr double Eps = 1e-9;

// Angles equal up to whole turns.
bool AngleNear(double a, double b) {
    // fmod keeps the sign of a - b, so d lies between -360 and 360, and the two shifts below bring
    // it to -180 to 180. For 359.9999999999 against 0, d becomes about -1e-10 and the angles count
    // as equal; without the shift they would seem a whole turn apart.
    double d = std::fmod(a - b, 360.0);
    if (d < -180)
        d += 360;
    if (d > 180)
        d -= 360;
    return std::fabs(d) < 1e-9;
}

} // namespace

TEST(FilesDxf, EndOfFileVariants) {
    // One line with different values in all four coordinates, so a swapped x and y or a swapped
    // start and end would show in the checks below.
    const Pairs line{{0, "LINE"}, {8, "A"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}};
    Pairs body{{0, "SECTION"}, {2, "ENTITIES"}};
    body.insert(body.end(), line.begin(), line.end());
    body.push_back({0, "ENDSEC"});

    Pairs withEof = body;
    withEof.push_back({0, "EOF"});
    // All of these must give the same single line. The last text pads a code and a section name
    // with blanks, writes the names in lower case and has no line end after its final value.
    const std::string texts[] = {
        Dxf(withEof),
        Dxf(body),                       // ends after ENDSEC
        Dxf(withEof, "\r\n"),            // Windows line ends
        Dxf(body) + "0\n",               // a code without its value line
        Dxf(withEof) + "0\nLINE\n10\n5", // anything after EOF is not read
        "  0  \n  section "
        "\n2\nentities\n0\nline\n8\nA\n10\n1\n20\n2\n11\n3\n21\n4\n0\nendsec\n0\neof",
    };
    for (const std::string& text : texts) {
        Read r(text);
        EXPECT_TRUE(r.ok);
        ASSERT_EQ(r.drawing.EntityCount(), 1) << text;
        auto* l = r.At<TLine>(0);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->Start(), (TPoint2{1, 2}));
        EXPECT_EQ(l->End(), (TPoint2{3, 4}));
        EXPECT_EQ(l->Layer->Name, "A");
        EXPECT_EQ(r.drawing.Name, "test.dxf");
        // Filling the drawing from a file does not count as a change to it.
        EXPECT_FALSE(r.drawing.Modified);
    }
    // A code line that is not an integer ends the file there.
    Read bad("0\nSECTION\n2\nENTITIES\nxx\nLINE\n0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n");
    // The xx stands where a code is due, so the complete LINE after it is never reached. The read
    // still reports success, just as it does for a file that stops early.
    EXPECT_TRUE(bad.ok);
    EXPECT_EQ(bad.drawing.EntityCount(), 0);
}

// A record lacking a code it needs makes no entity, and that is not an error of the read. The
// counts are entities, not records, so one record may stand for several.
TEST(FilesDxf, RequiredCodesDecideWhetherEntitiesAreMade) {
    struct Case {
        Pairs record;
        int entities;
    };
    // The 3DFACE with four corners gives four entities, while the SOLID with three corners gives
    // none. A polyline needs two usable vertices for a segment: with the middle vertex dropped,
    // (0,0) and (2,0) still give one.
    const Case cases[] = {
        {{{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "5"}}, 0},            // 11 without 21
        {{{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "x"}}, 0}, // 21 not a number
        {{{0, "3DLINE"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "1"}}, 1},
        {{{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "2"}}, 0}, // no text
        {{{0, "TEXT"}, {1, "A"}, {10, "0"}, {20, "0"}, {40, "2"}}, 1},
        {{{0, "ARC"}, {10, "0"}, {20, "0"}}, 0}, // no radius
        {{{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}}, 0},
        {{{0, "3DFACE"},
          {10, "0"},
          {20, "0"},
          {11, "1"},
          {21, "0"},
          {12, "1"},
          {22, "1"},
          {13, "0"},
          {23, "1"}},
         4},
        {{{0, "POLYLINE"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "SEQEND"}}, 0},
        {{{0, "POLYLINE"},
          {0, "VERTEX"},
          {10, "0"},
          {20, "0"},
          {0, "VERTEX"},
          {10, "1"},
          {0, "VERTEX"},
          {10, "2"},
          {20, "0"},
          {0, "SEQEND"}},
         1}, // the vertex without 20 is dropped
        {{{0, "POINT"}, {10, "7"}, {20, "8"}}, 1},
        {{{0, "HATCH"}, {10, "7"}, {20, "8"}}, 0},
    };
    for (const Case& c : cases) {
        Read r(Entities(c.record));
        // The record's own name, the value of its first pair, marks the failing case in the
        // output. Several cases share a name, so the expected count helps to tell them apart.
        EXPECT_EQ(r.drawing.EntityCount(), c.entities) << c.record.front().second;
    }
}

TEST(FilesDxf, CircleArcAndTextGeometry) {
    Read r(Entities({{0, "CIRCLE"},      {10, "5"}, {20, "6"}, {40, "2.5"}, {0, "ARC"},
                     {10, "1"},          {20, "1"}, {40, "3"}, {50, "350"}, {51, "10"},
                     {0, "ARC"},         {10, "1"}, {20, "1"}, {40, "3"},   {0, "TEXT"},
                     {1, "  Mark A1  "}, {10, "3"}, {20, "4"}, {40, "2.5"}, {0, "TEXT"},
                     {1, "R"},           {10, "3"}, {20, "4"}, {40, "2"},   {50, "90"}}));
    ASSERT_EQ(r.drawing.EntityCount(), 5);
    auto* circle = r.At<TArc>(0);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->Centre, (TPoint2{5, 6}));
    EXPECT_EQ(circle->Radius, 2.5);
    EXPECT_EQ(circle->StartAngle, 0);
    EXPECT_EQ(circle->EndAngle, 360);
    auto* arc = r.At<TArc>(1);
    // An arc across the zero direction keeps its angles as given: 350 to 10 is a 20 degree arc, so
    // the end may be smaller than the start. Code working with arcs can't assume that the start
    // comes first.
    EXPECT_EQ(arc->StartAngle, 350);
    EXPECT_EQ(arc->EndAngle, 10);
    // The second ARC has no codes 50 and 51 and so becomes a full turn, the same angles a CIRCLE
    // gets.
    EXPECT_EQ(r.At<TArc>(2)->StartAngle, 0);
    EXPECT_EQ(r.At<TArc>(2)->EndAngle, 360);
    auto* text = r.At<TText>(3);
    ASSERT_TRUE(text);
    // Blanks around the text are dropped, the one inside it stays.
    EXPECT_EQ(text->Text, "Mark A1");
    EXPECT_EQ(text->Origin, (TPoint2{3, 4}));
    EXPECT_EQ(text->Height, 2.5);
    EXPECT_EQ(text->Angle, 0);
    EXPECT_EQ(r.At<TText>(4)->Angle, 90);
}

TEST(FilesDxf, ClosedPolylineAndBulges) {
    // Three vertices, closed: three segments, the last closing the outline.
    Read closed(Entities({{0, "POLYLINE"},
                          {70, "1"},
                          {40, "0.5"},
                          {41, "1.5"},
                          {0, "VERTEX"},
                          {10, "0"},
                          {20, "0"},
                          {0, "VERTEX"},
                          {10, "10"},
                          {20, "0"},
                          {40, "2"},
                          {41, "4"},
                          {0, "VERTEX"},
                          {10, "10"},
                          {20, "10"},
                          {0, "SEQEND"}}));
    ASSERT_EQ(closed.drawing.EntityCount(), 3);
    auto* first = closed.At<TLine>(0);
    auto* second = closed.At<TLine>(1);
    auto* last = closed.At<TLine>(2);
    ASSERT_TRUE(first && second && last);
    EXPECT_DOUBLE_EQ(first->Width, 1.0); // (0.5 + 1.5) / 2 from the polyline's defaults
    // The second vertex has widths of its own, which replace the polyline's defaults for the
    // segment starting there: (2 + 4) / 2 = 3.
    EXPECT_DOUBLE_EQ(second->Width, 3.0);
    // Code 70 with value 1 closes the outline, so the last segment runs from the third vertex back
    // to the first.
    EXPECT_EQ(last->Start(), (TPoint2{10, 10}));
    EXPECT_EQ(last->End(), (TPoint2{0, 0}));

    // Bulge 1: a half circle centred on the chord midpoint, counter-clockwise from p to q.
    // Bulge -1: clockwise, so the arc runs from q to p. Bulge 2: more than a half circle.
    for (double bulge : {1.0, -1.0}) {
        Read r(Entities({{0, "POLYLINE"},
                         {0, "VERTEX"},
                         {10, "0"},
                         {20, "0"},
                         {42, bulge > 0 ? "1" : "-1"},
                         {0, "VERTEX"},
                         {10, "10"},
                         {20, "0"},
                         {0, "SEQEND"}}));
        ASSERT_EQ(r.drawing.EntityCount(), 1);
        auto* arc = r.At<TArc>(0);
        ASSERT_TRUE(arc);
        // For a chord c and a bulge b the radius is c * (1 + b * b) / (4 * |b|). Here that is 10 *
        // 2 / 4 = 5, half the chord, which puts the centre on the chord itself for either sign.
        EXPECT_NEAR(arc->Centre.x, 5, Eps);
        EXPECT_NEAR(arc->Centre.y, 0, Eps);
        EXPECT_NEAR(arc->Radius, 5, Eps);
        // Counter-clockwise from p to q (through 270) for 1, from q to p (through 90) for -1.
        EXPECT_PRED2(AngleNear, arc->StartAngle, bulge > 0 ? 180 : 0);
        // Compared up to whole turns, since an end on the positive x axis may be given as 0 or as
        // 360.
        EXPECT_PRED2(AngleNear, arc->EndAngle, bulge > 0 ? 0 : 180);
    }
    // Bulge 0.5 counter-clockwise from (0,0) to (10,0): the arc dips below the chord, so the
    // centre lies above it.
    Read ccw(Entities({{0, "POLYLINE"},
                       {0, "VERTEX"},
                       {10, "0"},
                       {20, "0"},
                       {42, "0.5"},
                       {0, "VERTEX"},
                       {10, "10"},
                       {20, "0"},
                       {0, "SEQEND"}}));
    auto* arc = ccw.At<TArc>(0);
    EXPECT_GT(arc->Centre.y, 0);
    // The radius is 10 * 1.25 / 2 = 6.25. Half the chord is 5, so the centre lies sqrt(6.25 * 6.25
    // - 25) = 3.75 away from the chord.
    EXPECT_NEAR(arc->Radius, 6.25, Eps);
    EXPECT_NEAR(arc->Centre.y, 3.75, Eps);
    // Seen from the centre (5, 3.75), the start (0,0) lies in direction (-5, -3.75), about 36.87
    // degrees past 180, so 216.87. The end (10,0) mirrors it at 323.13, and the arc runs through
    // 270, its lowest point.
    EXPECT_NEAR(arc->StartAngle, 180 + std::atan2(3.75, 5) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(arc->EndAngle, 360 - std::atan2(3.75, 5) * 180 / M_PI, 1e-9);
    // Bulge 2 (greater than a half circle): the centre moves below the chord.
    Read major(Entities({{0, "POLYLINE"},
                         {0, "VERTEX"},
                         {10, "0"},
                         {20, "0"},
                         {42, "2"},
                         {0, "VERTEX"},
                         {10, "10"},
                         {20, "0"},
                         {0, "SEQEND"}}));
    arc = major.At<TArc>(0);
    // 10 * 5 / 8 gives 6.25 again: a bulge and its reciprocal share one circle size and differ in
    // the side of the chord on which the centre lies.
    EXPECT_NEAR(arc->Radius, 6.25, Eps);
    EXPECT_NEAR(arc->Centre.y, -3.75, Eps);
}

TEST(FilesDxf, LayerTableAndAttributesCarryOver) {
    TColorMap map;
    // Four clearly different colours under the indexes the text leads to, so a wrong index can't
    // pass by giving the same colour.
    map.SetColor(1, 255, 0, 0);
    map.SetColor(3, 0, 255, 0);
    map.SetColor(4, 0, 255, 255);
    map.SetColor(5, 0, 0, 255);
    const std::string text =
        Dxf({{0, "SECTION"}, {2, "TABLES"},  {0, "TABLE"},   {2, "LTYPE"},    {0, "LTYPE"},
             {2, "DASHED"},  {0, "ENDTAB"},  {0, "TABLE"},   {2, "LAYER"},    {70, "3"},
             {0, "LAYER"},   {2, " Steel "}, {62, "5"},      {6, "Dashed"},   {0, "LAYER"},
             {2, "Off"},     {62, "-7"},     {6, "WAVY"},    {0, "LAYER"},    {2, "Bare"},
             {0, "ENDTAB"},  {0, "ENDSEC"},  {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},
             {8, "Steel"},   {10, "0"},      {20, "0"},      {11, "1"},       {21, "1"},
             {0, "LINE"},    {62, "1"},      {6, "CENTER"},  {10, "0"},       {20, "0"},
             {11, "1"},      {21, "1"},      {0, "LINE"},    {10, "0"},       {20, "0"},
             {11, "1"},      {21, "1"}, // no 8, no 62
             {0, "LINE"},    {8, "New"},     {10, "0"},      {20, "0"},       {11, "1"},
             {21, "1"},      {0, "LINE"},    {8, "Off"},     {62, "259"},     {10, "0"},
             {20, "0"},      {11, "1"},      {21, "1"},      {0, "ENDSEC"},   {0, "EOF"}});

    Read r(text, &map);
    // The table writes the name with blanks around it, yet it is found without them, and the
    // entity with code 8 Steel meets the same layer.
    auto* steel = r.drawing.Layers.Find("Steel");
    auto* off = r.drawing.Layers.Find("Off");
    auto* bare = r.drawing.Layers.Find("Bare");
    ASSERT_TRUE(steel && off && bare);
    EXPECT_EQ(steel->ColorIndex, 5);
    EXPECT_EQ(steel->Style, 2);
    EXPECT_EQ(off->ColorIndex, 4); // switched off (negative): index 4, still visible
    EXPECT_TRUE(off->Visible);
    // Three cases of code 6 on a layer: a name that is known gives its own style, here 2 for
    // Dashed in any case of letters, an unknown name such as WAVY gives 0, and no code 6 at all
    // gives 1.
    EXPECT_EQ(off->Style, 0);
    EXPECT_EQ(bare->ColorIndex, 4);
    EXPECT_EQ(bare->Style, 1);
    EXPECT_EQ(steel->Width, 0.001);

    auto lines = r.All();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]->Layer, steel);
    // The line names a layer but no colour, so it takes index 5 from Steel, which the map turns
    // into blue.
    EXPECT_EQ(lines[0]->Color, RGBColor(0, 0, 255));
    EXPECT_EQ(lines[0]->Style, 2);
    EXPECT_EQ(lines[1]->Color, RGBColor(255, 0, 0));
    // CENTER is not in the file's LTYPE table, so the style number follows from the name and not
    // from a table entry.
    EXPECT_EQ(lines[1]->Style, 4);
    // Without codes 8 and 62 the entity keeps the attributes of the one before.
    EXPECT_EQ(lines[2]->Layer, steel);
    EXPECT_EQ(lines[2]->Color, RGBColor(255, 0, 0));
    EXPECT_EQ(lines[2]->Style, 4);
    // An unknown layer is added with colour index 4 and style 1.
    EXPECT_EQ(lines[3]->Layer->Name, "New");
    EXPECT_EQ(lines[3]->Layer->ColorIndex, 4);
    // Naming a layer is enough to end the carry-over: the line before was red with style 4, but
    // this one takes the colour and style of its own layer.
    EXPECT_EQ(lines[3]->Color, RGBColor(0, 255, 255));
    EXPECT_EQ(lines[3]->Style, 1);
    EXPECT_EQ(lines[4]->Color, RGBColor(0, 255, 0)); // 259: low 8 bits, 3

    // Without a colour map the colour stays cyan.
    Read plain(text);
    // This holds for all five lines, even the one with its own code 62 and the one on Steel with
    // index 5: without a map the index has no effect on the colour.
    for (TDrawObj* e : plain.All())
        EXPECT_EQ(e->Color, RGBColor(0, 255, 255));
}

TEST(FilesDxf, BlocksInsertsAndOrder) {
    const std::string text = Dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  // An insert of a block that comes later in the file is not kept.
                                  {0, "INSERT"},
                                  {2, "late"},
                                  {10, "0"},
                                  {20, "0"},
                                  {0, "ENDSEC"},
                                  {0, "SECTION"},
                                  {2, "BLOCKS"},
                                  {0, "BLOCK"},
                                  {8, "0"},
                                  {2, "Bolt"},
                                  {70, "0"},
                                  {10, "1"},
                                  {20, "1"},
                                  {0, "LINE"},
                                  {8, "0"},
                                  {10, "1"},
                                  {20, "1"},
                                  {11, "2"},
                                  {21, "1"},
                                  {0, "INSERT"},
                                  {2, "BOLT"},
                                  {10, "0"},
                                  {20, "0"}, // inside a block: not kept
                                  {0, "CIRCLE"},
                                  {10, "1"},
                                  {20, "1"},
                                  {40, "0.5"},
                                  {0, "ENDBLK"},
                                  {0, "BLOCK"},
                                  {2, "NoBase"},
                                  {0, "LINE"},
                                  {10, "1"},
                                  {20, "1"},
                                  {11, "2"},
                                  {21, "1"},
                                  {0, "ENDBLK"},
                                  {0, "BLOCK"},
                                  {2, "late"},
                                  {10, "0"},
                                  {20, "0"},
                                  {0, "ENDBLK"},
                                  {0, "ENDSEC"},
                                  {0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "INSERT"},
                                  {2, "bolt"},
                                  {10, "10"},
                                  {20, "20"},
                                  {41, "2"},
                                  {50, "90"},
                                  {0, "INSERT"},
                                  {2, "NOBASE"},
                                  {10, "0"},
                                  {20, "0"},
                                  {0, "INSERT"},
                                  {2, "BOLT"},
                                  {20, "0"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
    Read r(text);
    // Three BLOCK records, two blocks: NoBase has no codes 10 and 20 and is left out along with
    // its line. The block late is kept although it is empty.
    ASSERT_EQ(r.drawing.Blocks.Count(), 2);
    TBlockDef* bolt = r.drawing.FindBlock("BOLT");
    ASSERT_TRUE(bolt);
    EXPECT_EQ(bolt->BasePoint, (TPoint2{1, 1}));
    // The line and the circle. The circle also shows that reading of the block goes on after the
    // insert that was left out.
    EXPECT_EQ(bolt->Entities.Count(), 2);
    EXPECT_FALSE(r.drawing.FindBlock("NOBASE"));
    EXPECT_TRUE(r.drawing.FindBlock("LATE"));

    ASSERT_EQ(r.drawing.EntityCount(), 1);
    auto* insert = r.At<TBlockInsert>(0);
    ASSERT_TRUE(insert);
    // The insert refers to the drawing's own block definition, found though the file writes Bolt
    // in one place and bolt in the other.
    EXPECT_EQ(insert->Block, bolt);
    EXPECT_EQ(insert->InsertPoint, (TPoint2{10, 20}));
    EXPECT_EQ(insert->XScale, 2);
    // The insert has code 41 but no 42, so the y scale stays at 1 and does not follow the x scale.
    EXPECT_EQ(insert->YScale, 1);
    EXPECT_EQ(insert->Rotation, 90);
    EXPECT_EQ(insert->Children.Count(), 2);
    // The block's line (1,1)-(2,1) scaled 2 in x and turned 90 degrees about the base.
    auto* child = dynamic_cast<TLine*>(insert->Children.First());
    ASSERT_TRUE(child);
    // The end (2,1) lies (1,0) from the base point (1,1). Scaling makes it (2,0), the quarter turn
    // (0,2), and adding the insertion point (10,20) gives (10,22). Scaling has to come before
    // turning: the other way round the result would be (10,21).
    EXPECT_NEAR(child->End().x, 10, Eps);
    EXPECT_NEAR(child->End().y, 22, Eps);

    // The last INSERT names a known block but has no code 10. It makes no entity and is not
    // counted here either, so the counts don't cover records that merely lack a coordinate.
    EXPECT_EQ(r.drawing.Skipped.at("INSERT"), 3); // late, inside the block, NOBASE
}

TEST(FilesDxf, AppendsWithPrefix) {
    TDXFDrawing drawing;
    drawing.Clear();
    ASSERT_TRUE(drawing.ReadDxfText(
        Entities({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}), "main.dxf"));
    // Set between the two reads, so names from the first file stay bare and those from the second
    // get the prefix. There is no second Clear, which would throw away the main drawing.
    drawing.LayerPrefix = "$REF|";
    const std::string ref =
        Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},   {2, "LAYER"},    {0, "LAYER"},
             {2, "Walls"},   {62, "2"},     {0, "ENDTAB"},  {0, "ENDSEC"},   {0, "SECTION"},
             {2, "BLOCKS"},  {0, "BLOCK"},  {2, "b"},       {10, "0"},       {20, "0"},
             {0, "LINE"},    {10, "0"},     {20, "0"},      {11, "1"},       {21, "0"},
             {0, "ENDBLK"},  {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},
             {8, "0"},       {10, "5"},     {20, "5"},      {11, "6"},       {21, "6"},
             {0, "INSERT"},  {8, "Walls"},  {2, "B"},       {10, "3"},       {20, "3"},
             {0, "ENDSEC"},  {0, "EOF"}});
    ASSERT_TRUE(drawing.ReadDxfText(ref, "ref.dxf"));
    // One line from the main file, then the line and the insert from the second. The line inside
    // the block belongs to the block and is not counted.
    ASSERT_EQ(drawing.EntityCount(), 3);
    EXPECT_EQ(drawing.Entities.First()->Layer->Name, "0");
    std::vector<std::string> layers;
    for (const auto& layer : drawing.Layers)
        layers.push_back(layer->Name);
    // Layer 0 of the second file gets the prefix too, so it stays apart from the first file's 0.
    // Walls comes before it because the layer table is read ahead of any entity.
    EXPECT_EQ(layers, (std::vector<std::string>{"0", "$REF|Walls", "$REF|0"}));
    // The block is stored under the prefixed name, while the INSERT in the file says just B. The
    // prefix must therefore go on the name before the lookup, or the insert would find no block.
    EXPECT_TRUE(drawing.FindBlock("$REF|B"));
    std::vector<TDrawObj*> all;
    for (TDrawObj* e : drawing.Entities)
        all.push_back(e);
    EXPECT_EQ(all[1]->Layer->Name, "$REF|0");
    EXPECT_EQ(all[2]->Layer->Name, "$REF|Walls");
    EXPECT_TRUE(dynamic_cast<TBlockInsert*>(all[2]));
}

TEST(FilesDxf, ObjectCoordinatesToWorld) {
    // Extrusion (0, 0, -1) mirrors x; a tilted extrusion uses the arbitrary axis algorithm.
    Read r(Entities({{0, "CIRCLE"}, {10, "5"},   {20, "6"},   {30, "0"},  {40, "1"},  {210, "0"},
                     {220, "0"},    {230, "-1"}, {0, "TEXT"}, {1, "T"},   {10, "2"},  {20, "3"},
                     {30, "4"},     {40, "1"},   {210, "1"},  {220, "0"}, {230, "0"}, {0, "LINE"},
                     {10, "1"},     {20, "2"},   {11, "3"},   {21, "4"},  {230, "-1"}}));
    ASSERT_EQ(r.drawing.EntityCount(), 3);
    // For N = (0, 0, -1) the x axis is (0, 1, 0) cross N = (-1, 0, 0) and the y axis N cross that
    // = (0, 1, 0), so (5, 6) becomes (-5, 6).
    EXPECT_NEAR(r.At<TArc>(0)->Centre.x, -5, Eps);
    EXPECT_NEAR(r.At<TArc>(0)->Centre.y, 6, Eps);
    // N = x: Ax = z cross N = (0, 1, 0), Ay = N cross Ax = (0, 0, 1): (2,3,4) -> (4, 2, 3).
    EXPECT_NEAR(r.At<TText>(1)->Origin.x, 4, Eps);
    EXPECT_NEAR(r.At<TText>(1)->Origin.y, 2, Eps);
    // Lines are in world coordinates already.
    EXPECT_EQ(r.At<TLine>(2)->Start(), (TPoint2{1, 2}));
}

TEST(FilesDxf, AddedEntityKinds) {
    Read r(Entities({
        {0, "LWPOLYLINE"},
        {90, "3"},
        {70, "1"},
        {43, "0.5"},
        {10, "0"},
        {20, "0"},
        {42, "1"},
        {10, "10"},
        {20, "0"},
        {10, "10"},
        {20, "10"},
        {40, "1"},
        {41, "3"},
        {0, "MTEXT"},
        {10, "1"},
        {20, "2"},
        {40, "2"},
        {71, "7"},
        {3, "{\\fArial|b1;Bold} \\H2.5;x\\Lun\\lder\\~1\\S1^2;\\U+0041\\\\"},
        {1, "b\\Psecond"},
        {0, "ELLIPSE"},
        {10, "1"},
        {20, "1"},
        {11, "2"},
        {21, "0"},
        {40, "0.5"},
        {41, "0"},
        {42, "3.141592653589793"},
        {0, "POINT"},
        {10, "7"},
        {20, "8"},
    }));
    auto all = r.All();
    // Three segments from the closed polyline, then one entity each for the text, the ellipse and
    // the point. The second line of the MTEXT makes no entity of its own.
    ASSERT_EQ(all.size(), 6u);
    auto* half = dynamic_cast<TArc*>(all[0]);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->Centre.x, 5, Eps);
    // Code 43 gives the width for all segments unless a vertex has its own 40 and 41, as the last
    // one has. Each code 10 starts a new vertex, so the codes after it belong to that vertex.
    EXPECT_EQ(half->Width, 0.5);
    EXPECT_EQ(dynamic_cast<TLine*>(all[1])->Width, 0.5);
    EXPECT_EQ(dynamic_cast<TLine*>(all[2])->Width, 2.0); // (1 + 3) / 2
    EXPECT_EQ(dynamic_cast<TLine*>(all[2])->End(), (TPoint2{0, 0}));

    auto* text = dynamic_cast<TText*>(all[3]);
    ASSERT_TRUE(text);
    // The code 3 piece is joined with the code 1 piece before decoding. Braces and the font,
    // height and underline codes vanish, \~ becomes a blank, the stacked 1^2 becomes 1/2, \U+0041
    // becomes A and the doubled backslash a single one. The text stops at \P, so the word second
    // is gone.
    EXPECT_EQ(text->Text, "Bold xunder 11/2A\\b");
    EXPECT_EQ(text->Origin, (TPoint2{1, 2})); // bottom left attachment: the base line start

    auto* ellipse = dynamic_cast<TPolyLine*>(all[4]);
    ASSERT_TRUE(ellipse);
    ASSERT_GE(ellipse->Points.size(), 9u);
    // Code 11 is the end of the long axis relative to the centre, so parameter 0 lies at (1 + 2,
    // 1) and pi at (1 - 2, 1).
    EXPECT_NEAR(ellipse->Points.front().x, 3, Eps);
    EXPECT_NEAR(ellipse->Points.front().y, 1, Eps);
    EXPECT_NEAR(ellipse->Points.back().x, -1, Eps);
    EXPECT_NEAR(ellipse->Points.back().y, 1, Eps);
    for (const TPoint2& p : ellipse->Points) {
        // Half axes 2 and, with the ratio 0.5, 1: divided by them, points on the ellipse land on
        // the unit circle.
        double u = (p.x - 1) / 2, v = (p.y - 1) / 1;
        EXPECT_NEAR(u * u + v * v, 1, 1e-9);
        EXPECT_GE(p.y, 1 - 1e-9); // the upper half, counter-clockwise
    }
    auto* point = dynamic_cast<TLine*>(all[5]);
    ASSERT_TRUE(point);
    // A point is stored as a line of no length, so code working with lines must cope with equal
    // ends.
    EXPECT_EQ(point->Start(), point->End());
}

TEST(FilesDxf, SkippedRecordsAreCountedByName) {
    Read r(Entities({{0, "HATCH"},
                     {8, "0"},
                     {0, "SPLINE"},
                     {0, "hatch"},
                     {0, "DIMENSION"},
                     {0, "LINE"},
                     {10, "0"},
                     {20, "0"},
                     {11, "1"},
                     {21, "1"}}));
    EXPECT_EQ(r.drawing.EntityCount(), 1);
    // Names are counted without regard to case, so HATCH and hatch add up to 2. The whole map is
    // compared: an entry for the LINE or for the section records would fail the test.
    EXPECT_EQ(r.drawing.Skipped,
              (std::map<std::string, int>{{"DIMENSION", 1}, {"HATCH", 2}, {"SPLINE", 1}}));
}

TEST(FilesDxf, ReadsFileWithProgressAndRaisesForMissingFile) {
    namespace fs = std::filesystem;
    const TTempFolder folder;
    const fs::path path = folder.path / "lines.dxf";
    Pairs body;
    for (int i = 0; i < 500; ++i) {
        Pairs line{{0, "LINE"}, {8, "L"}, {10, std::to_string(i)}, {20, "0"}, {11, "1"}, {21, "1"}};
        body.insert(body.end(), line.begin(), line.end());
    }
    const std::string text = Entities(body);
    // The stream is a temporary, closed and flushed at the end of this statement and so before the
    // file is read. Binary mode keeps the line ends as they are, so the file is exactly
    // text.size() bytes long, as the progress range below expects.
    std::ofstream(path, std::ios::binary) << text;

    // Created ahead of the read so that it catches the first reports, whose order is checked
    // below.
    TMessageCollector recorder(true);
    TDXFDrawing drawing;
    drawing.Clear();
    ASSERT_TRUE(drawing.ReadDxfFile(path.string()));
    EXPECT_EQ(drawing.EntityCount(), 500);
    EXPECT_EQ(drawing.Name, path.filename().string());
    ASSERT_GE(recorder.progress.size(), 2u);
    EXPECT_EQ(recorder.progress[0], "range 0 " + std::to_string(text.size()));
    EXPECT_EQ(recorder.progress[1], "text Reading \"" + path.filename().string() + "\"");
    // Reports may come in steps, so the last one need not be the full size, but it has to lie in
    // the final tenth and never past the end.
    EXPECT_GT(recorder.lastPosition, static_cast<long long>(text.size() * 9 / 10));
    EXPECT_LE(recorder.lastPosition, static_cast<long long>(text.size()));
    EXPECT_TRUE(recorder.messages.empty());
    fs::remove(path);

    // The file was removed just above. One that can't be opened raises an exception and does not
    // return false, so callers need a handler as well as a check of the result.
    EXPECT_THROW(drawing.ReadDxfFile(path.string()), EFOpenError);
}

TEST(FilesDxf, HatchesThatCannotBeDrawnAsAsked) {
    // A square boundary as a polyline path, then the given tail (fill flag, pattern lines).
    auto hatch = [](const std::string& fill, const Pairs& tail) {
        Pairs pairs{{0, "HATCH"}, {8, "H"},    {2, "P"},    {70, fill}, {91, "1"},   {92, "2"},
                    {72, "0"},    {73, "1"},   {93, "4"},   {10, "0"},  {20, "0"},   {10, "100"},
                    {20, "0"},    {10, "100"}, {20, "100"}, {10, "0"},  {20, "100"}, {97, "0"}};
        pairs.insert(pairs.end(), tail.begin(), tail.end());
        return pairs;
    };
    // One family of horizontal lines, 0.00001 apart. Across the 100 high square that would be 100
    // / 0.00001 = 10 million lines, ten times the limit named in the message.
    const Pairs tinySpacing{{75, "1"}, {76, "1"}, {78, "1"},       {53, "0"}, {43, "0"},
                            {44, "0"}, {45, "0"}, {46, "0.00001"}, {79, "0"}};
    struct Case {
        const char* name;
        Pairs pairs;
        int lines;
        std::map<std::string, int> skipped;
        std::vector<std::string> messages;
    };
    // The three vertices (0,0), (5,5) and (9,9) lie on one line and enclose nothing.
    Pairs noArea{{0, "HATCH"}, {8, "H"},  {70, "1"}, {91, "1"}, {92, "2"}, {93, "3"},
                 {10, "0"},    {20, "0"}, {10, "5"}, {20, "5"}, {10, "9"}, {20, "9"}};
    const Case cases[] = {
        {"pattern too dense: the boundary instead",
         hatch("0", tinySpacing),
         4,
         {},
         {"Hatch pattern \"P\" would need more than 1000000 lines: its boundary is drawn."}},
        {"pattern without lines", hatch("0", {{75, "1"}, {78, "0"}}), 0, {{"HATCH", 1}}, {}},
        {"no area", noArea, 0, {{"HATCH", 1}}, {}},
    };
    for (const Case& c : cases) {
        TRecordingMessages messages;
        // Must be in place before the drawing is read, as messages come during the read. It is
        // declared after messages and so is destroyed before the object it refers to.
        TMessagesGuard guard(messages);
        Read r(Entities(c.pairs));
        EXPECT_EQ(static_cast<int>(r.All().size()), c.lines) << c.name;
        for (TDrawObj* e : r.All())
            EXPECT_TRUE(dynamic_cast<TLine*>(e)) << c.name;
        // A hatch replaced by its boundary is not counted as skipped, it is reported by a message.
        // The two that draw nothing are counted and give no message.
        EXPECT_EQ(r.drawing.Skipped, c.skipped) << c.name;
        EXPECT_EQ(messages.messages, c.messages) << c.name;
    }
}

TEST(FilesDxf, MillionEdgeHatchBoundaryEndsInBoundedWork) {
    // A star of a million edges: a horizontal line through its ring of spikes crosses a hundred
    // thousand of them, so an exact fill would take some 10^11 steps. The hatch is skipped.
    std::string text = "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\nH\n70\n1\n91\n1\n92\n2\n72\n0\n"
                       "73\n1\n93\n1000000\n";
    // Must agree with the vertex count given under code 93 in the text above, or the reader would
    // take the wrong number of points for the boundary.
    const int n = 1000000;
    char buffer[96];
    for (int i = 0; i < n; ++i) {
        // The radius switches between 50 and 100 from point to point, so each edge runs right
        // across the ring. Both coordinates take at most 14 characters, so a vertex needs 36 and
        // fits the buffer.
        double a = 2 * 3.141592653589793 * i / n, r = i % 2 ? 50 : 100;
        std::snprintf(buffer, sizeof buffer, "10\n%.9f\n20\n%.9f\n", r * std::cos(a),
                      r * std::sin(a));
        text += buffer;
    }
    // The hatch is closed properly and a plain line follows, which shows that the reader is still
    // in step with the pairs after skipping it.
    text += "97\n0\n75\n1\n76\n1\n98\n0\n0\nLINE\n8\nH\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n"
            "0\nEOF\n";
    Read r(text);
    EXPECT_EQ(r.drawing.Skipped, (std::map<std::string, int>{{"HATCH", 1}}));
    // Reading goes on after it.
    ASSERT_EQ(r.All().size(), 1u);
    EXPECT_TRUE(r.At<TLine>(0));
}

// Lines shorter than, as long as and many times longer than a small read buffer, with LF and
// CR LF ends and a last line without one, come back whole from a file.
TEST(FilesDxf, LineSourceGrowsItsBufferForLongLines) {
    // The lengths lie around the buffer size of 8 used below: empty, one short of it, equal, one
    // more, just over twice, an exact multiple and far beyond. Short lines in between check that
    // the source still works after it has grown.
    const std::vector<std::string> lines = {"",
                                            "a",
                                            std::string(7, 'b'),
                                            std::string(8, 'c'),
                                            std::string(9, 'd'),
                                            std::string(17, 'e'),
                                            "f",
                                            std::string(1000, 'g'),
                                            std::string(15, 'h'),
                                            std::string(64, 'i')};
    std::string text;
    // Counting from 0, even lines end in LF and odd ones in CR LF, while the last has no end at
    // all.
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 == lines.size() ? "" : i % 2 ? "\r\n" : "\n");
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    // Writing left the position at the end of the file, and C requires a reposition between
    // writing and reading on the same stream.
    std::rewind(file);

    TDxfLineSource source(file, 8);
    std::vector<std::string> read;
    // A view, not a copy. The loop turns it into a string before the next call, since the
    // characters may not outlast a refill of the buffer.
    std::string_view line;
    while (source.ReadLine(line))
        read.emplace_back(line);
    std::fclose(file);
    EXPECT_EQ(read, lines);
    // The position counts bytes, line ends included, so it reaches the full size although the
    // lines come back without them. It is asked for after the file is closed and can't depend on
    // the file any more.
    EXPECT_EQ(source.Position(), static_cast<long long>(text.size()));
}

// A layer name and a text longer than the file read buffer (a line the buffer grows for).
TEST(FilesDxf, ReadsFileWithLinesLongerThanTheReadBuffer) {
    namespace fs = std::filesystem;
    // The process number keeps test runs going on at the same time from using the same file.
    fs::path path =
        fs::temp_directory_path() / ("files_dxf_long_" + std::to_string(getpid()) + ".dxf");
    // The odd extra characters keep the lengths from being whole multiples of the buffer, so the
    // line ends fall inside a buffer filling.
    const std::string layer(3 * TDxfLineSource::DefaultBufferSize + 5, 'L');
    const std::string words(2 * TDxfLineSource::DefaultBufferSize + 3, 'w');
    std::ofstream(path, std::ios::binary) << Entities({{0, "LINE"},
                                                       {8, layer},
                                                       {10, "0"},
                                                       {20, "0"},
                                                       {11, "1"},
                                                       {21, "1"},
                                                       {0, "TEXT"},
                                                       {8, "0"},
                                                       {1, words},
                                                       {10, "2"},
                                                       {20, "3"},
                                                       {40, "1"},
                                                       {0, "LINE"},
                                                       {10, "4"},
                                                       {20, "5"},
                                                       {11, "6"},
                                                       {21, "7"}});
    TDXFDrawing drawing;
    drawing.Clear();
    // The result is kept and checked after the file is removed, because a failing ASSERT leaves
    // the test at once and would leave the file behind.
    const bool ok = drawing.ReadDxfFile(path.string());
    fs::remove(path);
    ASSERT_TRUE(ok);
    std::vector<TDrawObj*> all;
    for (TDrawObj* e : drawing.Entities)
        all.push_back(e);
    ASSERT_EQ(all.size(), 3u);
    // The layer name comes back in full, unlike the text below, so the cut at 255 characters does
    // not apply to it.
    EXPECT_EQ(all[0]->Layer->Name, layer);
    auto* text = dynamic_cast<TText*>(all[1]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, words.substr(0, 255)); // collected strings keep 255 characters
    EXPECT_EQ(text->Origin, (TPoint2{2, 3}));
    auto* last = dynamic_cast<TLine*>(all[2]);
    ASSERT_TRUE(last);
    // A correct line behind the long text shows that its unread rest was not taken for further
    // codes and values.
    EXPECT_EQ(last->End(), (TPoint2{6, 7}));
}
