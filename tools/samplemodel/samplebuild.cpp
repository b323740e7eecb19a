/*
 * Builds sample models straight into a document object. A profile, a closed run of lines and arcs,
 * passes through ExtrudeProfile, which makes its vertices and edges once and joins them into caps
 * and side faces; marks, bolts and welds get their shapes this way. Both model builders clear the
 * document, create solids, place bodies that refer to them, then add assemblies and views and
 * index the attributes last. Members must exist before the plates, welds and bolt groups that
 * point at them. Objects are made with new and passed on as raw pointers.
 */
#include "samplebuild.h"

#include <cmath>
#include <string>

#include "kelattriblist.h"
#include "kelglarcedge.h"
#include "kelglassembly.h"
#include "kelglclash.h"
#include "kelglfittings.h"
#include "kelglgrid.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "kelviewparams.h"
#include "modeldoc.h"

namespace {

// Index i in each vector belongs to profile point i: edge i runs from point i to the next one, and
// vertical i joins bottom[i] to top[i]. Caps and sides take their edges from here, so neighbouring
// faces share the same edge objects. The verticals stay empty for a profile of one segment.
struct Ring {
    std::vector<KelGLVertex*> bottom, top;
    std::vector<KelGLEdge*> bottomEdges, topEdges, verticals;
};

// The radius is measured from the segment's start to its centre, so the segment's end must lie at
// that same distance. The axis is +z, which makes the arc anticlockwise from a to b.
KelGLEdge* MakeEdge(const SampleSegment& seg, KelGLVertex* a, KelGLVertex* b, double z) {
    if (!seg.arc)
        return new KelGLEdge(a, b);
    const double r = std::hypot(seg.x - seg.cx, seg.y - seg.cy);
    return new KelGLArcEdge(a, b, KelVector(seg.cx, seg.cy, z), KelVector(0, 0, 1), r);
}

Ring MakeRing(const SampleProfile& p, double depth) {
    Ring ring;
    const std::size_t n = p.size();
    for (const SampleSegment& s : p) {
        ring.bottom.push_back(new KelGLVertex(s.x, s.y, 0.0));
        ring.top.push_back(new KelGLVertex(s.x, s.y, depth));
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The last segment closes onto point 0. With one segment j equals i, so the edge starts
        // and ends at the same vertex, as a full circle does.
        const std::size_t j = (i + 1) % n;
        ring.bottomEdges.push_back(MakeEdge(p[i], ring.bottom[i], ring.bottom[j], 0.0));
        ring.topEdges.push_back(MakeEdge(p[i], ring.top[i], ring.top[j], depth));
        // A full circle has no corners, so its wall gets no vertical edge; AddSides relies on the
        // same n == 1 test.
        if (n > 1)
            ring.verticals.push_back(new KelGLEdge(ring.bottom[i], ring.top[i]));
    }
    return ring;
}

// Side faces of one ring; `hole` turns them to face into the hole.
void AddSides(KelGLSolid& solid, const SampleProfile& p, const Ring& ring, bool hole) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const SampleSegment& s = p[i];
        const std::size_t j = (i + 1) % n;
        KelGLFace* face = nullptr;
        if (s.arc) {
            // One curved face covers the whole arc. A hole passes its last radius negated, the
            // counterpart of the negated normal on a flat side.
            const double r = std::hypot(s.x - s.cx, s.y - s.cy);
            face =
                new KelGLConeFace(KelVector(s.cx, s.cy, 0.0), KelVector(0, 0, 1), r, hole ? -r : r);
        } else {
            // The edge direction turned clockwise by 90 degrees points out of an anticlockwise
            // profile: dx = 1, dy = 0 gives (0, -1), below a bottom edge. Neighbouring points must
            // differ, since len is a divisor.
            const double dx = p[j].x - s.x, dy = p[j].y - s.y;
            const double len = std::hypot(dx, dy);
            const KelVector out(dy / len, -dx / len, 0.0);
            face = new KelGLFace(hole ? -out : out);
        }
        solid.AddFace(face);
        // The wall of a full circle is bounded by two separate closed loops, one at each end,
        // instead of one loop of four edges. They run in opposite directions, each against the cap
        // that uses the same edge.
        if (n == 1) {
            auto* a = new KelGLLoop;
            a->AddEdge(ring.bottomEdges[0], !hole);
            face->AddLoop(a);
            auto* b = new KelGLLoop;
            b->AddEdge(ring.topEdges[0], hole);
            face->AddLoop(b);
            continue;
        }
        auto* loop = new KelGLLoop;
        // The outer wall goes along the bottom, up at j, back along the top and down at i. The
        // hole wall takes the reverse path. Each vertical is thus used once forward and once
        // backward by the two walls that meet at it.
        if (!hole) {
            loop->AddEdge(ring.bottomEdges[i], true);
            loop->AddEdge(ring.verticals[j], true);
            loop->AddEdge(ring.topEdges[i], false);
            loop->AddEdge(ring.verticals[i], false);
        } else {
            loop->AddEdge(ring.bottomEdges[i], false);
            loop->AddEdge(ring.verticals[i], true);
            loop->AddEdge(ring.topEdges[i], true);
            loop->AddEdge(ring.verticals[j], false);
        }
        face->AddLoop(loop);
    }
}

