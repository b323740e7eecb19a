/*
 * Applies a row-major 3 x 3 matrix to a vector and fills it with an axis-angle rotation.
 */
#include "kelmatrix.h"

#include <cmath>

void KelMatrix3::Clear() {
    for (double& v : m)
        v = 0.0;
}

KelVector KelMatrix3::Multiply(const KelVector& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

void KelMatrix3::SetRotation(double radians, const KelVector& axis) {
    const double len = axis.Length();
    Clear();
    // The negated test also catches a NaN length, which would otherwise spread into all nine
    // elements.
    if (!(len > 0.0) || !std::isfinite(len)) {
        m[0] = m[4] = m[8] = 1.0;
        return;
    }
    const double x = axis.x / len, y = axis.y / len, z = axis.z / len;
    const double c = std::cos(radians), s = std::sin(radians), t = 1.0 - c;
    // A quarter turn about z has c = 0, s = 1, t = 1, so (1, 0, 0) maps to (0, 1, 0).
    m[0] = t * x * x + c;
    m[1] = t * x * y - s * z;
    m[2] = t * x * z + s * y;
    m[3] = t * x * y + s * z;
    m[4] = t * y * y + c;
    m[5] = t * y * z - s * x;
    m[6] = t * x * z - s * y;
    m[7] = t * y * z + s * x;
    m[8] = t * z * z + c;
}
