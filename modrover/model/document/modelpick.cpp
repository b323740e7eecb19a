/*
 * Finds the nearest body or grid element a ray hits. The constructor puts a box around each body's
 * pick sphere and sorts the boxes into a binary tree; a pick makes the direction unit length,
 * collects the bodies whose boxes the line meets and asks each for its exact hit. The scan without
 * the tree runs through the same hit rules, so the two differ only in which bodies are asked. That
 * holds as long as no box is smaller than the region in which its body can be hit.
 */
#include "modelpick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kelglbody.h"
#include "kelglgrid.h"
#include "kelglmember.h"
#include "modeldoc.h"

namespace {
constexpr double kNoHit = 1e200;
// Must be at least 1, so that a node that is split has two or more bodies and neither child is
// empty.
constexpr int kLeafSize = 4;

// Starts inside out, so the first Grow takes over the other box whole: growing the empty range
// with 2 to 5 gives 2 to 5.
struct Box {
    KelVector lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                 std::numeric_limits<double>::infinity()};
    KelVector hi{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                 -std::numeric_limits<double>::infinity()};
    void Grow(const Box& b) {
        lo.Set(std::min(lo.x, b.lo.x), std::min(lo.y, b.lo.y), std::min(lo.z, b.lo.z));
        hi.Set(std::max(hi.x, b.hi.x), std::max(hi.y, b.hi.y), std::max(hi.z, b.hi.z));
    }
};

// The ray tests of the solids and the grid meet the whole line; a point behind the ray's start
// (beyond the tolerance) is out of sight and never picked.
bool Behind(const KelVector& start, const KelVector& dir, const KelVector& h, double tolerance) {
    // The dot product is a signed distance only because dir has unit length. With a tolerance of
    // 0.5, a point 0.3 behind the start still counts and one 0.8 behind does not.
    return KelVector::Dot(h - start, dir) < -tolerance;
}

double Axis(const KelVector& v, int a) {
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

// Whether the infinite line o + s d meets the box.
bool LineMeetsBox(const Box& b, const KelVector& o, const KelVector& d) {
    // Each axis limits s to an interval, and the line meets the box when the three overlap. The
    // range starts unbounded on both sides, since points behind the start are sorted out later by
    // Behind.
    double tmin = -std::numeric_limits<double>::infinity();
    double tmax = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        const double oa = Axis(o, a), da = Axis(d, a);
        const double lo = Axis(b.lo, a), hi = Axis(b.hi, a);
        // A line parallel to this pair of faces would divide by zero; it lies between them along
        // its whole length or misses the box.
        if (std::fabs(da) < 1e-300) {
            if (oa < lo || oa > hi)
                return false;
            continue;
        }
        double t1 = (lo - oa) / da, t2 = (hi - oa) / da;
        // A negative direction reaches the high face first: from 0 with da = -1, the faces 2 and 5
        // give -2 and -5, swapped to -5 and -2.
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax)
            return false;
    }
    return true;
}
} // namespace

// Nodes name their children and bodies by index, so the vectors may grow while the tree is built.
// Splitting only rearranges order within a node's own range, which keeps each leaf's bodies side
// by side.
struct KelModelPicker::Tree {
    struct Node {
        Box box;
        int left = -1; // children left and left + 1, or -1 for a leaf
        int first = 0; // leaf: range in order
        int count = 0;
    };
    std::vector<Node> nodes;
    std::vector<int> order;     // body indices, grouped by leaf
    std::vector<Box> bodyBoxes; // per body
    std::vector<KelVector> centres;
    std::vector<int> always; // bodies with a sphere that is not finite

