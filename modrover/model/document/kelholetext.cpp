/*
 * Classifies a hole by the number and kind of the edges in its loop and writes its sizes in the
 * given units. A single arc is a round hole, two arcs with two straight sides are a slot, and four
 * straight sides are a square hole or slot, depending on how many different lengths they have.
 * Angles and the order of the edges are not examined.
 */
#include "kelholetext.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kelglarcedge.h"
#include "kelglloop.h"

namespace {
constexpr const char* kUnknownHole = "Unknown hole";
// Straight sides whose lengths differ by no more than this count as equal.
constexpr double kSameLength = 0.1;

// The pattern must contain %s, or replace throws std::out_of_range. Only the first one is filled,
// so the two-value form below fills a, then b.
std::string Fill(std::string pattern, const std::string& a) {
    return pattern.replace(pattern.find("%s"), 2, a);
}

std::string Fill(const std::string& pattern, const std::string& a, const std::string& b) {
    return Fill(Fill(pattern, a), b);
}
} // namespace

std::string KelDescribeHole(const KelGLLoop& hole, const KelLengthUnits& units) {
    const auto edges = hole.Edges();
    if (edges.size() == 1) {
        if (!edges[0]->IsArc())
            return kUnknownHole;
        const auto* arc = static_cast<const KelGLArcEdge*>(edges[0]);
        return Fill("Round %s diameter hole", FormatLength(2.0 * arc->radius, units));
    }
    if (edges.size() != 4)
        return kUnknownHole;
    const KelGLArcEdge* firstArc = nullptr;
    const KelGLEdge* firstStraight = nullptr;
    int arcs = 0;
    for (const KelGLEdge* e : edges) {
        if (e->IsArc()) {
            if (arcs++ == 0)
                firstArc = static_cast<const KelGLArcEdge*>(e);
        } else if (firstStraight == nullptr) {
            firstStraight = e;
        }
    }
    // Two arcs among four edges leave two straight ones, so both pointers are set here.
    if (arcs == 2)
        return Fill("Round %sx%s slot", FormatLength(firstStraight->Length(), units),
                    FormatLength(2.0 * firstArc->radius, units));
    if (arcs != 0)
        return kUnknownHole;
    // Keeps one length per group of equal sides. Sides of 20, 10, 20.05 and 10 leave 20 and 10,
    // which gives a 20 x 10 slot.
    std::vector<double> lengths;
    for (const KelGLEdge* e : edges) {
        const double length = e->Length();
        const bool known = std::any_of(lengths.begin(), lengths.end(), [&](double l) {
            return std::fabs(l - length) <= kSameLength;
        });
        if (!known)
            lengths.push_back(length);
    }
    if (lengths.size() == 1)
        return Fill("Square %s hole", FormatLength(lengths[0], units));
    if (lengths.size() == 2)
        return Fill("Square %sx%s slot", FormatLength(std::max(lengths[0], lengths[1]), units),
                    FormatLength(std::min(lengths[0], lengths[1]), units));
    return kUnknownHole;
}
