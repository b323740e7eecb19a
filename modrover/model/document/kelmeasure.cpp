/*
 * Turns picks into measuring points and two such points into a distance text. Click has
 * KelSnapPoint derive a point by the current snap mode, stores it through AddPoint and, after the
 * second point, writes the text and switches the tool off. A pick that does not suit the mode
 * leaves the stored points alone, so the user can simply click again.
 */
#include "kelmeasure.h"

#include <cmath>

#include "kelglarcedge.h"
#include "kelglface.h"
#include "modelpick.h"

namespace {
// The rows must match kCount: too many do not compile, and too few leave empty rows that the
// lookups would still visit.
const KelSnapMode kModes[kelsnap::kCount] = {
    {kelsnap::kNone, "&None", "Pick body - no snap", 0, "Error: no object picked", "none"},
    {kelsnap::kVertex, "&Vertex", "Pick vertex", 1, "Error: no vertex picked", "vertex"},
    {kelsnap::kMidpoint, "Line &Midpoint", "Pick line - snap to midpoint", 2,
     "Error: no line picked", "midpoint"},
    {kelsnap::kCentre, "Arc &Centre", "Pick arc - snap to centre", 3, "Error: no arc picked",
     "centre"},
    {kelsnap::kLinePerpendicular, "&Line Perpendicular", "Pick line", 2, "Error: no line picked",
     "line-perpendicular"},
    {kelsnap::kFacePerpendicular, "&Face Perpendicular", "Pick face", 4, "Error: no face picked",
     "face-perpendicular"},
};

// Arc edges count as edges too, so the line modes accept them. The kind is tested before the cast;
// null or another kind gives null.
const KelGLEdge* EdgeOf(const KelGLEntity* e) {
    if (e != nullptr && (e->Kind() == KelEntityKind::Edge || e->Kind() == KelEntityKind::ArcEdge))
        return static_cast<const KelGLEdge*>(e);
    return nullptr;
}
} // namespace

const KelSnapMode* KelSnapModes() {
    return kModes;
}

const KelSnapMode* KelFindSnapMode(int id) {
    for (const KelSnapMode& m : kModes)
        if (m.id == id)
            return &m;
    return nullptr;
}

const KelSnapMode* KelFindSnapMode(std::string_view name) {
    for (const KelSnapMode& m : kModes)
        if (name == m.name)
            return &m;
    return nullptr;
}

std::string KelDistanceText(const KelVector& first, const KelVector& second,
                            const KelLengthUnits& units) {
    // The components keep their sign, from first to second. In metric units (0, 0, 0) to (3, 4, 0)
    // gives "Distance = 5.00  (3.00, 4.00, 0.00)".
    const KelVector v = second - first;
    return "Distance = " + FormatLength(v.Length(), units) + "  (" + FormatLength(v.x, units) +
           ", " + FormatLength(v.y, units) + ", " + FormatLength(v.z, units) + ")";
}

bool KelSnapPoint(const KelSnapMode& mode, const KelPickResult& pick, const KelVector* first,
                  KelVector& point, std::string& message) {
    // Without a hit the element is ignored, so every mode fails in the same way.
    const KelGLEntity* element = pick.hit ? pick.element.get() : nullptr;
    bool ok = false;
    switch (mode.id) {
    case kelsnap::kNone:
        ok = pick.hit;
        point = pick.point;
        break;
    case kelsnap::kVertex:
        if (element != nullptr && element->Kind() == KelEntityKind::Vertex) {
            point = static_cast<const KelGLVertex*>(element)->position;
            ok = true;
        }
        break;
    case kelsnap::kMidpoint:
        if (const KelGLEdge* edge = EdgeOf(element)) {
            // For an arc edge this is the middle of the chord between its ends, not a point on the
            // arc.
            point = 0.5 * (edge->StartPoint() + edge->EndPoint());
            ok = true;
        }
        break;
    case kelsnap::kCentre:
        if (element != nullptr && element->Kind() == KelEntityKind::ArcEdge) {
            point = static_cast<const KelGLArcEdge*>(element)->centre;
            ok = true;
        }
        break;
    case kelsnap::kLinePerpendicular:
        if (const KelGLEdge* edge = EdgeOf(element)) {
            point = pick.point;
            const KelVector start = edge->StartPoint();
            const KelVector along = edge->EndPoint() - start;
            // An edge of no length has no line to drop onto: its point is taken as it is.
            if (first != nullptr && along.Length() > 0.0) {
                // The foot is not limited to the edge and may lie beyond its ends. An edge from
                // (0, 0, 0) to (10, 0, 0) and a first point (14, 3, 0) give (14, 0, 0).
                const KelVector u = along / along.Length();
                point = start + KelVector::Dot(*first - start, u) * u;
            }
            ok = true;
        }
        break;
    case kelsnap::kFacePerpendicular:
        // Only plane faces answer a face pick.
        if (element != nullptr && element->Kind() == KelEntityKind::Face) {
            point = pick.point;
            if (first != nullptr) {
                // Moves the first point along the normal onto the plane through the picked point.
                // With first (2, 3, 10), pick (0, 0, 4) and normal (0, 0, 1) the distance is 6 and
                // the result (2, 3, 4).
                const KelVector n = static_cast<const KelGLFace*>(element)->normal.Normalised();
                point = *first - KelVector::Dot(*first - pick.point, n) * n;
            }
            ok = true;
        }
        break;
    default:
        break;
    }
    if (!ok)
        message = mode.missing;
    return ok;
}

// Switching either way discards the points taken so far, since the count alone says which are
// valid.
void KelMeasure::SetActive(bool on) {
    active_ = on;
    count_ = 0;
}

bool KelMeasure::SetSnapMode(int id) {
    if (KelFindSnapMode(id) == nullptr)
        return false;
    snapMode_ = id;
    return true;
}

void KelMeasure::AddPoint(const KelVector& p) {
    if (count_ == 0) {
        first_ = p;
        count_ = 1;
    } else if (count_ == 1) {
        second_ = p;
        count_ = 2;
    }
}

KelMeasure::Outcome KelMeasure::Click(const KelPickResult& pick, const KelLengthUnits& units,
                                      std::string& text) {
    if (!active_)
        return Outcome::Ignored;
    KelVector p;
    // The first point is passed only once it has been taken; until then the perpendicular modes
    // use the picked point itself. On failure text receives the mode's message.
    if (!KelSnapPoint(Mode(), pick, count_ >= 1 ? &first_ : nullptr, p, text))
        return Outcome::Error;
    AddPoint(p);
    if (count_ < 2) {
        text.clear();
        return Outcome::FirstPoint;
    }
    text = KelDistanceText(first_, second_, units);
    // This also resets the count, so another measurement needs SetActive(true) first.
    SetActive(false);
    return Outcome::Distance;
}