// Going backward needs both changes, the edges in reverse order and each one flipped, or they
// would not join end to end: e0, e1, e2 become e2, e1, e0, all reversed.
KelGLLoop* CapLoop(const std::vector<KelGLEdge*>& edges, bool forward) {
    auto* loop = new KelGLLoop;
    if (forward) {
        for (KelGLEdge* e : edges)
            loop->AddEdge(e, true);
    } else {
        for (auto it = edges.rbegin(); it != edges.rend(); ++it)
            loop->AddEdge(*it, false);
    }
    return loop;
}

} // namespace

// All rings are made before any face, because caps and walls must refer to the same edges. Hole
// loops run opposite to the outer loop on each cap, and the bottom cap reverses both. Depth must
// be positive for the normals to point outwards. The base plate below gets 14 faces: 2 caps, 4
// outer walls, 4 round holes and 4 slot walls.
void ExtrudeProfile(KelGLSolid& solid, const SampleProfile& outer,
                    const std::vector<SampleProfile>& holes, double depth) {
    const Ring outerRing = MakeRing(outer, depth);
    std::vector<Ring> holeRings;
    for (const SampleProfile& h : holes)
        holeRings.push_back(MakeRing(h, depth));

    auto* top = new KelGLFace(KelVector(0, 0, 1));
    solid.AddFace(top);
    top->AddLoop(CapLoop(outerRing.topEdges, true));
    for (const Ring& r : holeRings)
        top->AddLoop(CapLoop(r.topEdges, false));

    auto* bottom = new KelGLFace(KelVector(0, 0, -1));
    solid.AddFace(bottom);
    bottom->AddLoop(CapLoop(outerRing.bottomEdges, false));
    for (const Ring& r : holeRings)
        bottom->AddLoop(CapLoop(r.bottomEdges, true));

    AddSides(solid, outer, outerRing, false);
    for (std::size_t i = 0; i < holes.size(); ++i)
        AddSides(solid, holes[i], holeRings[i], true);
}

// Twelve straight segments, anticlockwise from the lower left corner, with square corners where
// web and flange meet. For the column, 203.2 by 203.6 with web 7.2 and flange 11, x is 101.8, y is
// 101.6, w is 3.6, and the lower flange ends at -90.6.
SampleProfile ISectionProfile(double h, double b, double tw, double tf) {
    const double x = b / 2, y = h / 2, w = tw / 2;
    const double pts[12][2] = {{-x, -y},     {x, -y},      {x, -y + tf},  {w, -y + tf},
                               {w, y - tf},  {x, y - tf},  {x, y},        {-x, y},
                               {-x, y - tf}, {-w, y - tf}, {-w, -y + tf}, {-x, -y + tf}};
    SampleProfile p;
    for (const auto& q : pts)
        p.push_back({q[0], q[1]});
    return p;
}

