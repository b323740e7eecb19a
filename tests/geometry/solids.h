#pragma once
// Small solids built in memory for the geometry tests.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "kelglarcedge.h"
#include "kelglsolid.h"

namespace geomtest {

// Builds faces from vertex-index polygons; the first use of a pair (a, b) creates the edge a -> b
// used forward, the later use (b, a) shares it backward, as a closed solid's loops do.
class SolidBuilder {
public:
    explicit SolidBuilder(KelGLSolid& solid) : solid_(solid) {}

    int Vertex(double x, double y, double z) {
        vertices_.push_back(new KelGLVertex(x, y, z));
        solid_.KeepVertex(vertices_.back());
        return static_cast<int>(vertices_.size()) - 1;
    }
    KelGLVertex* V(int i) const { return vertices_.at(static_cast<std::size_t>(i)); }

    // A loop over the polygon's straight edges, sharing edges with earlier loops.
    KelGLLoop* Loop(const std::vector<int>& polygon) {
        auto* loop = new KelGLLoop();
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const int a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (auto it = edges_.find({b, a}); it != edges_.end()) {
                loop->AddEdge(it->second, false);
            } else {
                auto* e = new KelGLEdge(V(a), V(b));
                edges_[{a, b}] = e;
                loop->AddEdge(e, true);
            }
        }
        return loop;
    }
    KelGLFace* Face(const KelVector& normal, const std::vector<int>& polygon) {
        auto* face = new KelGLFace(normal);
        face->AddLoop(Loop(polygon));
        solid_.AddFace(face);
        return face;
    }

private:
    KelGLSolid& solid_;
    std::vector<KelGLVertex*> vertices_;
    std::map<std::pair<int, int>, KelGLEdge*> edges_;
};

// The box [0, sx] x [0, sy] x [0, sz] with 8 shared vertices, 12 shared edges and 6 faces.
inline void AddBox(KelGLSolid& solid, double sx, double sy, double sz) {
    SolidBuilder b(solid);
    for (int i = 0; i < 8; ++i)
        b.Vertex((i & 1) ? sx : 0, (i & 2) ? sy : 0, (i & 4) ? sz : 0);
    b.Face({0, 0, -1}, {0, 2, 3, 1});
    b.Face({0, 0, 1}, {4, 5, 7, 6});
    b.Face({0, -1, 0}, {0, 1, 5, 4});
    b.Face({0, 1, 0}, {2, 6, 7, 3});
    b.Face({-1, 0, 0}, {0, 4, 6, 2});
    b.Face({1, 0, 0}, {1, 3, 7, 5});
}

// A square plate [0, size]^2 x [0, thick] with a round hole of radius r at its centre: top and
// bottom faces with a hole loop each, four side faces and the hole's wall as a cone face between
// the two full circles (second parameter negative: its normals face the axis).
inline void AddHoledPlate(KelGLSolid& solid, double size, double thick, double r) {
    SolidBuilder b(solid);
    for (int i = 0; i < 8; ++i)
        b.Vertex((i & 1) ? size : 0, (i & 2) ? size : 0, (i & 4) ? thick : 0);
    const double c = size / 2;
    const int vb = b.Vertex(c + r, c, 0), vt = b.Vertex(c + r, c, thick);
    auto* bottomCircle = new KelGLArcEdge(b.V(vb), b.V(vb), {c, c, 0}, {0, 0, 1}, r);
    auto* topCircle = new KelGLArcEdge(b.V(vt), b.V(vt), {c, c, thick}, {0, 0, 1}, r);

    KelGLFace* bottom = b.Face({0, 0, -1}, {0, 2, 3, 1});
    auto* bottomHole = new KelGLLoop();
    bottomHole->AddEdge(bottomCircle, true);
    bottom->AddLoop(bottomHole);
    KelGLFace* top = b.Face({0, 0, 1}, {4, 5, 7, 6});
    auto* topHole = new KelGLLoop();
    topHole->AddEdge(topCircle, false);
    top->AddLoop(topHole);
    b.Face({0, -1, 0}, {0, 1, 5, 4});
    b.Face({0, 1, 0}, {2, 6, 7, 3});
    b.Face({-1, 0, 0}, {0, 4, 6, 2});
    b.Face({1, 0, 0}, {1, 3, 7, 5});

    auto* wall = new KelGLConeFace({c, c, 0}, {0, 0, 1}, r, -r);
    auto* l1 = new KelGLLoop();
    l1->AddEdge(bottomCircle, false);
    auto* l2 = new KelGLLoop();
    l2->AddEdge(topCircle, true);
    wall->AddLoop(l1);
    wall->AddLoop(l2);
    solid.AddFace(wall);
}

// A bolt's solid: answers true to IsBolt.
class BoltSolid : public KelGLSolid {
public:
    bool IsBolt() const override { return true; }
};

} // namespace geomtest
