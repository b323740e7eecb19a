#pragma once
// The placements at which a body shows its solid: one for most bodies, one per bolt for a bolt
// group (its bolts at the pitches along the group's X and Y axes).

#include <array>
#include <functional>

class KelGLBody;

// Column-major 4 x 4 matrix from the solid's frame to the world, in double precision.
using KelPlacement = std::array<double, 16>;

void KelForEachPlacement(const KelGLBody& body, const std::function<void(const KelPlacement&)>& fn);
