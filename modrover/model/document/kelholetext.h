#pragma once
// The text that describes a hole picked inside a face: a round hole, a round-ended or square
// slot, a square hole, or "Unknown hole".

#include <string>

#include "kellength.h"

class KelGLLoop;

std::string KelDescribeHole(const KelGLLoop& hole, const KelLengthUnits& units);
