#pragma once
// The KDW drawing: the reader of the Quarrik system's own text drawing format with everything a
// file draws on (base drawing, logo, control file, "_safe" companion, external references), the
// clipboard paste, and the writer of whole drawings, one-layer annotation files and clipboard
// text.

#include "drawdxf.h"

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kdwlines.h"

// A KDW file or reference list that cannot be found, opened or read to its end. The reader
// raises and catches it itself: what the user sees is "Cannot load file" with the path.
class EKdwReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPartWorkers;

class TKDWDrawing : public TDXFDrawing {
public:
    // The path is kept as SourcePath.
    explicit TKDWDrawing(const std::string& sourcePath = {});

    // The container's line operation (the DXF reader's own helper of that name is private).
    using TDrawing::AddLine;

    // Path given at creation; the drawing window stores the opened path here.
    std::string SourcePath;
    // Set by the first read of a file; until then records are parsed but create nothing.
    bool Reading = false;
    // Text of the last text entity found at the revision position.
    std::string RevisionText;
    // Take external references from the model's "xrf" folder first.
    bool PreferModelXRefs = false;
    // Strings of records 120 to 126.
    std::array<std::string, 7> HeaderRecords;
    // Revision position from a control file; (-1, -1) when none was read.
    TPoint2 RevisionPos{-1.0, -1.0};
    // Added to every coordinate while reading (a logo's position).
    TPoint2 ReadOffset{0.0, 0.0};
    // Layer index table of the file being read (duplicates allowed).
    std::vector<std::pair<std::string, TLayerDef*>> FileLayers;
    // A drawing this one depends on was not found or not loaded.
    bool Incomplete = false;
    // Path of the base drawing that was read, empty if none.
    std::string BaseDrawingPath;
    // DWG version number for the converter; -1 until first needed.
    int AcadVersion = -1;
    // The private temporary folder (with a trailing separator); empty if unavailable.
    std::string TempFolder;

    // Opens a KDW file or an annotation file with everything it draws on and marks the drawing
    // when something it depends on is missing.
    bool LoadDrawing(const std::string& path);
    // One file with its base drawing, logo, revision position and "_safe" companion.
    bool ReadKdwFile(const std::string& path);
    // Rewinds the file and reads its header and entity section into the drawing.
    bool ReadKdwPart(TKdwLineReader& file);
    // Reads the ".xrf" list of a drawing and merges the drawings it names.
    bool ReadXRefs(const std::string& drawingPath, bool isBase);
    // Finds an external reference's file, in the model's "xrf" folder too; on success path is
    // the file to read.
    bool LocateXRef(std::string& path) const;
    // The base or control drawing called name, looked for beside the drawing, in the model's
    // "dwgs" folder two levels up, and under QUARMODEL.
    static std::optional<std::string> FindDrawingFile(const std::string& drawingPath,
                                                      const std::string& name);

    // Adds the text's entities as the new selection.
    void PasteFromText(const std::string& text) override;
    // Base drawing name from a file's header ("null" when it names none), empty if unreadable.
    std::string GetBaseDrawingName(const std::string& path);
    // True when the file opens and its header is a valid KDW header (nothing is read into the
    // drawing and nothing is shown).
    bool HasKdwHeader(const std::string& path);
    // Full paths listed in the drawing's ".xrf"; returns their number.
    int ReadXRefList(const std::string& path, std::vector<std::string>& list);

    // Writes the whole drawing (layer nullptr) or the entities of one layer to a KDW file.
    bool WriteDrawing(const std::string& path, const TLayerDef* layer = nullptr);
    // The selected mark-up as KDW text.
    std::string CopyToText() override;
    // The KDW text of the whole drawing or of one layer (what WriteDrawing writes).
    std::string FormatDrawing(const TLayerDef* layer, const TDLList<TDrawObj>* only = nullptr);

    // Adds the "DRAWING INCOMPLETE" text across the drawing.
    void AddIncompleteMark();

private:
    struct THeader {
        bool valid = false;
        std::string baseName;
        std::string controlName;
        int firstCode = -1;
        std::array<std::string, 7> records;
    };

