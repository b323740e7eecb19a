// HATCH and SPLINE records of the DXF reader.
#include "drawdxf.h"
#include "dxfhatch.h"
#include "dxfspline.h"
#include "stringutils.h"

// Each pair goes both to the attribute handler and to the hatch reader, so Current is settled
// before the first entity is made. The record then ends as solid fills, as clipped pattern lines,
// as its bare boundary, or as a count in Skipped.
void TDXFDrawing::ReadHatch() {
    THatchReader hatch;
    while (NextPair() && Code() != 0) {
        HandleAttribute(Code());
        hatch.Feed(Code(), pairs_->Value());
    }
    hatch.Finish();
    if (hatch.junk || hatch.rings.empty()) {
        ++Skipped["HATCH"];
        return;
    }
    // The boundary lies in the plane of the hatch's extrusion at its elevation.
    collector_.Reset();
    collector_.extrusion = {hatch.extrusion[0], hatch.extrusion[1], hatch.extrusion[2]};
    const bool ocs = collector_.HasExtrusion();
    // Without an extrusion a point passes through unchanged. Otherwise it is lifted to the hatch's
    // elevation, turned into world space and flattened again by dropping z.
    auto world = [&](const TPoint2& p) {
        if (!ocs)
            return p;
        TDxfPoint3 w = collector_.PointToWorld({p.x, p.y, hatch.elevation});
        return TPoint2{w.x, w.y};
    };
    if (hatch.solid) {
        std::vector<THatchQuad> quads;
        // The quads are collected first and emitted after the result is known, so a fill that does
        // not succeed leaves no partial shape in the drawing.
        if (FillEvenOdd(hatch.rings, quads) != THatchFillResult::Filled) {
            ++Skipped["HATCH"];
            return;
        }
        for (const THatchQuad& q : quads)
            Emit(new TFill(world(q.p1), world(q.p2), world(q.p3), world(q.p4), Current));
        return;
    }
    if (hatch.lines.empty()) {
        // A pattern named but not defined in the file: nothing to draw it with.
        ++Skipped["HATCH"];
        return;
    }
    std::vector<THatchSegment> segments;
    // Clipping runs in the hatch's own plane, where rings and pattern lines share coordinates. The
    // resulting segments go through world afterwards.
    if (!ClipPattern(hatch.rings, hatch.lines, segments)) {
        // The post-increment counts each such hatch, while the name is stored for the first one
        // alone.
        if (patternsTooDense_++ == 0)
            firstTooDense_ = hatch.pattern;
        for (auto& ring : hatch.rings)
            for (TPoint2& p : ring)
                p = world(p);
        EmitHatchBoundary(hatch.rings);
        return;
    }
    for (const THatchSegment& s : segments)
        AddSegment(world(s.a), world(s.b), Current.Width);
}

void TDXFDrawing::EmitHatchBoundary(const std::vector<std::vector<TPoint2>>& rings) {
    // The modulo closes the ring: three points give the segments 0-1, 1-2 and 2-0.
    for (const auto& ring : rings)
        for (size_t i = 0; i < ring.size(); ++i)
            AddSegment(ring[i], ring[(i + 1) % ring.size()], Current.Width);
}

void TDXFDrawing::ReadSpline() {
    TSplineDef spline;
    int flags = 0;
    std::vector<double> weights;
    while (NextPair() && Code() != 0) {
        const int code = Code();
        HandleAttribute(code);
        double v = 0;
        // Text values such as a layer name have already gone to HandleAttribute, so a value that
        // is not a number is passed over here.
        if (!TryParseDouble(pairs_->Value(), v))
            continue;
        switch (code) {
        case 70:
            flags = static_cast<int>(v);
            break;
        case 71:
            spline.degree = static_cast<int>(v);
            break;
        case 40:
            spline.knots.push_back(v);
            break;
        case 41:
            weights.push_back(v);
            break;
        case 10:
            spline.control.push_back({v, 0});
            break;
        case 20:
            // A y completes the point begun by the last x, so a 20 that comes before any 10 has no
            // point to go to and is dropped.
            if (!spline.control.empty())
                spline.control.back().y = v;
            break;
        case 11:
            spline.fit.push_back({v, 0});
            break;
        case 21:
            if (!spline.fit.empty())
                spline.fit.back().y = v;
            break;
        case 12:
            spline.hasStartTangent = true;
            spline.startTangent.x = v;
            break;
        case 22:
            spline.startTangent.y = v;
            break;
        case 13:
            spline.hasEndTangent = true;
            spline.endTangent.x = v;
            break;
        case 23:
            spline.endTangent.y = v;
            break;
        default:
            break;
        }
    }
    // Closed (1) and periodic (2) curves come back to their start.
    spline.closed = (flags & 3) != 0;
    spline.weights = std::move(weights);
    std::vector<TPoint2> points = FlattenSpline(spline);
    // A single point makes no segment, so the record counts as skipped.
    if (points.size() < 2) {
        ++Skipped["SPLINE"];
        return;
    }
    EmitCurve(std::move(points));
}
