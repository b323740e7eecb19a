// DXF files written by another program (ezdxf, R12 and R2000), checked against what ezdxf itself
// reports about them (the JSON beside each file, written by fixtures/make_fixtures.py).
#include "drawdxf.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Absolute tolerance in drawing units, or in degrees where angles are compared directly.
constexpr double Eps = 1e-9;

// Compares directions in degrees, so that 0 and 360 count as equal. fmod keeps the sign of its
// first argument, so the difference lies between -360 and 360 and must be folded from both sides:
// 0 against 359.9999999999 gives -359.9999999999, then 1e-10, which is near.
bool AngleNear(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d < -180)
        d += 360;
    if (d > 180)
        d -= 360;
    return std::fabs(d) < 1e-9;
}

void ExpectPoint(const TPoint2& p, const json& expected, const std::string& what) {
    EXPECT_NEAR(p.x, expected[0].get<double>(), Eps) << what;
    EXPECT_NEAR(p.y, expected[1].get<double>(), Eps) << what;
}

TPoint2 Point(const json& p) {
    return {p[0].get<double>(), p[1].get<double>()};
}

// Shortest distance from p to any segment of the line. With fewer than two points there is no
// segment and the result is HUGE_VAL, which fails any tolerance check.
double DistanceToPolyline(const TPoint2& p, const std::vector<TPoint2>& line) {
    double best = HUGE_VAL;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const TPoint2 a = line[i], b = line[i + 1];
        double dx = b.x - a.x, dy = b.y - a.y;
        double l2 = dx * dx + dy * dy;
        // t is the place of the foot of the perpendicular along the segment, clamped to its ends.
        // For (0, 0) to (10, 0) and p = (12, 3) it is 1.2, cut to 1, and the distance is measured
        // to (10, 0). Two equal points give length 0, and t = 0 avoids the division.
        double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
}

// The polyline and ezdxf's flattening of the same curve stay within the chordal tolerance of
// each other (each within the tolerance of the true curve), with the same ends.
void ExpectSameCurve(const std::vector<TPoint2>& points, const json& expected,
                     const std::string& what) {
    const double tolerance = expected["tolerance"];
    std::vector<TPoint2> theirs;
    for (const json& p : expected["points"])
        theirs.push_back(Point(p));
    // front() and back() need a point, and the distance needs a segment. A failure here leaves
    // only this function; the calling test goes on.
    ASSERT_GE(points.size(), 2u) << what;
    EXPECT_NEAR(points.front().x, theirs.front().x, 1e-9) << what;
    EXPECT_NEAR(points.front().y, theirs.front().y, 1e-9) << what;
    EXPECT_NEAR(points.back().x, theirs.back().x, 1e-9) << what;
    EXPECT_NEAR(points.back().y, theirs.back().y, 1e-9) << what;
    // Both directions are needed: a polyline that cuts off a bend may have all its own points on
    // the curve, and only the other curve's points then lie too far from it.
    for (const TPoint2& p : points)
        EXPECT_LE(DistanceToPolyline(p, theirs), 2 * tolerance) << what;
    for (const TPoint2& p : theirs)
        EXPECT_LE(DistanceToPolyline(p, points), 2 * tolerance) << what;
}

// The parameter is the fixture's name without extension; the .dxf and the .json are both found
// from it.
class FilesDxfEzdxf : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(FilesDxfEzdxf, MatchesWhatEzdxfReports) {
    const std::string base = std::string(FILES_FIXTURES) + "/" + GetParam();
    std::ifstream in(base + ".json");
    ASSERT_TRUE(in) << base;
    const json expected = json::parse(in);

    TDXFDrawing drawing;
    drawing.Clear();
    ASSERT_TRUE(drawing.ReadDxfFile(base + ".dxf"));

    // Only the layers listed in the JSON are looked up, so further layers in the drawing do not
    // fail the test.
    for (const json& layer : expected["layers"]) {
        const std::string name = layer["name"];
        TLayerDef* found = drawing.Layers.Find(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->ColorIndex, layer["colour_index"].get<int>()) << name;
        EXPECT_EQ(found->Style, layer["style"].get<int>()) << name;
        EXPECT_TRUE(found->Visible);
    }

