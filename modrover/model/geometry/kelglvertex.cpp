/*
 * Moves a point into another frame through kel::MapPoint and writes it as a tag and three doubles,
 * 25 bytes.
 */
#include "kelglvertex.h"

#include "mrvbytes.h"

void KelGLVertex::Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                            const KelVector& Z) {
    position = kel::MapPoint(position, origin, X, Y, Z);
}

void KelGLVertex::Write(MrvByteWriter& out) const {
    out.Tag('V');
    out.Double(position.x);
    out.Double(position.y);
    out.Double(position.z);
}