SampleProfile RectangleProfile(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The single arc starts at the rightmost point, from which MakeEdge recovers r as the distance to
// the centre.
SampleProfile CircleProfile(double cx, double cy, double r) {
    return {{cx + r, cy, true, cx, cy}};
}

// The overall length is length + 2r. For the base plate's slot (0, 150, 60, 11) the arc centres
// are at x = -30 and 30, the straight sides at y = 139 and 161, and the slot is 82 long.
SampleProfile SlotProfile(double cx, double cy, double length, double r) {
    const double a = cx - length / 2, b = cx + length / 2;
    return {{a, cy - r}, {b, cy - r, true, b, cy}, {b, cy + r}, {a, cy + r, true, a, cy}};
}

namespace {

// Placements: local z along the given world axis.
struct Frame {
    // World directions of local x and y. They must be unit length and perpendicular, since Place
    // takes local z as their cross product.
    KelVector x, y;
};
const Frame kUp{{1, 0, 0}, {0, 1, 0}};
// Local y points up here, so an I-section lying along x has its depth vertical. In kAlongY it is
// local x that points up.
const Frame kAlongX{{0, 1, 0}, {0, 0, 1}};
const Frame kAlongY{{0, 0, 1}, {1, 0, 0}};

void Place(KelGLBody& b, const KelVector& origin, const Frame& f) {
    b.SetPlacement(origin, f.x, f.y, KelVector::Cross(f.x, f.y));
}

// The mark is listed in the document without any faces; the caller extrudes its shape into it
// afterwards.
KelGLMark* NewMark(KelModelDoc& doc, const std::string& mark, const std::string& size,
                   const std::string& grade) {
    auto* m = new KelGLMark(mark, size, grade);
    doc.solids.push_back(m);
    return m;
}

// The shape is a plain cylinder over the full length, with no head or nut. Grip is only recorded
// and does not affect the geometry.
KelGLBolt* NewBolt(KelModelDoc& doc, double diameter, double grip, double length,
                   const std::string& type) {
    auto* b = new KelGLBolt;
    b->diameter = static_cast<float>(diameter);
    b->grip = static_cast<float>(grip);
    b->length = static_cast<float>(length);
    b->grade = "8.8";
    b->type = type;
    ExtrudeProfile(*b, CircleProfile(0, 0, diameter / 2), {}, length);
    doc.solids.push_back(b);
    return b;
}

// The mark is shared, not copied, so many members can show one solid; position and attributes
// belong to the member alone.
KelGLMember* AddMember(KelModelDoc& doc, int number, KelGLMark* mark, const KelVector& at,
                       const Frame& f, const std::string& phase, const std::string& layer) {
    auto* m = new KelGLMember(number);
    m->SetSolid(mark);
    Place(*m, at, f);
    m->SetColour(0.8f, 0.2f, 0.2f);
    m->AddAttribute("Phase", phase);
    m->AddAttribute("Layer", layer);
    doc.bodies.push_back(m);
    return m;
}

// A right-angled triangle with both legs equal, extruded along the weld. Each call adds another
// solid to the document, even for equal sizes.
KelGLSolid* WeldSolid(KelModelDoc& doc, double leg, double length) {
    auto* s = new KelGLSolid;
    ExtrudeProfile(*s, {{0, 0}, {leg, 0}, {0, leg}}, {}, length);
    doc.solids.push_back(s);
    return s;
}

} // namespace

void BuildSampleFrame(KelModelDoc& doc) {
    // Clearing first lets a document that already holds a model be reused without mixing the two.
    doc.DeleteContents();
    doc.version = KelModelDoc::kVersion;
    doc.imperial = false;
    doc.inchFraction = 16.0;
    doc.drawingFolder = "kdw";
    doc.shaftPrefix = "S_";
    doc.groundElevation = -150.0;

    const double height = 4000, spanX = 6000, spanY = 5000;
    const double xs[2] = {0, spanX}, ys[2] = {0, spanY};

    // Columns share one mark and one solid; so do the beams of each direction.
    KelGLMark* column = NewMark(doc, "C1", "UC203x203x46", "S355");
    ExtrudeProfile(*column, ISectionProfile(203.2, 203.6, 7.2, 11.0), {}, height);
    KelGLMark* beamX = NewMark(doc, "B1", "UB406x178x54", "S355");
    ExtrudeProfile(*beamX, ISectionProfile(402.6, 177.7, 7.7, 10.9), {}, spanX);
    KelGLMark* beamY = NewMark(doc, "B2", "UB356x171x45", "S275");
    ExtrudeProfile(*beamY, ISectionProfile(351.4, 171.1, 7.0, 9.7), {}, spanY);
    KelGLMark* curvedPiece = NewMark(doc, "R1", "CHS168x8", "S355");
    ExtrudeProfile(*curvedPiece, CircleProfile(0, 0, 84), {}, 1000);
    KelGLMark* unmarked = NewMark(doc, "-", "FL100x10", "S275");
    ExtrudeProfile(*unmarked, RectangleProfile(-50, -5, 50, 5), {}, 2000);

    std::vector<KelGLMember*> columns;
    // Numbers run on through all members: columns 1 to 4, beams 5 to 8, curved pieces 9 to 11,
    // bracing 12. The columns are stored with y changing fastest, so entries 0 and 1 both stand at
    // x = 0.
    int number = 1;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            columns.push_back(AddMember(doc, number++, column, {xs[i], ys[j], 0}, kUp,
                                        i == 0 ? "1" : "2", "Columns"));
    std::vector<KelGLMember*> beams;
    for (int j = 0; j < 2; ++j)
        beams.push_back(
            AddMember(doc, number++, beamX, {0, ys[j], height - 200}, kAlongX, "1", "Roof"));
    for (int i = 0; i < 2; ++i)
        beams.push_back(
            AddMember(doc, number++, beamY, {xs[i], 0, height - 200}, kAlongY, "2", "Roof"));
    // A curved member of three pieces over the first bay.
    std::vector<KelGLMember*> pieces;
    // Each piece is straight and 1000 long, so the three cover x from 1000 to 4000 end to end;
    // only the middle one is raised, by 300.
    for (int k = 0; k < 3; ++k)
        pieces.push_back(AddMember(doc, number++, curvedPiece,
                                   {1000.0 + 1000.0 * k, 2500, height + 300.0 * (k == 1)}, kAlongX,
                                   "2", "Roof"));
    AddMember(doc, number++, unmarked, {3000, 0, 1000}, kAlongY, "1", "Bracing");

    // Base plates with four bolt holes and a slot, shopped to the columns.
    KelGLMark* basePlate = NewMark(doc, "BP1", "PL400x20", "S275");
    // The hole centres at 140 either side match the offset and the 280 pitch of the bolt groups
    // placed below, so change them together.
    ExtrudeProfile(*basePlate, RectangleProfile(-200, -200, 200, 200),
                   {CircleProfile(-140, -140, 11), CircleProfile(140, -140, 11),
                    CircleProfile(-140, 140, 11), CircleProfile(140, 140, 11),
                    SlotProfile(0, 150, 60, 11)},
                   20);
    KelGLMark* cleat = NewMark(doc, "CL1", "L100x100x10", "S275");
    ExtrudeProfile(*cleat, {{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 100}, {0, 100}}, {}, 250);
    KelGLMark* dummy = NewMark(doc, "Dummy", "PL10", "S275");
    ExtrudeProfile(*dummy, RectangleProfile(0, 0, 150, 100), {}, 10);
    // The base plates and the cleats use one bolt.
    KelGLBolt* bolt = NewBolt(doc, 20, 40, 80, "HSFG");

    // Plate, weld and bolts at one column share a joint number, 100 to 103. The cleats take 104
    // and 105, and the packer and the last bolt group share 106.
    int joint = 100;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        KelGLMember* col = columns[c];
        const KelVector at = col->Origin();
        auto* plate = new KelGLPlate;
        plate->SetSolid(basePlate);
        plate->joint = joint;
        plate->member = col;
        plate->shop = true;
        plate->length = 400;
        plate->SetColour(0.2f, 0.6f, 0.2f);
        // Lowered by the plate's thickness of 20, so its top face meets the column's foot at z =
        // 0.
        Place(*plate, {at.x, at.y, -20}, kUp);
        doc.bodies.push_back(plate);

        auto* weld = new KelGLWeld;
        weld->SetSolid(WeldSolid(doc, 6, 200));
        weld->joint = joint;
        weld->member = col;
        weld->specification = "6 FW";
        weld->size = 6;
        weld->SetColour(0.9f, 0.9f, 0.1f);
        Place(*weld, {at.x - 100, at.y - 101.8, 0}, kAlongX);
        doc.bodies.push_back(weld);

        auto* group = new KelGLBoltGroup;
        group->SetSolid(bolt);
        group->joint = joint;
        group->member = col;
        group->numberX = 2;
        group->numberY = 2;
        group->pitchX = 280;
        group->pitchY = 280;
        group->SetColour(0.3f, 0.3f, 0.3f);
        // The bolts start at -40 and are 80 long, so they pass through the plate, which lies from
        // -20 to 0.
        Place(*group, {at.x - 140, at.y - 140, -40}, kUp);
        doc.bodies.push_back(group);
        ++joint;
    }
    // Cleats at the beam ends: shopped on the first beam, loose on the second, one "Dummy".
    for (int k = 0; k < 2; ++k) {
        auto* c = new KelGLCleat;
        c->SetSolid(cleat);
        c->joint = joint++;
        c->member = beams[static_cast<std::size_t>(k)];
        c->shop = k == 0;
        c->SetColour(0.2f, 0.2f, 0.8f);
        Place(*c, {120, ys[k] + 10, height - 450}, kUp);
        doc.bodies.push_back(c);
    }
    auto* packer = new KelGLPlate;
    packer->SetSolid(dummy);
    packer->joint = joint;
    packer->member = beams[2];
    packer->length = 150;
    Place(*packer, {-75, 1000, height - 420}, kUp);
    doc.bodies.push_back(packer);
    auto* cleatBolts = new KelGLBoltGroup;
    cleatBolts->SetSolid(bolt);
    cleatBolts->joint = joint++;
    cleatBolts->member = beams[0];
    cleatBolts->numberX = 1;
    cleatBolts->numberY = 3;
    cleatBolts->pitchY = 70;
    Place(*cleatBolts, {150, 10, height - 400}, kAlongY);
    doc.bodies.push_back(cleatBolts);

    auto* curve = new KelGLCurve("R1");
    for (KelGLMember* p : pieces)
        curve->AddSegment(p);
    doc.curves.push_back(curve);

    auto* a1 = new KelGLAssembly("A1");
    a1->AddMember(columns[0]);
    a1->AddMember(columns[1]);
    doc.assemblies.push_back(a1);
    auto* a2 = new KelGLAssembly("A2");
    for (KelGLMember* b : beams)
        a2->AddMember(b);
    doc.assemblies.push_back(a2);
    // Fittings shopped to the assemblies' members travel with them.
    for (KelGLBody* b : doc.bodies) {
        // Stays null for members, bolt groups and fittings not shopped, which are therefore left
        // out. Welds have no such condition. A1 receives the base plates and welds of its two
        // columns. The loop needs the bodies and the assemblies' members to be in place already.
        const KelGLMember* m = nullptr;
        if (b->IsPlate() && static_cast<KelGLPlate*>(b)->shop)
            m = static_cast<KelGLPlate*>(b)->member;
        else if (b->IsCleat() && static_cast<KelGLCleat*>(b)->shop)
            m = static_cast<KelGLCleat*>(b)->member;
        else if (b->IsWeld())
            m = static_cast<KelGLWeld*>(b)->member;
        for (KelGLAssembly* a : doc.assemblies)
            if (m && a->ContainsMember(m))
                a->AddFitting(b);
    }

    doc.grid = new KelGLGrid(0.5f, 0.5f, 0.5f, true);
    // Grid lines run through the column positions and extend 1000 beyond the frame at both ends.
    doc.grid->AddLine("A", {0, -1000, 0}, {0, spanY + 1000, 0});
    doc.grid->AddLine("B", {spanX, -1000, 0}, {spanX, spanY + 1000, 0});
    doc.grid->AddLine("1", {-1000, 0, 0}, {spanX + 1000, 0, 0});
    doc.grid->AddLine("2", {-1000, spanY, 0}, {spanX + 1000, spanY, 0});

    // Both points lie at beam level, 3800, on opposite corner columns where two beams meet the
    // column.
    doc.clashes.push_back(new KelGLClash("Clash 1", {0, 0, height - 200}));
    doc.clashes.push_back(new KelGLClash("Clash 2", {spanX, spanY, height - 200}));

    auto* iso = new KelViewParams;
    iso->target = {spanX / 2, spanY / 2, height / 2};
    iso->eye = {spanX * 2, -spanY, height * 3};
    iso->up = {0, 0, 1};
    iso->halfExtent = 5000;
    iso->distance = 15000;
    iso->nearPlane = 100;
    iso->farPlane = 50000;
    iso->axisShown = true;
    iso->groundShown = true;
    iso->groundColour = 0x00C800;
    doc.viewRecords.push_back(iso);
    // Copying keeps the target, extents and clipping planes of the first view; only what differs
    // is set afterwards.
    auto* plan = new KelViewParams(*iso);
    plan->eye = {spanX / 2, spanY / 2, height * 4};
    // This view looks straight down, so z cannot serve as the up direction and y takes its place.
    plan->up = {0, 1, 0};
    plan->graded = true;
    plan->gradedBottomColour = 0x000000;
    plan->left = 10;
    plan->top = 20;
    plan->right = 610;
    plan->bottom = 420;
    doc.viewRecords.push_back(plan);
    doc.BuildAttributeIndex();
}