    std::vector<TDrawObj*> all;
    for (TDrawObj* e : drawing.Entities)
        all.push_back(e);
    const json& entities = expected["entities"];
    // Entities are matched by position, so the reader must keep the order of the file and the
    // counts must agree; indexing a const JSON array past its end is undefined.
    ASSERT_EQ(all.size(), entities.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const json& e = entities[i];
        const std::string type = e["type"];
        const std::string what =
            std::string(GetParam()) + " entity " + std::to_string(i) + " " + type;
        EXPECT_EQ(all[i]->Layer->Name, e["layer"].get<std::string>()) << what;
        if (type == "line") {
            // The cast gives null when the reader made another class of this entity, and the
            // assertion then ends the test before the pointer is used.
            auto* line = dynamic_cast<TLine*>(all[i]);
            ASSERT_TRUE(line) << what;
            ExpectPoint(line->Start(), e["p1"], what);
            ExpectPoint(line->End(), e["p2"], what);
            if (e.contains("width")) {
                EXPECT_NEAR(line->Width, e["width"].get<double>(), Eps) << what;
            }
        } else if (type == "arc") {
            auto* arc = dynamic_cast<TArc*>(all[i]);
            ASSERT_TRUE(arc) << what;
            ExpectPoint(arc->Centre, e["centre"], what);
            EXPECT_NEAR(arc->Radius, e["radius"].get<double>(), Eps) << what;
            // The two programs may give the same direction a full turn apart, hence AngleNear and
            // not a plain difference.
            EXPECT_PRED2(AngleNear, arc->StartAngle, e["start"].get<double>()) << what;
            EXPECT_PRED2(AngleNear, arc->EndAngle, e["end"].get<double>()) << what;
            if (e.contains("width")) {
                EXPECT_NEAR(arc->Width, e["width"].get<double>(), Eps) << what;
            }
        } else if (type == "text") {
            auto* text = dynamic_cast<TText*>(all[i]);
            ASSERT_TRUE(text) << what;
            EXPECT_EQ(text->Text, e["text"].get<std::string>()) << what;
            // Only single-line text has an origin in the JSON; multi-line text has an insertion
            // point and an attachment number.
            if (e.contains("origin")) {
                ExpectPoint(text->Origin, e["origin"], what);
                EXPECT_NEAR(text->Height, e["height"].get<double>(), Eps) << what;
                EXPECT_NEAR(text->Angle, e["angle"].get<double>(), Eps) << what;
            } else {
                // MTEXT: placed from its attachment point to the start of the base line.
                EXPECT_NEAR(text->Height, e["height"].get<double>(), Eps) << what;
                TPoint2 insert{e["insert"][0].get<double>(), e["insert"][1].get<double>()};
                int attachment = e["attachment"];
                // Attachments 1 to 3 are the top row in DXF, so the first base line is expected
                // one text height below the point: y = 50 with height 5 gives 45. For larger
                // numbers it is expected at the point itself.
                double dy = attachment <= 3 ? -text->Height : 0;
                EXPECT_NEAR(text->Origin.x, insert.x, Eps) << what;
                EXPECT_NEAR(text->Origin.y, insert.y + dy, Eps) << what;
            }
        } else if (type == "fill") {
            auto* fill = dynamic_cast<TFill*>(all[i]);
            ASSERT_TRUE(fill) << what;
            ExpectPoint(fill->P1, e["corners"][0], what);
            ExpectPoint(fill->P2, e["corners"][1], what);
            ExpectPoint(fill->P3, e["corners"][2], what);
            ExpectPoint(fill->P4, e["corners"][3], what);
        } else if (type == "polyline") {
            auto* poly = dynamic_cast<TPolyLine*>(all[i]);
            ASSERT_TRUE(poly) << what;
            // Guards front() and back() on the next lines, and also rejects a curve split into
            // fewer than eight chords.
            ASSERT_GE(poly->Points.size(), 9u) << what;
            ExpectPoint(poly->Points.front(), e["first"], what);
            ExpectPoint(poly->Points.back(), e["last"], what);
            // Every point lies on the ellipse.
            const double cx = e["centre"][0], cy = e["centre"][1];
            const double mx = e["major"][0], my = e["major"][1];
            // The major axis is a vector from the centre, so its length is the half axis a, and
            // the ratio gives the other half axis.
            const double a = std::hypot(mx, my), b = a * e["ratio"].get<double>();
            for (const TPoint2& p : poly->Points) {
                // u and v are the point's offsets along the major axis and at right angles to it,
                // which undoes the ellipse's rotation. With centre (0, 0), major axis (0, 10) and
                // ratio 0.5, the point (5, 0) gives u = 0, v = -5 and 0 + 25 / 25 = 1.
                double u = ((p.x - cx) * mx + (p.y - cy) * my) / a;
                double v = (-(p.x - cx) * my + (p.y - cy) * mx) / a;
                EXPECT_NEAR(u * u / (a * a) + v * v / (b * b), 1.0, 1e-9) << what;
            }
        } else if (type == "spline") {
            auto* poly = dynamic_cast<TPolyLine*>(all[i]);
            ASSERT_TRUE(poly) << what;
            ExpectSameCurve(poly->Points, e, what);
        } else if (type == "insert") {
            auto* insert = dynamic_cast<TBlockInsert*>(all[i]);
            ASSERT_TRUE(insert) << what;
            const std::string name = e["block"];
            EXPECT_EQ(insert->BlockName, name) << what;
            ExpectPoint(insert->InsertPoint, e["point"], what);
            EXPECT_NEAR(insert->XScale, e["xscale"].get<double>(), Eps) << what;
            EXPECT_NEAR(insert->YScale, e["yscale"].get<double>(), Eps) << what;
            EXPECT_NEAR(insert->Rotation, e["rotation"].get<double>(), Eps) << what;
            const json& block = expected["blocks"][name];
            TBlockDef* def = drawing.FindBlock(name);
            ASSERT_TRUE(def) << what;
            ExpectPoint(def->BasePoint, block["base"], what);
            // Ellipses in a block become lines, so a block may hold more than ezdxf counts.
            EXPECT_GE(def->Entities.Count(), block["children"].get<int>()) << what;
            // An insert must hold one child for each entity of its definition, whatever number the
            // reader made of the block.
            EXPECT_EQ(insert->Children.Count(), def->Entities.Count()) << what;
        } else {
            // A new type in the fixtures must fail here, or its entities would go unchecked.
            ADD_FAILURE() << "unknown type " << type;
        }
    }

