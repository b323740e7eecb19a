// The MRV reader on any bytes: never crashes, hangs or runs out of memory; a model it accepts
// is written and read back to the same bytes.

#include <cstdint>
#include <cstdlib>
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
    doc.GetModelExtents(lo, hi);
    const std::string saved = doc.ModelBytes();
    KelModelDoc back;
    if (!back.ReadModelData(saved, "saved.mrv"))
        std::abort();
    if (back.ModelBytes() != saved)
        std::abort();
    return 0;
}
