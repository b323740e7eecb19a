#pragma once
// Which parts of a solid's faces can face the viewer. A solid's triangles, ordered by the axis
// direction their winding normals are nearest, fall into up to six runs; a run none of whose
// triangles can face the viewer is left out of a frame, since face culling would draw none of it
// anyway. The test leaves a run out only when every triangle of it is turned away by a clear
// margin, so the frame shows exactly what drawing every triangle shows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelbodyinstances.h"
#include "kelvector.h"

struct KelFacingRun {
    float axis[3] = {0.0f, 0.0f, 1.0f}; // the unit mean of the triangles' winding normals
    // The sine of the largest angle between a triangle's normal and the axis; above 1 when some
    // normal is 89 degrees or more from it, and the run is then always drawn.
    float sinSpread = 2.0f;
    std::uint32_t firstIndex = 0; // into the solid's triangle indices
    std::uint32_t indexCount = 0;
    std::uint32_t lowVertex = 0; // the vertices the run's triangles name, from the solid's first
    std::uint32_t highVertex = 0;
};

// Which of the six axis directions a triangle's winding normal is nearest: 0 to 2 for +x, +y, +z,
// 3 to 5 for -x, -y, -z (so that any three neighbours in turn, the first following the last, hold
// one of each axis); -1 for a triangle of no area, which the rasteriser never draws.
int KelFacingDirection(const float* positions, const std::uint32_t* triangle);

// A solid has at most one run a direction.
constexpr std::size_t kKelMaxFacingRuns = 6;

// Sets the cone and the vertices of a run whose index range is set. `positions` holds x, y, z per
// vertex and `triangles` three indices per triangle; triangles of no area play no part.
void KelDescribeFacingRun(KelFacingRun& run, const float* positions,
                          const std::uint32_t* triangles);

// The viewer as seen from a solid's own coordinates.
struct KelSolidView {
    bool usable = false; // false where the placement flattens the solid: nothing is left out
    bool perspective = false;
    KelVector towardViewer; // orthographic: the unit direction toward the viewer
    KelVector eye;          // perspective: the eye point
    double winding = 1.0;   // -1 where the placement mirrors the solid, turning its windings
};

// `towardViewer` is the world direction from the target to the eye.
KelSolidView KelViewOfSolid(const KelPlacement& placement, bool perspective, const KelVector& eye,
                            const KelVector& towardViewer);

// Whether no triangle of the run can face the viewer. In perspective the solid's bounding sphere
// (in its own coordinates) bounds where the triangles lie.
bool KelRunFacesAway(const KelFacingRun& run, const KelSolidView& view, const KelVector& centre,
                     double radius);
