#pragma once
// Arcs reach the canvas as one point per pixel step. A point on the straight run between its
// neighbours, going on in the same direction, changes nothing drawn (nor a dash pattern's
// phase); the surfaces leave such points out, so printers and vector files get far fewer path
// elements.

#include "floating.h"

#include <cstddef>

// Copies the points that change the line into out (room for count points) and returns how many
// were kept: always the first and the last.
std::size_t KeepTurningPoints(const TDevPoint* points, std::size_t count, TDevPoint* out);
