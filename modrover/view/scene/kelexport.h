#pragma once
// Writing a model's tessellated bodies for other programs: binary STL (every shown body's
// triangles in world coordinates) and binary glTF (one mesh per solid, one node per body named by
// its mark, with its colour). Hidden bodies are left out. Files are written to a temporary file
// that is renamed into place.

#include <string>

class KelModelDoc;
class KelSceneGeometry;

// Each returns an empty string on success, else the message.
std::string KelExportStl(const KelModelDoc& doc, const KelSceneGeometry& geometry,
                         const std::string& path);
std::string KelExportGlb(const KelModelDoc& doc, const KelSceneGeometry& geometry,
                         const std::string& path);
