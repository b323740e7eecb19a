#pragma once
// Where a solid's topology comes from when it is made on first use: the records it was handed
// are made into its faces, loops, edges and vertices, or only measured for the box it will have.
// The file layer implements it over the bytes it read.

#include <string_view>

#include "kelvector.h"

class KelGLSolid;

class KelGeometrySource {
public:
    virtual ~KelGeometrySource() = default;
    // Makes the records into the solid's topology.
    virtual void Build(std::string_view records, KelGLSolid& solid) const = 0;
    // The box of the forward edges' end points the records make, as the solid's GetBox gives it.
    virtual void Measure(std::string_view records, KelVector& min, KelVector& max) const = 0;
};
