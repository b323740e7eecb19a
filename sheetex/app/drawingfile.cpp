#include "drawingfile.h"

#include "commandline.h"
#include "drawdxf.h"
#include "drawing.h"
#include "drawkdw.h"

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
    if (Loader())
        return Loader()(drawing, path, preferModelXRefs);
    try {
        return LoadWithReaders(drawing, path, preferModelXRefs);
    } catch (const std::exception&) {
        // A reader that gives up by throwing has read nothing usable.
        return false;
    }
}

bool LoadWithReaders(TDrawing& drawing, const std::string& path, bool preferModelXRefs) {
    auto* kdw = dynamic_cast<TKDWDrawing*>(&drawing);
    if (kdw) {
        kdw->PreferModelXRefs = preferModelXRefs;
        kdw->SourcePath = path;
        if (IsDxfPath(path))
            return kdw->ReadDxfFile(path);
        return kdw->LoadDrawing(path);
    }
    if (auto* dxf = dynamic_cast<TDXFDrawing*>(&drawing); dxf && IsDxfPath(path))
        return dxf->ReadDxfFile(path);
    return false;
}
