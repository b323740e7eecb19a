#pragma once
// A drawing read from an ASCII DXF file: the LAYER table, block definitions and the entities
// LINE, 3DLINE, POLYLINE/VERTEX, LWPOLYLINE, TEXT, MTEXT, ARC, CIRCLE, ELLIPSE, POINT, SOLID,
// 3DFACE, INSERT, HATCH and SPLINE. Every other record is skipped and counted by its name.

#include "DXF_Utils.h"
#include "drawing.h"
#include "parallelparts.h"

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A file that cannot be opened for reading.
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDXFDrawing : public TDrawing {
public:
    TDXFDrawing() = default;

    // Reads the file into the drawing: entities are appended, layers and blocks join those
    // already there. Raises EFOpenError when the file cannot be opened; otherwise true.
    bool ReadDxfFile(const std::string& path);
    // The same from DXF text in memory; name becomes the drawing name.
    bool ReadDxfText(std::string_view text, const std::string& name);

    // Sections (SECTION records with a name) met by the last read; none means the file holds
    // nothing of DXF.
    int SectionsRead = 0;
    // Records not drawn, by record name (upper case), over every read into this drawing.
    std::map<std::string, int> Skipped;
    // Entities made, by the name of the record they were made from.
    std::map<std::string, long long> Sources;

private:
    bool ReadFrom(TDxfLineSource& source, long long size, const std::string& name);

    bool NextPair();
    int Code() const { return pairs_->Code(); }
    bool ValueIs(std::string_view word) const { return pairs_->ValueIs(word); }
    bool AtRecord(std::string_view word) const { return Code() == 0 && ValueIs(word); }
    // Skips pairs up to the next code 0 (or the end).
    void SkipToRecord();
    void SkipRecord(std::string_view name);

    void ReadTables();
    void ReadLayerTable();
    void ReadBlocks();
    void ReadBlock();
    void ReadEntities();
    void ReadEntity();

    // Layer, line type and colour codes of any entity.
    void HandleAttribute(int code);
    // Pairs of the current record up to the next code 0: attribute codes handled, everything
    // collected.
    void CollectRecord(bool wantZ = true);

    void ReadLine();
    void ReadPolyline();
    void ReadLwPolyline();
    void ReadText();
    void ReadMText();
    void ReadArc(bool circle);
    void ReadEllipse();
    void ReadPoint();
    void ReadSolid();
    void Read3DFace();
    void ReadInsert();
    void ReadCircle() { ReadArc(true); }
    void ReadArcOnly() { ReadArc(false); }
    // Hatches become fills (solid) or clipped pattern lines; splines polylines.
    void ReadHatch();
    void ReadSpline();
    // A flattened curve: one polyline, or lines inside a block definition.
    void EmitCurve(std::vector<TPoint2> points);
    void EmitHatchBoundary(const std::vector<std::vector<TPoint2>>& rings);
    // A line weight (group 370, hundredths of a millimetre; -1 by layer, -2 by block,
    // -3 default) as a width in drawing units; false for other values.
    bool LineWeightWidth(int weight, double& width) const;

    // Lines and arcs for the vertex list (with the segment bulges and widths).
    void EmitPolylineSegments(bool closed);
    void Emit(TDrawObj* entity);
    void AddSegment(const TPoint2& a, const TPoint2& b, double width);

    // The progress window's bar follows the file position.
    void StartProgress(long long size);
    void StepProgress();

    // Reading the entity section on several threads (drawdxfparallel.cpp): from the record at
    // start on, each worker reads the records of a part of the file into a drawing of its own,
    // and the parts are put together here in the file's order, every record the workers leave
    // read here.
    struct TDxfPart;
    void ReadEntitiesInParallel(long long start, int threads);
    void ReadPart(TDxfPart& part, TPartWorkers& workers, const TEntityAttribs& attribs) const;
    void TakePart(TDxfPart& part);
    // A worker's drawing stops before a record it cannot read alone.
    struct EPartStop {};
    // In a worker's drawing: the layer of a layer name, from the reading drawing's layers when
    // the worker began, else one of its own (put right when its part is taken).
    TLayerDef* PartLayer(const std::string& name);
    // In a worker's drawing: a record that takes the attributes of the records before it, which
    // only the reading drawing knows until a layer has been met, stops the part.
    void NeedKnownAttributes() const {
        if (!attributesKnown_ && !sawLayer_)
            throw EPartStop{};
    }

    TDxfPairReader* pairs_ = nullptr;
    // The file being read and its lines (none for text in memory), for the workers and the walk.
    std::string readPath_;
    long long readSize_ = 0;
    TDxfLineSource* lineSource_ = nullptr;
    // Set in a worker's drawing: the reading drawing's layers by name, where the entities go,
    // whether the current attributes follow from what the part has read, and whether the record
    // being read named its layer.
    const std::unordered_map<std::string, TLayerDef*>* partLayers_ = nullptr;
    TEntityRun* partEntities_ = nullptr;
    bool attributesKnown_ = true;
    bool sawLayer_ = false;
    TDxfCollector collector_;
    // Layers met last by code 8 (valid during one read).
    std::array<TLayerDef*, 8> recentLayers_{};
    size_t nextRecent_ = 0;
    // Presence of the collector's point and value codes in the current record.
    unsigned present_ = 0;
    std::vector<TPoint2> vertices_;
    std::vector<double> bulges_;
    std::vector<double> widths_;
    bool progress_ = false;
    long long progressStep_ = 1;
    long long nextProgress_ = 0;
    long long lines_ = 0;
    // Entities made from each kind of record during one read (see Sources).
    std::array<long long, 15> made_{};
    std::size_t source_ = 0;
    // Hatch patterns drawn as their boundary during one read, and the first one's name.
    int patternsTooDense_ = 0;
    std::string firstTooDense_;
};
