/*
 * Picks grid lines, or the crossings of two lines, with a ray. Pick first gathers the lines whose
 * nearest point to the ray lies within their length, then takes the nearest such point for type 2,
 * or pairs the gathered lines for type 1. NearestOnLine serves both steps, the second time with
 * one grid line standing in for the ray.
 */
#include "kelglgrid.h"

#include <cmath>
#include <limits>

#include "kelgledge.h"

namespace {

// Position along the line (start, unit e, length len) of its point nearest the ray; false when
// parallel or when the ray passes farther than the tolerance (when one is given).
bool NearestOnLine(const KelVector& start, const KelVector& e, const KelVector& o,
                   const KelVector& q, double tolerance, double& s) {
    const KelVector n = KelVector::Cross(q, e);
    // Rejecting near-parallel directions here also keeps the divisor 1 - c * c below away from
    // zero.
    if (n.Length() <= 0.0001)
        return false;
    const KelVector w = start - o;
    if (tolerance >= 0.0 && std::abs(KelVector::Dot(w, n)) >= tolerance)
        return false;
    const double c = KelVector::Dot(e, q);
    // Both directions must be unit vectors. For a line from (0,0,0) along X and a ray from
    // (3,4,10) straight down, c is 0 and s is 3.
    s = (c * KelVector::Dot(w, q) - KelVector::Dot(e, w)) / (1.0 - c * c);
    return true;
}

} // namespace

bool KelGLGrid::Pick(const KelVector& origin, const KelVector& direction, int pickType,
                     double tolerance, KelVector& hit, KelGLEntity*& entity) const {
    entity = nullptr;
    if (!visible || (pickType != 1 && pickType != 2))
        return false;
    struct Candidate {
        std::size_t line;
        KelVector unit;
        double length;
        double s;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < LineCount(); ++i) {
        const KelVector d = ends[i] - starts[i];
        const double len = d.Length();
        // A line of zero length has no direction and would divide by zero below.
        if (!(len > 0.0))
            continue;
        const KelVector e = d / len;
        double s = 0.0;
        if (!NearestOnLine(starts[i], e, origin, direction, tolerance, s))
            continue;
        // Ends get a slack of 0.1, so a line of length 10 accepts s = 10.05.
        if (s > -0.1 && s < len + 0.1)
            candidates.push_back({i, e, len, s});
    }
    bool found = false;
    double best = std::numeric_limits<double>::infinity();
    if (pickType == 2) {
        const Candidate* winner = nullptr;
        for (const Candidate& c : candidates) {
            const KelVector p = starts[c.line] + c.s * c.unit;
            const double dist = (p - origin).Length();
            if (!found || dist < best) {
                found = true;
                best = dist;
                hit = p;
                winner = &c;
            }
        }
        if (winner) {
            auto* edge = new KelGLEdge(new KelGLVertex(starts[winner->line]),
                                       new KelGLVertex(ends[winner->line]));
            edge->TakeVertices();
            entity = edge;
        }
        return found;
    }
    for (const Candidate& a : candidates) {
        for (const Candidate& b : candidates) {
            // Lines on different levels don't form a crossing; the levels are compared at the
            // start points.
            if (std::abs(starts[a.line].z - starts[b.line].z) >= 0.1)
                continue;
            double s = 0.0;
            // The negative tolerance turns the distance test off. A line paired with itself is
            // parallel and drops out here.
            if (!NearestOnLine(starts[a.line], a.unit, starts[b.line], b.unit, -1.0, s))
                continue;
            if (!(s > -0.1 && s < a.length + 0.1))
                continue;
            const KelVector p = starts[a.line] + s * a.unit;
            const double dist = (p - origin).Length();
            if (!found || dist < best) {
                found = true;
                best = dist;
                hit = p;
            }
        }
    }
    // The vertex is created only after the search, so replaced crossings leave nothing to delete.
    if (found)
        entity = new KelGLVertex(hit);
    return found;
}
