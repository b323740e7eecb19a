// The MRV reader on any bytes: never crashes, hangs or runs out of memory; a model it accepts
// is written and read back to the same bytes, and its extents are the same whether the welds'
// solids were made from their records yet or not.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "kelglbody.h"
#include "modeldoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KelModelDoc doc;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!doc.ReadModelData(bytes, "fuzz.mrv"))
        return 0;
    doc.BuildAttributeIndex();
    KelVector lo, hi;
    const bool any = doc.GetModelExtents(lo, hi);
    // Saving makes every solid.
    const std::string saved = doc.ModelBytes();
    KelVector madeLo, madeHi;
    if (doc.GetModelExtents(madeLo, madeHi) != any)
        std::abort();
    // Bit for bit: the records may hold any number, not-a-number too.
    if (any &&
        (std::memcmp(&lo, &madeLo, sizeof lo) != 0 || std::memcmp(&hi, &madeHi, sizeof hi) != 0))
        std::abort();
    KelModelDoc back;
    if (!back.ReadModelData(saved, "saved.mrv"))
        std::abort();
    if (back.ModelBytes() != saved)
        std::abort();
    return 0;
}
