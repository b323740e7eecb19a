/*
 * Builds a binary tree of bounding spheres over a document's bodies and uses it to flag the bodies
 * one frame can show. The constructor copies centres and radii, so bodies that move or change
 * later need a new tree. Build splits index ranges of order_ recursively, and Walk descends the
 * result, dropping a whole subtree as soon as its sphere or its largest body fails. Flags are
 * indexed by the body's position in the document, not by tree order.
 */
#include "kelspheretree.h"

#include <algorithm>

#include "kelglbody.h"
#include "modeldoc.h"

namespace {
constexpr int kLeafSize = 8;

double AxisDistance(const KelCullTest& t, const KelVector& q) {
    const KelVector w = q - t.target;
    // Removing the part of w along the axis leaves the sideways offset, which is right only for a
    // unit axis.
    return (w - KelVector::Dot(w, t.axis) * t.axis).Length();
}
} // namespace

bool KelSphereInView(const KelCullTest& t, const KelVector& centre, double radius) {
    if (!(radius + t.viewRadius > AxisDistance(t, centre)))
        return false;
    if (t.depthTest) {
        // The axis points towards the eye, so d grows away from it: eye at 100 and centre at 30
        // along the axis give 70.
        const double d = KelVector::Dot(t.eye - centre, t.axis);
        if (!(t.nearPlane < d + radius + 0.1 && t.farPlane > d - radius - 0.1))
            return false;
    }
    return true;
}

KelSphereTree::KelSphereTree(const KelModelDoc& doc) {
    const std::size_t n = doc.bodies.size();
    centres_.resize(n);
    radii_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        centres_[i] = doc.bodies[i]->WorldCentre();
        radii_[i] = doc.bodies[i]->BoundingRadius();
    }
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        order_[i] = static_cast<int>(i);
    // Only an estimate: 18 bodies reserve 6 nodes but make 7, so nodes_ can still reallocate
    // during Build.
    nodes_.reserve(2 * n / kLeafSize + 2);
    if (n > 0)
        Build(0, static_cast<int>(n));
}

int KelSphereTree::Build(int first, int count) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    KelPointBox box;
    double largest = 0.0;
    for (int i = first; i < first + count; ++i) {
        const int b = order_[static_cast<std::size_t>(i)];
        box.Take(centres_[static_cast<std::size_t>(b)]);
        largest = std::max(largest, radii_[static_cast<std::size_t>(b)]);
    }
    Node node;
    node.centre = 0.5 * (box.min + box.max);
    for (int i = first; i < first + count; ++i) {
        const auto b = static_cast<std::size_t>(order_[static_cast<std::size_t>(i)]);
        // Encloses whole bodies, not just centres: centres at 0 and 10 with radii 1 and 3 give
        // centre 5 and radius 8.
        node.radius = std::max(node.radius, (centres_[b] - node.centre).Length() + radii_[b]);
    }
    node.largestBody = largest;
    if (count <= kLeafSize) {
        node.first = first;
        node.count = count;
        nodes_[static_cast<std::size_t>(index)] = node;
        return index;
    }
    const KelVector size = box.max - box.min;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    auto key = [&](int b) {
        const KelVector& c = centres_[static_cast<std::size_t>(b)];
        return axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
    };
    const int half = count / 2;
    // Splitting by count rather than position keeps both halves non-empty even when all centres
    // coincide, so the recursion ends.
    std::nth_element(order_.begin() + first, order_.begin() + first + half,
                     order_.begin() + first + count, [&](int a, int b) { return key(a) < key(b); });
    nodes_[static_cast<std::size_t>(index)] = node;
    // The first half must be built first, directly after its parent, because Walk finds it at
    // index + 1.
    Build(first, half);
    const int second = Build(first + half, count - half);
    nodes_[static_cast<std::size_t>(index)].second = second;
    return index;
}

void KelSphereTree::Cull(const KelCullTest& test, std::vector<std::uint8_t>& visible) const {
    visible.assign(centres_.size(), 0);
    if (!nodes_.empty())
        Walk(0, test, visible);
}

void KelSphereTree::Walk(int index, const KelCullTest& test,
                         std::vector<std::uint8_t>& visible) const {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    // No body below exceeds largestBody, so a group failing the size test can't hold a visible
    // one.
    if (!(node.largestBody > test.minRadius) || !KelSphereInView(test, node.centre, node.radius))
        return;
    if (node.count == 0) {
        Walk(index + 1, test, visible);
        Walk(node.second, test, visible);
        return;
    }
    for (int i = node.first; i < node.first + node.count; ++i) {
        const auto b = static_cast<std::size_t>(order_[static_cast<std::size_t>(i)]);
        // The radius is held in single precision, as the body keeps it.
        const double r = radii_[b];
        if (r > test.minRadius && KelSphereInView(test, centres_[b], r))
            visible[b] = 1;
    }
}