    THeader ReadHeader(TKdwLineReader& file);
    bool ReadEntitySection(TKdwLineReader& file, int code, bool pasteMode);
    void ReadRecord(TKdwLineReader& file, int code);
    // An entity record (codes 3 to 7, 12 and 13) of the entity section or of a block definition;
    // false, with nothing read, for any other code.
    bool ReadEntityRecord(TKdwLineReader& file, int code, bool inBlock);
    void ReadBlockDefinition(TKdwLineReader& file);
    void ReadLayerList(TKdwLineReader& file);
    void ReadLayerTable(TKdwLineReader& file);
    void ReadAttributes(std::string_view line);
    // The layer an attribute line's layer number names: the file's layer table, then the
    // drawing's layers, then its first layer; nullptr when the drawing has no layer yet.
    TLayerDef* LayerOfNumber(int number) const;
    // The attributes of an attribute line's seven values on its layer.
    TEntityAttribs AttribsOn(TLayerDef* layer, const int* values) const;
    void ReadText(TKdwLineReader& file, std::string_view line, bool inBlock);
    void ReadLine(std::string_view line);
    void ReadArc(std::string_view line);
    void ReadFill(std::string_view line);
    void ReadInsert(std::string_view line);
    TLayerDef* FirstOrDefaultLayer();
    // The current attributes, on the first layer (made if there is none) when no layer is current.
    TEntityAttribs EntityAttribs();
    void AddToTarget(TDrawObj* entity);

    // Reading the entity section on several threads (drawkdwparallel.cpp): from the record at
    // start on, each worker reads the entity records of a part of the file, and the parts are
    // put together here in the file's order, every record the workers leave read here.
    struct TChunk;
    void ReadSectionInParallel(TKdwLineReader& file, long long start, int threads);
    void ReadChunk(TChunk& chunk, const std::string& path, TPartWorkers& workers) const;
    // How many threads read the rest of the section from the record at start on: 1 for this
    // one alone, 0 when a later record may tell.
    int ParallelThreads(const TKdwLineReader& file, long long start, int code) const;
    // How many threads read an entity section of that many bytes.
    static int ParallelThreads(long long bytes);

    void ReadLogo(const std::string& basePath);
    void ReadRevisionPos(const std::string& drawingPath, const std::string& name);
    bool ReadDwg(const std::string& path);
    int ReadAcadVersion();

    // Attribute lines repeat: the last few of this entity section are kept with the attributes
    // they gave and with what those depended on (the layer tables' sizes and the colour map).
    struct TAttribMemo {
        static constexpr std::size_t MaxText = 40;
        char text[MaxText];
        std::size_t length = 0;
        std::size_t fileLayers = 0;
        int layers = 0;
        const TColorMap* colorMap = nullptr;
        TEntityAttribs attribs;
        bool used = false;

        // The same text as the line (attribute lines mostly differ in their first character,
        // the layer, which is looked at first).
        bool Holds(std::string_view line) const {
            return used && length == line.size() && !line.empty() && text[0] == line.front() &&
                   std::memcmp(text, line.data(), line.size()) == 0;
        }
        // Keeps a line of at most MaxText characters with what it gave in that state.
        void Keep(std::string_view line, const TEntityAttribs& given, std::size_t tableSize,
                  int layerCount, const TColorMap* map) {
            std::memcpy(text, line.data(), line.size());
            length = line.size();
            fileLayers = tableSize;
            layers = layerCount;
            colorMap = map;
            attribs = given;
            used = true;
        }
    };
    // The attributes an earlier line of the same text gave in the same state, or nullptr.
    const TEntityAttribs* RememberedAttribs(std::string_view line) const;

    std::array<TAttribMemo, 8> attribMemo_{};
    std::size_t nextMemo_ = 0;
    TKdwProgress progress_;
};

// The path of a drawing's companion with the given extension: ".kdw" (any case) replaced, found
// ignoring letter case; the plain replacement when no such file exists.
std::string CompanionPath(const std::string& fullPath, std::string_view extension);
