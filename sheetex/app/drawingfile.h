#pragma once
// The drawing a window owns and how a file gets into it: KDW through the KDW reader, DXF
// through its DXF reader.

#include <functional>
#include <memory>
#include <string>

class TDrawing;

// True when the path is read as DXF: its first ".dxf" (any case) ends the path, so "A.DXF" is
// DXF and "a.dxf.kdw" is KDW.
bool IsDxfPath(const std::string& path);

// Creates the drawing object of a new window.
std::unique_ptr<TDrawing> NewWindowDrawing();

// Loads a file into a window's drawing; false when it could not be read, and for a DXF path
// also when the file holds no DXF section at all (empty, or not DXF), and when the user cancelled
// the read in the progress window (then the drawing is empty and nothing was said).
bool LoadWindowDrawing(TDrawing& drawing, const std::string& path, bool preferModelXRefs);

// Tests may replace the loader (for drawings built in memory); an empty function restores it.
using TDrawingLoader = std::function<bool(TDrawing&, const std::string&, bool)>;
void SetDrawingLoader(TDrawingLoader loader);
