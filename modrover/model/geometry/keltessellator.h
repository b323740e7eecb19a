#pragma once
// Turns planar polygons with holes into triangles, fans and strips with the GLU tessellator and
// passes them to a primitive sink. No GL context is needed. One tessellator serves all faces of a
// solid.

#include <vector>

#include "kelvector.h"

class KelPrimitiveSink;

class KelFaceTessellator {
public:
    explicit KelFaceTessellator(KelPrimitiveSink& sink);
    ~KelFaceTessellator();
    KelFaceTessellator(const KelFaceTessellator&) = delete;
    KelFaceTessellator& operator=(const KelFaceTessellator&) = delete;

    KelPrimitiveSink& Sink() { return sink_; }
    // Sets the normal, then tessellates contour 0 as the outer boundary and the rest as holes.
    // Polygons with non-finite coordinates are skipped.
    void DrawPolygon(const KelVector& normal, const std::vector<std::vector<KelVector>>& contours);

    // Used by the GLU callbacks.
    struct Impl;

private:
    KelPrimitiveSink& sink_;
    Impl* impl_;
};
