#include "drawingfile.h"

#include "commandline.h"
#include "drawdxf.h"
#include "drawing.h"
#include "drawkdw.h"
#include "messages.h"

#include <new>

namespace {

TDrawingLoader& Loader() {
    static TDrawingLoader loader;
    return loader;
}

} // namespace

static bool LoadWithReaders(TDrawing& drawing, const std::string& path, bool preferModelXRefs);

bool IsDxfPath(const std::string& path) {
    const std::string lower = LowerAscii(path);
    const size_t at = lower.find(".dxf");
    return at != std::string::npos && at + 4 == lower.size();
}

std::unique_ptr<TDrawing> NewWindowDrawing() {
    return std::make_unique<TKDWDrawing>();
}

void SetDrawingLoader(TDrawingLoader loader) {
    Loader() = std::move(loader);
}

bool LoadWindowDrawing(TDrawing& drawing, const std::string& path, bool preferModelXRefs) {
    try {
        if (Loader())
            return Loader()(drawing, path, preferModelXRefs);
        return LoadWithReaders(drawing, path, preferModelXRefs);
    } catch (const ELoadCancelled&) {
        // The user stopped the read: what was read is given back, and nothing is said.
        drawing.Clear();
        return false;
#if defined(SHEETEX_HAS_DXF)
    } catch (const EFOpenError&) {
        // A DXF file that cannot be opened: nothing was read.
        return false;
#endif
    } catch (const std::bad_alloc&) {
        // Not a fault of the file: what was read is given back and the user is told why.
        drawing.Clear();
        Messages().Message("Not enough memory to load \"" + path + "\"", "");
        return false;
    }
}

bool LoadWithReaders(TDrawing& drawing, const std::string& path, bool preferModelXRefs) {
    auto* kdw = dynamic_cast<TKDWDrawing*>(&drawing);
    if (kdw) {
        kdw->PreferModelXRefs = preferModelXRefs;
        kdw->SourcePath = path;
        if (IsDxfPath(path))
            return kdw->ReadDxfFile(path) && kdw->SectionsRead > 0;
        return kdw->LoadDrawing(path);
    }
    if (auto* dxf = dynamic_cast<TDXFDrawing*>(&drawing); dxf && IsDxfPath(path))
        return dxf->ReadDxfFile(path) && dxf->SectionsRead > 0;
    return false;
}