    // Whole maps are compared, so a record type skipped unexpectedly fails just as a missing or
    // miscounted one does.
    std::map<std::string, int> skipped;
    for (const auto& [name, count] : expected["skipped"].items())
        skipped[name] = count.get<int>();
    EXPECT_EQ(drawing.Skipped, skipped);
}

INSTANTIATE_TEST_SUITE_P(Files, FilesDxfEzdxf, testing::Values("ezdxf_r12", "ezdxf_r2000"));

TEST(FilesDxfEzdxfHatch, HatchesSplinesAndLineWeightsMatchEzdxf) {
    const std::string base = std::string(FILES_FIXTURES) + "/ezdxf_hatch";
    std::ifstream in(base + ".json");
    ASSERT_TRUE(in);
    const json expected = json::parse(in);
    TDXFDrawing drawing;
    drawing.Clear();
    ASSERT_TRUE(drawing.ReadDxfFile(base + ".dxf"));
    // The parentheses protect the comma between the template arguments from the macro.
    EXPECT_EQ(drawing.Skipped, (std::map<std::string, int>{}));

    // Looking up a layer that has no entities adds an empty list, which the checks on emptiness
    // and size below then catch.
    std::map<std::string, std::vector<TDrawObj*>> byLayer;
    for (TDrawObj* e : drawing.Entities)
        byLayer[e->Layer->Name].push_back(e);

    // Solid hatches: fills covering ezdxf's area of the boundary (islands taken out).
    for (const auto& [layer, area] : expected["areas"].items()) {
        double sum = 0;
        ASSERT_FALSE(byLayer[layer].empty()) << layer;
        for (TDrawObj* e : byLayer[layer]) {
            auto* fill = dynamic_cast<TFill*>(e);
            ASSERT_TRUE(fill) << layer;
            // Drawn P1, P2, P4, P3: the shoelace area of that outline.
            const TPoint2 q[] = {fill->P1, fill->P2, fill->P4, fill->P3};
            // Twice the signed area, positive when the outline runs counter-clockwise. A unit
            // square from (0, 0) through (1, 0), (1, 1) and (0, 1) gives 2, hence the halving
            // below.
            double a = 0;
            for (int i = 0; i < 4; ++i)
                a += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
            // A fill running the other way would count as negative and could cancel an overlap in
            // the sum; the small margin admits fills with almost no area.
            EXPECT_GE(a, -1e-6) << layer;
            sum += a / 2;
        }
        // The tolerance is relative, 0.2 % of the area: 100 may be off by 0.2. A filled island or
        // overlapping fills would push the sum above it.
        EXPECT_NEAR(sum, area.get<double>(), area.get<double>() * 2e-3) << layer;
    }

    // The ANSI31 pattern: the same lines as ezdxf's own rendering of the hatch.
    const json& pattern = expected["pattern"];
    const std::vector<TDrawObj*>& lines = byLayer["PATTERN"];
    // With equal counts, finding each of ezdxf's lines among ours is enough to notice a line that
    // is missing or misplaced.
    ASSERT_EQ(lines.size(), pattern.size());
    for (const json& theirs : pattern) {
        TPoint2 a = Point(theirs[0]), b = Point(theirs[1]);
        bool found = false;
        for (TDrawObj* e : lines) {
            auto* line = dynamic_cast<TLine*>(e);
            ASSERT_TRUE(line);
            auto near = [](const TPoint2& p, const TPoint2& q) {
                return std::hypot(p.x - q.x, p.y - q.y) < 1e-6;
            };
            // The direction in which a pattern line is drawn does not matter, so its ends may
            // match either way round.
            found = found || (near(line->Start(), a) && near(line->End(), b)) ||
                    (near(line->Start(), b) && near(line->End(), a));
        }
        EXPECT_TRUE(found) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }

    // The rational spline against ezdxf's flattening.
    ASSERT_EQ(byLayer["CURVE"].size(), 1u);
    auto* curve = dynamic_cast<TPolyLine*>(byLayer["CURVE"][0]);
    ASSERT_TRUE(curve);
    ExpectSameCurve(curve->Points, expected["spline"], "spline");

    // Line weights of entities and layers as widths.
    EXPECT_NEAR(drawing.Layers.Find("HEAVY")->Width, 0.5, Eps);
    // Collected from the drawing and not from byLayer, because the expected widths follow the
    // file's order across both layers.
    std::vector<TDrawObj*> weighted;
    for (TDrawObj* e : drawing.Entities)
        if (e->Layer->Name == "HEAVY" || e->Layer->Name == "THIN")
            weighted.push_back(e);
    ASSERT_EQ(weighted.size(), expected["widths"].size());
    for (size_t i = 0; i < weighted.size(); ++i) {
        const json& w = expected["widths"][i];
        EXPECT_EQ(weighted[i]->Layer->Name, w["layer"].get<std::string>()) << i;
        EXPECT_NEAR(weighted[i]->Width, w["width"].get<double>(), Eps)
            << i << " " << w["type"].get<std::string>();
    }
    // Sources counts the entities made from a record type, not the records: here the fills of
    // three layers plus the pattern's lines. The cast avoids comparing signed with unsigned
    // numbers.
    EXPECT_EQ(drawing.Sources["HATCH"],
              static_cast<long long>(byLayer["ISLAND"].size() + byLayer["BULGE"].size() +
                                     byLayer["EDGES"].size() + lines.size()));
    EXPECT_EQ(drawing.Sources["SPLINE"], 1);
}
