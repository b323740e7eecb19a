#pragma once
// Root of the topology classes: vertices, edges, loops and faces of a boundary-represented solid.

#include <stdexcept>
#include <string>
#include <vector>

#include "kelvector.h"

enum class KelEntityKind { Vertex, Edge, ArcEdge, Loop, Face, ConeFace };

class KelGLEntity {
public:
    KelGLEntity() = default;
    KelGLEntity(const KelGLEntity&) = delete;
    KelGLEntity& operator=(const KelGLEntity&) = delete;
    virtual ~KelGLEntity() = default;

    // Maps the entity from a body's frame to the world: a position p becomes
    // origin + p.x X + p.y Y + p.z Z, a direction d becomes d.x X + d.y Y + d.z Z.
    virtual void Transform(const KelVector& origin, const KelVector& X, const KelVector& Y,
                           const KelVector& Z) = 0;
    virtual KelEntityKind Kind() const = 0;
};

namespace kel {
// Element i of a topology array; an index outside it is a programming error.
inline void CheckIndex(int i, std::size_t size) {
    if (i < 0 || static_cast<std::size_t>(i) >= size)
        throw std::invalid_argument("index " + std::to_string(i) + " outside 0 to " +
                                    std::to_string(static_cast<long>(size) - 1));
}
template <class T, class A> T Item(const std::vector<T, A>& items, int i) {
    CheckIndex(i, items.size());
    return items[static_cast<std::size_t>(i)];
}

inline KelVector MapPoint(const KelVector& p, const KelVector& origin, const KelVector& X,
                          const KelVector& Y, const KelVector& Z) {
    return origin + p.x * X + p.y * Y + p.z * Z;
}
inline KelVector MapDirection(const KelVector& d, const KelVector& X, const KelVector& Y,
                              const KelVector& Z) {
    return d.x * X + d.y * Y + d.z * Z;
}
} // namespace kel
