// Solids of any model the reader accepts are drawn, boxed and picked: nothing crashes or hangs,
// and the model-wide pick through the tree finds what the plain scan finds.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "kelglbody.h"
#include "kelglsolid.h"
#include "modeldoc.h"
#include "modelpick.h"
#include "primitivesink.h"

namespace {
// Counts what is drawn without keeping it.
class CountingSink : public KelPrimitiveSink {
public:
    void Begin(KelPrimitive) override { ++primitives; }
    void Normal(const KelVector&) override {}
    void Vertex(const KelVector&) override { ++vertices; }
    void End() override {}
    long primitives = 0;
    long vertices = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KelModelDoc doc;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!doc.ReadModelData(bytes, "fuzz.mrv"))
        return 0;
    CountingSink sink;
    for (const KelGLSolid* solid : doc.solids) {
        solid->DrawEdges(sink);
        solid->DrawFaces(sink);
        KelVector lo, hi;
        solid->GetBox(lo, hi);
    }
    const KelModelPicker picker(doc);
    // Rays at each of the first bodies, from two sides.
    const std::size_t n = doc.bodies.size() < 8 ? doc.bodies.size() : 8;
    for (std::size_t i = 0; i < n; ++i) {
        const KelVector target = doc.bodies[i]->WorldCentre();
        const KelVector starts[2] = {target + KelVector(3, -2, 50), target + KelVector(-40, 1, 1)};
        for (const KelVector& start : starts)
            for (int type = 0; type <= 4; ++type) {
                KelPickResult a, b;
                const bool ta = picker.Pick(start, target - start, type, 1.0, 1e200, a);
                const bool tb = picker.PickLinear(start, target - start, type, 1.0, 1e200, b);
                if (ta != tb || a.bodyIndex != b.bodyIndex ||
                    static_cast<bool>(a.element) != static_cast<bool>(b.element))
                    std::abort();
            }
    }
    return 0;
}