void BuildLargeModel(KelModelDoc& doc, int bodies, bool uniqueSolids) {
    doc.DeleteContents();
    doc.version = KelModelDoc::kVersion;
    doc.inchFraction = 16.0;
    doc.drawingFolder = "kdw";
    // The division drops the remainder: 10 bodies give 2 of each kind, 8 in all, and fewer than 4
    // give none, though marks and bolts are still made.
    const int perKind = bodies / 4;
    constexpr int kMarks = 50;
    // Shared marks are made once; unique ones once per body, in the shared ones' shapes.
    const int marks = uniqueSolids ? std::max(perKind, kMarks) : kMarks;
    std::vector<KelGLMark*> memberMarks, plateMarks;
    for (int i = 0; i < marks; ++i) {
        KelGLMark* m = NewMark(doc, "M" + std::to_string(i), "UB305x165x40", "S355");
        // The remainder keeps lengths within 3000 to 7900 however many marks there are, so unique
        // mark 50 has the same shape as mark 0.
        ExtrudeProfile(*m, ISectionProfile(303.4, 165, 6, 10.2), {}, 3000.0 + 100 * (i % kMarks));
        memberMarks.push_back(m);
    }
    std::vector<KelGLMember*> members;
    auto* assembly = new KelGLAssembly("LA");
    doc.assemblies.push_back(assembly);
    for (int i = 0; i < perKind; ++i) {
        // Members fill rows of 100, then layers of 100 rows, each layer 3500 higher. Member index
        // 24999 lands at x = 396000, y = 196000, z = 7000.
        const double x = 4000.0 * (i % 100), y = 4000.0 * ((i / 100) % 100);
        const double z = 3500.0 * (i / 10000);
        KelGLMember* m =
            AddMember(doc, i + 1, memberMarks[static_cast<std::size_t>(i % marks)], {x, y, z},
                      i % 2 ? kUp : kAlongX, std::to_string(i % 7), i % 2 ? "Columns" : "Beams");
        members.push_back(m);
        // Only every thousandth member joins the assembly, 25 of them when there are 25000.
        if (i % 1000 == 0)
            assembly->AddMember(m);
    }
    for (int i = 0; i < marks; ++i) {
        KelGLMark* m = NewMark(doc, "P" + std::to_string(i), "PL300x15", "S275");
        ExtrudeProfile(*m, RectangleProfile(-150, -150, 150, 150 + i % kMarks),
                       {CircleProfile(-100, -100, 11), CircleProfile(100, 100, 11)}, 15);
        plateMarks.push_back(m);
    }
    KelGLBolt* bolts[3] = {NewBolt(doc, 16, 30, 60, "BOLT"), NewBolt(doc, 20, 40, 80, "BOLT"),
                           NewBolt(doc, 24, 50, 100, "HSFG")};
    for (int i = 0; i < perKind; ++i) {
        // Plate, bolt group and weld number i all attach to member i, so the loop above must have
        // finished.
        KelGLMember* m = members[static_cast<std::size_t>(i)];
        const KelVector at = m->Origin();
        auto* p = new KelGLPlate;
        p->SetSolid(plateMarks[static_cast<std::size_t>(i % marks)]);
        p->joint = i;
        p->member = m;
        p->shop = i % 2 == 0;
        Place(*p, {at.x, at.y, at.z - 15}, kUp);
        doc.bodies.push_back(p);
        auto* g = new KelGLBoltGroup;
        if (uniqueSolids) {
            // A model file shares one bolt among the groups whose grip differs by less than
            // 0.01, so each group's bolt has a grip of its own.
            const int k = i % 3;
            // Sizes repeat the three shared bolts, while the grip grows by 0.02 each time the same
            // size returns, twice the 0.01 limit. For i = 7, k is 1 and the grip is 40 + 0.02 * 2
            // = 40.04.
            g->SetSolid(NewBolt(doc, 16 + 4 * k, 30 + 10 * k + 0.02 * (i / 3), 60 + 20 * k,
                                k == 2 ? "HSFG" : "BOLT"));
        } else {
            g->SetSolid(bolts[i % 3]);
        }
        g->joint = i;
        g->member = m;
        g->numberX = 2;
        g->numberY = 2;
        g->pitchX = 200;
        g->pitchY = 200;
        Place(*g, {at.x - 100, at.y - 100, at.z - 30}, kUp);
        doc.bodies.push_back(g);
        auto* w = new KelGLWeld;
        // Welds get a new solid each in both modes; uniqueSolids changes only marks and bolts.
        w->SetSolid(WeldSolid(doc, 6, 150));
        w->joint = i;
        w->member = m;
        w->specification = "6 FW";
        w->size = 6;
        Place(*w, {at.x, at.y, at.z}, kAlongX);
        doc.bodies.push_back(w);
    }
    auto* view = new KelViewParams;
    // Close to the middle of a full layer, which spans 0 to 396000 in x and y.
    view->target = {200000, 200000, 0};
    view->eye = {600000, -200000, 300000};
    view->up = {0, 0, 1};
    view->halfExtent = 300000;
    view->distance = 700000;
    view->nearPlane = 100;
    view->farPlane = 2000000;
    doc.viewRecords.push_back(view);
    doc.BuildAttributeIndex();
}
