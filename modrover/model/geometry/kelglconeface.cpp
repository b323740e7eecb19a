/*
 * Draws a curved side surface as one quad strip, either between two arcs of a single loop or
 * between two full circles in a loop each; other arrangements draw nothing. The sign of second
 * picks which way the surface faces. Write stores the surface's numbers and then its loops, while
 * Pick never reports a hit.
 */
#include "kelglconeface.h"

#include <cmath>

#include "kelglarcedge.h"
#include "keltessellator.h"
#include "mrvbytes.h"
#include "primitivesink.h"

void KelGLConeFace::Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                              const KelVector& Z) {
    KelGLFace::Transform(origin, X, Y, Z);
    axisPoint = kel::MapPoint(axisPoint, origin, X, Y, Z);
}

namespace {
// The loop's only edge when it is a full-circle arc.
const KelGLArcEdge* SingleCircle(const KelGLLoop* loop) {
    // The count is tested first so that Edge(0) exists, and IsArc before the downcast.
    if (loop->EdgeCount() != 1 || !loop->Edge(0)->IsArc())
        return nullptr;
    const auto* arc = static_cast<const KelGLArcEdge*>(loop->Edge(0));
    return arc->IsFullCircle() ? arc : nullptr;
}
} // namespace

void KelGLConeFace::Draw(KelFaceTessellator& tess) const {
    KelPrimitiveSink& sink = tess.Sink();
    const bool inward = second < 0.0;
    if (LoopCount() == 1) {
        // Between two arcs of the one loop: the first arc's points swept to the second arc.
        const KelGLLoop* loop = Loop(0);
        int firstIndex = -1;
        const KelGLArcEdge* arcs[2] = {nullptr, nullptr};
        int count = 0;
        for (int i = 0; i < loop->EdgeCount(); ++i) {
            if (!loop->Edge(i)->IsArc())
                continue;
            // Further arcs are counted but not stored, so a third one cannot overrun the array and
            // still makes the face be skipped below.
            if (count < 2)
                arcs[count] = static_cast<const KelGLArcEdge*>(loop->Edge(i));
            if (count == 0)
                firstIndex = i;
            ++count;
        }
        if (count != 2)
            return;
        const bool sense = loop->Sense(firstIndex);
        std::vector<KelVector> p;
        p.reserve(KelGLArcEdge::kSegments + 1);
        arcs[0]->Tessellate(sense, p);
        // Tessellate stops one point short, so the arc's last point in the loop's direction is
        // added here.
        p.push_back(sense ? arcs[0]->EndPoint() : arcs[0]->StartPoint());
        // Only the centre of the second arc is used. The far side is the first arc shifted by s,
        // so both arcs are taken to have the same radius and extent.
        const KelVector s = arcs[1]->centre - arcs[0]->centre;
        // An invented point before the first gives the first normal a chord to work from. It
        // mirrors p[1] through p[0]: coordinates 10 and 11 give 9, so the first chord equals the
        // second.
        KelVector a = 2.0 * p[0] - p[1];
        sink.Begin(KelPrimitive::QuadStrip);
        for (const KelVector& b : p) {
            const KelVector c = b + s;
            const KelVector m = KelVector::Cross(b - a, s).Normalised();
            // The vertex order is swapped together with the normal, so that winding and lighting
            // agree on the outer side; change both or neither.
            if (inward) {
                sink.Normal(m);
                sink.Vertex(c);
                sink.Vertex(b);
            } else {
                sink.Normal(-m);
                sink.Vertex(b);
                sink.Vertex(c);
            }
            a = b;
        }
        sink.End();
        return;
    }
    if (LoopCount() == 2) {
        // Between two full circles, possibly of different radii (a frustum).
        const KelGLArcEdge* arc1 = SingleCircle(Loop(0));
        const KelGLArcEdge* arc2 = SingleCircle(Loop(1));
        if (arc1 == nullptr || arc2 == nullptr)
            return;
        const double r1 = arc1->radius, r2 = arc2->radius;
        const KelVector c1 = arc1->centre, c2 = arc2->centre;
        // The sweep turns about the line from the first centre to the second, not the arc's own
        // axis, so the centres must differ.
        const KelVector w = (c2 - c1).Normalised();
        const KelVector x = (arc1->StartPoint() - c1).Normalised();
        const KelVector y = KelVector::Cross(w, x);
        const double step = 2.0 * kel::Pi() / kQuads;
        // Starting one step before angle 0 gives the first pair a real chord for its normal.
        KelVector prev = c1 + r1 * (std::cos(-step) * x + std::sin(-step) * y);
        sink.Begin(KelPrimitive::QuadStrip);
        // The upper bound is included: kQuads quads need kQuads + 1 pairs, the last back at the
        // starting angle to close the strip.
        for (int h = 0; h <= kQuads; ++h) {
            const double t = step * h;
            const KelVector radial = std::cos(t) * x + std::sin(t) * y;
            const KelVector b = c1 + r1 * radial;
            const KelVector d = c2 + r2 * radial;
            // Taking the second edge to d, on the other circle, tilts the normal with the slope
            // when the radii differ.
            const KelVector m = KelVector::Cross(b - prev, d - prev).Normalised();
            if (inward) {
                sink.Normal(-m);
                sink.Vertex(b);
                sink.Vertex(d);
            } else {
                sink.Normal(m);
                sink.Vertex(d);
                sink.Vertex(b);
            }
            prev = b;
        }
        sink.End();
    }
}

std::unique_ptr<KelGLFace> KelGLConeFace::Clone() const {
    // Only the surface's own numbers are passed on; the loops are not copied here.
    return std::make_unique<KelGLConeFace>(axisPoint, normal, first, second);
}

bool KelGLConeFace::Pick(const KelVector& /*origin*/, const KelVector& /*direction*/,
                         KelVector& /*hit*/, std::unique_ptr<KelGLLoop>& /*hole*/) const {
    return false;
}

void KelGLConeFace::Write(MrvByteWriter& out, const KelGeometryIndex& index) const {
    // The clash list in the model file starts with the same letter, so a reader tells them apart
    // by where they occur.
    out.Tag('C');
    out.Double(axisPoint.x);
    out.Double(axisPoint.y);
    out.Double(axisPoint.z);
    out.Float(normal.x);
    out.Float(normal.y);
    out.Float(normal.z);
    out.Float(first);
    out.Float(second);
    WriteLoops(out, index);
}
