/*
 * Hands the callback a body's own matrix once, or for a bolt group one matrix per bolt, differing
 * only in translation.
 */
#include "kelbodyinstances.h"

#include "kelglbody.h"
#include "kelglfittings.h"

void KelForEachPlacement(const KelGLBody& body,
                         const std::function<void(const KelPlacement&)>& fn) {
    KelPlacement m{};
    const float* p = body.Placement();
    for (int i = 0; i < 16; ++i)
        m[static_cast<std::size_t>(i)] = p[i];
    if (!body.IsBoltGroup()) {
        fn(m);
        return;
    }
    const auto& group = static_cast<const KelGLBoltGroup&>(body);
    for (int i = 0; i < group.numberX; ++i) {
        for (int j = 0; j < group.numberY; ++j) {
            const KelVector o = group.BoltOrigin(i, j);
            // Replaces the translation and keeps the group's rotation. A zero count along either
            // axis means no calls.
            m[12] = o.x;
            m[13] = o.y;
            m[14] = o.z;
            fn(m);
        }
    }
}
