#pragma once
// Builders of sample models: solids extruded from profiles of lines and arcs, a small steel frame
// and a large synthetic model for benchmarks.

#include <vector>

class KelGLSolid;
class KelModelDoc;

// One segment of a closed profile in the XY plane: from (x, y) to the next segment's start, a
// straight line or an anticlockwise arc about (cx, cy). A profile of one arc is a full circle.
struct SampleSegment {
    double x = 0.0;
    double y = 0.0;
    bool arc = false;
    double cx = 0.0;
    double cy = 0.0;
};
using SampleProfile = std::vector<SampleSegment>;

// Adds to the solid the faces of the outer profile (anticlockwise) with holes (anticlockwise as
// well), extruded along z from 0 to depth. Every edge is used forward by exactly one loop.
void ExtrudeProfile(KelGLSolid& solid, const SampleProfile& outer,
                    const std::vector<SampleProfile>& holes, double depth);

// An I-section of depth h, flange width b, web thickness tw and flange thickness tf, centred.
SampleProfile ISectionProfile(double h, double b, double tw, double tf);
// A rectangle from (x0, y0) to (x1, y1).
SampleProfile RectangleProfile(double x0, double y0, double x1, double y1);
SampleProfile CircleProfile(double cx, double cy, double r);
// A slotted hole: straight length along x between the centres of its round ends.
SampleProfile SlotProfile(double cx, double cy, double length, double r);

// The small steel frame: columns and beams, base plates with bolt holes and a slot, cleats,
// bolt groups, welds, a curved member, two assemblies, a grid, two clashes, two view records and
// the Phase and Layer attributes. Drawings are looked for in "kdw" beside the model.
void BuildSampleFrame(KelModelDoc& doc);

// A synthetic model of about `bodies` bodies: members, plates, bolt groups and welds in equal
// numbers, marks and bolts shared; with `uniqueSolids` every body has a solid of its own (the
// same shapes, each made once per body).
void BuildLargeModel(KelModelDoc& doc, int bodies, bool uniqueSolids = false);
