#pragma once
// What one model holds: every body, solid, curve, assembly, clash, attribute list, view record
// and the grid, with the model's settings. It owns all of them.

#include <string>
#include <vector>

class KelAttribList;
class KelGLAssembly;
class KelGLBody;
class KelGLClash;
class KelGLCurve;
class KelGLGrid;
class KelGLSolid;
class KelViewParams;

class KelModelContents {
public:
    // The newest format version; files are always written in it.
    static constexpr int kVersion = 4;

    KelModelContents() = default;
    ~KelModelContents();
    KelModelContents(const KelModelContents&) = delete;
    KelModelContents& operator=(const KelModelContents&) = delete;

    // Deletes everything the model owns. The application frees the solids' display lists
    // (1 to twice the number of solids) first.
    void DeleteContents();
    // Exchanges everything with another model.
    void SwapContents(KelModelContents& other);

    // The version of the file as read (1 to 4).
    int version = kVersion;

    std::vector<KelGLBody*> bodies;
    std::vector<KelGLCurve*> curves;
    std::vector<KelGLAssembly*> assemblies;
    std::vector<KelGLSolid*> solids;
    std::vector<KelAttribList*> attribLists;
    KelGLGrid* grid = nullptr;
    std::vector<KelGLClash*> clashes;
    // The stored views: read from the file, written back on saving. The application brings them
    // up to date from its views before it saves.
    std::vector<KelViewParams*> viewRecords;
    bool imperial = false;
    double inchFraction = 0.0;
    std::string drawingFolder;
    std::string shaftPrefix;
    // The index of the first body after the leading members: fittings, bolt groups and welds
    // follow; -1 until the attribute index is built.
    int firstFittingIndex = -1;
    double groundElevation = 0.0;
};

// The mark text that is never shared between bodies.
inline constexpr const char* kDummyMark = "Dummy";
