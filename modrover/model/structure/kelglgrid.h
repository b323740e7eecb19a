#pragma once
// The setting-out grid: labelled lines.

#include <string>
#include <vector>

#include "kelvector.h"

class KelGLEntity;

class KelGLGrid {
public:
    KelGLGrid() = default;
    KelGLGrid(float r, float g, float b, bool visible) : colour{r, g, b}, visible(visible) {}

    void AddLine(const std::string& label, const KelVector& start, const KelVector& end) {
        labels.push_back(label);
        starts.push_back(start);
        ends.push_back(end);
    }
    std::size_t LineCount() const { return labels.size(); }

    void GetColour(float& r, float& g, float& b) const {
        r = colour[0];
        g = colour[1];
        b = colour[2];
    }
    void SetColour(float r, float g, float b) {
        colour[0] = r;
        colour[1] = g;
        colour[2] = b;
    }

    // Pick types 1 (vertex: a crossing of two lines) and 2 (line); other types never hit. The
    // entity is a new KelGLVertex or KelGLEdge that the caller owns.
    bool Pick(const KelVector& origin, const KelVector& direction, int pickType, double tolerance,
              KelVector& hit, KelGLEntity*& entity) const;

    float colour[3] = {1.0f, 1.0f, 1.0f};
    bool visible = true;
    std::vector<std::string> labels;
    std::vector<KelVector> starts;
    std::vector<KelVector> ends;
};
