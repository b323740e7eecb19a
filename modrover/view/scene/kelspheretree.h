#pragma once
// A bounding-volume tree over the bodies' bounding spheres (world centre and radius, valid once
// each body's extents were taken). The view walks it every frame to skip whole groups of bodies
// that are too small, off to the side or beyond the clipping distances.

#include <cstdint>
#include <vector>

#include "kelvector.h"

class KelModelDoc;

// The tests of one frame, applied to a sphere.
struct KelCullTest {
    double minRadius = 0.0; // a sphere must have a radius above this
    KelVector target;       // a point of the view axis
    KelVector axis;         // unit view axis (from the target towards the eye)
    double viewRadius = 0.0;
    bool depthTest = false;
    KelVector eye;
    double nearPlane = 0.0;
    double farPlane = 0.0;
};

class KelSphereTree {
public:
    explicit KelSphereTree(const KelModelDoc& doc);

    // Sets visible[i] to 1 for every body i that passes the tests and 0 for the others.
    void Cull(const KelCullTest& test, std::vector<std::uint8_t>& visible) const;

    int NodeCount() const { return static_cast<int>(nodes_.size()); }

private:
    struct Node {
        KelVector centre;
        double radius = 0.0;
        double largestBody = 0.0;
        int first = 0;  // leaves: range in order_; inner nodes: first child is this + 1
        int count = 0;  // bodies under a leaf; 0 for inner nodes
        int second = 0; // inner nodes: index of the second child
    };
    int Build(int first, int count);
    void Walk(int node, const KelCullTest& test, std::vector<std::uint8_t>& visible) const;

    std::vector<KelVector> centres_;
    std::vector<double> radii_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
};

// The sideways and depth tests of a sphere; the size test is separate.
bool KelSphereInView(const KelCullTest& test, const KelVector& centre, double radius);
