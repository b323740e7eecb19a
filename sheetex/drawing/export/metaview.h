#pragma once
// A drawing, or its selection, as a vector picture: an enhanced (.emf) or Windows (.wmf)
// metafile in hundredths of a millimetre, drawn black through a viewport on a metafile canvas.

#include "metafilecanvas.h"
#include "viewport.h"

#include <string>

class TDrawing;

class TMetaView : public TViewPort {
public:
    explicit TMetaView(TDrawing& drawing) : drawing_(drawing) {}

    // The screen whose pixels the metafile's coordinates are; the program sets its own.
    int ScreenWidthPixels = 1920;
    int ScreenHeightPixels = 1080;
    int ScreenWidthMm = 508;
    int ScreenHeightMm = 286;

    // Draws the selection when there is one, else the whole drawing (extents recomputed), into
    // an enhanced metafile when the path holds ".emf" (any case) or is empty, else a Windows
    // metafile. An empty path keeps the enhanced metafile's bytes in Metafile() for the
    // clipboard. Shows "Nothing to Draw !" when the box has no width or height. False when
    // nothing was written; Error() then holds the reason of a file error.
    bool Export(const std::string& path);

    const std::string& Metafile() const { return metafile_; }
    const std::string& Error() const { return error_; }
    // The picture's size in hundredths of a millimetre, of the last export.
    int FrameWidth = 0;
    int FrameHeight = 0;

private:
    TDrawing& drawing_;
    std::string metafile_;
    std::string error_;
};