    // Splits from the given node down with a stack of its own instead of recursion. The node's
    // range must be set beforehand; its box is filled here.
    void Build(int root) {
        std::vector<int> stack{root};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            Node& node = nodes[static_cast<std::size_t>(n)];
            // The split axis comes from the spread of the centres alone, so one very large body
            // does not decide it.
            Box centreBox;
            for (int i = node.first; i < node.first + node.count; ++i) {
                const int b = order[static_cast<std::size_t>(i)];
                node.box.Grow(bodyBoxes[static_cast<std::size_t>(b)]);
                const KelVector& c = centres[static_cast<std::size_t>(b)];
                centreBox.Grow(Box{c, c});
            }
            if (node.count <= kLeafSize)
                continue;
            const KelVector extent = centreBox.hi - centreBox.lo;
            const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0
                             : extent.y >= extent.z                       ? 1
                                                                          : 2;
            const int half = node.count / 2;
            auto begin = order.begin() + node.first;
            // Puts the half with the smaller centres in front without sorting fully. Splitting by
            // count ends even when all centres coincide: 9 bodies become 4 and 5, the 4 stay a
            // leaf and the 5 become 2 and 3.
            std::nth_element(begin, begin + half, begin + node.count, [&](int a, int b) {
                return Axis(centres[static_cast<std::size_t>(a)], axis) <
                       Axis(centres[static_cast<std::size_t>(b)], axis);
            });
            // Copied out because the push_back calls below may move the nodes and leave the
            // reference dangling.
            const int first = node.first, count = node.count;
            const int left = static_cast<int>(nodes.size());
            nodes[static_cast<std::size_t>(n)].left = left;
            nodes.push_back(Node{Box{}, -1, first, half});
            nodes.push_back(Node{Box{}, -1, first + half, count - half});
            stack.push_back(left);
            stack.push_back(left + 1);
        }
    }
};

KelModelPicker::KelModelPicker(const KelModelDoc& doc) : doc_(doc), tree_(new Tree) {
    const std::size_t n = doc.bodies.size();
    tree_->bodyBoxes.resize(n);
    tree_->centres.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        KelGLBody* body = doc.bodies[i];
        KelVector lo, hi;
        // Called for its side effect of setting the pick sphere read below; the extents themselves
        // are not used.
        body->GetExtents(lo, hi);
        if (body->Solid() == nullptr)
            continue; // never hits: left out of the tree
        // The body's sphere test passes when the line comes within sqrt(r^2 + 1) of its centre;
        // the box around that sphere is widened a little against rounding.
        const KelVector c = body->WorldCentre();
        const double r = body->BoundingRadius();
        double reach = std::sqrt(r * r + 1.0);
        // The margin grows with the distance from the origin, as rounding does: r = 3 gives a
        // reach of about 3.16, and a centre 1e6 away adds about 1.
        reach += 1e-6 * (reach + c.Length()) + 1e-6;
        if (!c.IsFinite() || !std::isfinite(reach)) {
            // No box can hold it: asked on every ray, as the plain scan does.
            tree_->always.push_back(static_cast<int>(i));
            continue;
        }
        const KelVector d(reach, reach, reach);
        tree_->bodyBoxes[i] = Box{c - d, c + d};
        tree_->centres[i] = c;
        tree_->order.push_back(static_cast<int>(i));
    }
    // Without a root the node list stays empty, which Candidates checks before it starts.
    if (tree_->order.empty())
        return;
    tree_->nodes.push_back(Tree::Node{Box{}, -1, 0, static_cast<int>(tree_->order.size())});
    tree_->Build(0);
}

// Defined here because the unique_ptr needs the complete Tree to delete it.
KelModelPicker::~KelModelPicker() = default;

int KelModelPicker::NodeCount() const {
    return static_cast<int>(tree_->nodes.size());
}

void KelModelPicker::Candidates(const KelVector& start, const KelVector& direction,
                                std::vector<int>& out) const {
    // Replaces whatever out held, and brings in the bodies that have no box.
    out = tree_->always;
    std::vector<int> stack;
    if (!tree_->nodes.empty())
        stack.push_back(0);
    while (!stack.empty()) {
        const Tree::Node& node = tree_->nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (!LineMeetsBox(node.box, start, direction))
            continue;
        if (node.left >= 0) {
            stack.push_back(node.left);
            stack.push_back(node.left + 1);
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i) {
            const int b = tree_->order[static_cast<std::size_t>(i)];
            // The leaf's box spans up to four bodies, so each body's own box is tested as well to
            // spare exact picks.
            if (LineMeetsBox(tree_->bodyBoxes[static_cast<std::size_t>(b)], start, direction))
                out.push_back(b);
        }
    }
    // Document order matters: equal distances and the 0.01 allowance are settled by who is asked
    // first, so another order could give a different answer from the plain scan.
    std::sort(out.begin(), out.end());
}

bool KelModelPicker::PickBodies(const std::vector<int>* candidates, const KelVector& start,
                                const KelVector& dir, int pickType, double tolerance, double far,
                                KelPickResult& result) const {
    result = KelPickResult();
    double best = kNoHit;
    const bool snaps = pickType >= 1 && pickType <= 3;
    auto tryBody = [&](int i) {
        KelGLBody* body = doc_.bodies[static_cast<std::size_t>(i)];
        KelVector h;
        KelGLEntity* raw = nullptr;
        const bool hit = body->Pick(start, dir, pickType, tolerance, h, raw);
        // Takes ownership before the hit is checked, so an element handed back with a dropped hit
        // is still freed.
        std::unique_ptr<KelGLEntity> element(raw);
        if (!hit)
            return;
        const double d = (start - h).Length();
        // Written as a negation so that a distance that is not a number is dropped too.
        if (!(d < far) || Behind(start, dir, h, tolerance))
            return;
        // With a best hit at 10 and no element, a later hit at 10.005 replaces it. If that one
        // brought an element, the next must be nearer than 10.005.
        const double c = snaps && !result.element ? 0.01 : 0.0;
        if (d < best + c) {
            best = d;
            result.hit = true;
            result.body = body;
            result.bodyIndex = i;
            result.point = h;
            result.distance = d;
            result.element = std::move(element);
        }
    };
    if (candidates) {
        for (int i : *candidates)
            tryBody(i);
    } else {
        for (std::size_t i = 0; i < doc_.bodies.size(); ++i)
            tryBody(static_cast<int>(i));
    }
    // Asked after the bodies, and only a strictly smaller distance wins, so a body keeps a tie
    // with the grid.
    if ((pickType == 1 || pickType == 2) && doc_.grid != nullptr) {
        KelVector h;
        KelGLEntity* raw = nullptr;
        const bool hit = doc_.grid->Pick(start, dir, pickType, tolerance, h, raw);
        std::unique_ptr<KelGLEntity> element(raw);
        const double d = (start - h).Length();
        if (hit && d < best && !Behind(start, dir, h, tolerance)) {
            result.hit = true;
            result.body = nullptr;
            result.bodyIndex = -1;
            result.point = h;
            result.distance = d;
            result.element = std::move(element);
        }
    }
    // Swapped only once the winner is settled; bodyIndex goes on naming the segment that was hit.
    if (result.body != nullptr && result.body->IsMember())
        if (KelGLCurve* curve = doc_.CurveOfMember(result.body))
            result.body = curve;
    return result.hit;
}

namespace {
// The first test refuses a zero length and one that is not a number, the second an infinite one. A
// direction of (0, 0, 5) becomes (0, 0, 1).
bool UnitRay(const KelVector& direction, KelVector& unit) {
    const double len = direction.Length();
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    unit = direction / len;
    return true;
}
} // namespace

bool KelModelPicker::Pick(const KelVector& start, const KelVector& direction, int pickType,
                          double tolerance, double far, KelPickResult& result) const {
    KelVector dir;
    if (!UnitRay(direction, dir) || !start.IsFinite()) {
        // Cleared so that the caller does not go on with the answer of an earlier pick.
        result = KelPickResult();
        return false;
    }
    std::vector<int> candidates;
    Candidates(start, dir, candidates);
    return PickBodies(&candidates, start, dir, pickType, tolerance, far, result);
}

bool KelModelPicker::PickLinear(const KelVector& start, const KelVector& direction, int pickType,
                                double tolerance, double far, KelPickResult& result) const {
    KelVector dir;
    if (!UnitRay(direction, dir) || !start.IsFinite()) {
        result = KelPickResult();
        return false;
    }
    // Null means every body is asked, unlike an empty list, which asks none.
    return PickBodies(nullptr, start, dir, pickType, tolerance, far, result);
}
