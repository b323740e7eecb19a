// Reading a large DXF entity section on several threads. The section is cut into parts; each
// worker finds the first record that starts in its part and reads the records from there, with
// the same readers, into a drawing of its own, until it has passed its part's end, or stops
// before the first record it leaves to this thread: an insert (it needs the blocks), the end of
// the section, or a record that takes its attributes from the records before it while the part
// has not yet met a layer. Layers the reading drawing did not have when the workers began are
// made in the worker's drawing and put right when its part is taken. This thread walks the
// section from its first record on: where a part begins exactly where the walk stands, its
// entities, layers and counts are taken in order and the walk goes on from where that worker
// stopped; every other record is read here, as the single-threaded reader reads it. So the
// drawing is the same as one read on one thread.

#include "drawdxf.h"

#include "messages.h"
#include "stringutils.h"

#include <algorithm>
#include <cstdio>
#include <memory>

struct TDXFDrawing::TDxfPart : TPartRead {
    // Its drawing: the layers it made, the records it skipped and the entities it made by kind.
    std::unique_ptr<TDXFDrawing> drawing;
    TEntityAttribs attribs; // the current attributes after its last record
    bool knowsAttribs = false;
};

namespace {

// Lines that start in the workers' parts are looked at this far for a record to start from.
constexpr int SyncLines = 8192;

bool IsCodeZero(std::string_view line) {
    std::string_view code = TrimView(line);
    return code == "0";
}

// The record names the entity readers take (not VERTEX or SEQEND, which only follow a
// POLYLINE, nor the end of the section).
bool IsEntityName(std::string_view line) {
    static constexpr std::string_view Names[] = {
        "LINE",    "3DLINE", "POLYLINE", "LWPOLYLINE", "TEXT",   "MTEXT", "ARC",   "CIRCLE",
        "ELLIPSE", "POINT",  "SOLID",    "3DFACE",     "INSERT", "HATCH", "SPLINE"};
    const std::string_view name = TrimView(line);
    for (std::string_view known : Names)
        if (SameTextNoCase(name, known))
            return true;
    return false;
}

} // namespace

TLayerDef* TDXFDrawing::PartLayer(const std::string& name) {
    auto found = partLayers_->find(name);
    return found != partLayers_->end() ? found->second : Layers.Find(name);
}

void TDXFDrawing::ReadPart(TDxfPart& part, TPartWorkers& workers,
                           const TEntityAttribs& attribs) const {
    std::FILE* file = std::fopen(readPath_.c_str(), "rb");
    if (!file)
        return;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    TDxfLineSource source(file);
    // A code 0 line and an entity name: code lines are numbers, so the pair can be nothing else
    // wherever the part begins.
    const long long start = part.first ? part.from
                                       : FindRecordStart(source, part.from, part.to, SyncLines,
                                                         IsCodeZero, IsEntityName);
    if (start < 0 || !source.Seek(start))
        return;
    TDxfPairReader pairs(source);

    // The worker's drawing reads with the reading drawing's colours, prefix and layers.
    auto drawing = std::make_unique<TDXFDrawing>();
    TDXFDrawing& d = *drawing;
    d.Layers.Clear();
    d.Current = attribs;
    d.ColorMap = ColorMap;
    d.LayerPrefix = LayerPrefix;
    d.pairs_ = &pairs;
    d.partLayers_ = partLayers_;
    d.partEntities_ = &part.entities;
    d.attributesKnown_ = part.first;
    part.start = start;
    part.stop = start;
    part.drawing = std::move(drawing);

    long long reported = start;
    pairs.Next();
    for (;;) {
        if (workers.Stopping())
            return;
        const long long at = pairs.PairStart();
        if (!part.last && at >= part.to)
            break;
        if (at - reported >= (1 << 18)) {
            workers.Done.fetch_add(at - reported, std::memory_order_relaxed);
            reported = at;
        }
        if (pairs.Code() != 0 || pairs.ValueIs("ENDSEC") || pairs.ValueIs("ENDBLK") ||
            pairs.ValueIs("INSERT")) {
            part.stopped = true;
            break;
        }
        // What a record left unfinished made is undone.
        const std::size_t entities = part.entities.Size();
        const auto made = d.made_;
        const int patterns = d.patternsTooDense_;
        d.sawLayer_ = false;
        try {
            d.ReadEntity();
        } catch (...) {
            // EPartStop, a fault or no memory: the walk reads this record itself.
            part.entities.TruncateTo(entities);
            d.made_ = made;
            d.patternsTooDense_ = patterns;
            if (patterns == 0)
                d.firstTooDense_.clear();
            part.stopped = true;
            break;
        }
        d.attributesKnown_ = d.attributesKnown_ || d.sawLayer_;
        part.stop = pairs.PairStart();
        if (d.attributesKnown_) {
            part.attribs = d.Current;
            part.knowsAttribs = true;
        }
        if (pairs.Code() < 0) {
            // The end of the file: what follows is the walk's.
            part.stopped = true;
            break;
        }
    }
    workers.Done.fetch_add(part.stop - reported, std::memory_order_relaxed);
    d.pairs_ = nullptr;
}

void TDXFDrawing::ReadEntitiesInParallel(long long start, int threads) {
    std::vector<TDxfPart> chunks = LayParts<TDxfPart>(start, readSize_, threads);
    const std::size_t parts = chunks.size();
    // The layers as they are now: the workers look names up here, never in the drawing, whose
    // layers the walk adds to meanwhile.
    std::unordered_map<std::string, TLayerDef*> layers;
    for (const auto& layer : Layers)
        layers.emplace(layer->Name, layer.get());
    partLayers_ = &layers;
    struct TForget {
        TDXFDrawing& drawing;
        ~TForget() { drawing.partLayers_ = nullptr; }
    } forget{*this};

    // Declared after the parts: whatever happens here (a cancel, a fault), the workers stop
    // before the parts, and with them what no one took, are freed.
    const TEntityAttribs attribs = Current;
    TPartWorkers workers(parts, threads, [&](std::size_t i, TPartWorkers& them) {
        chunks[i].ReadOrForget([&] { ReadPart(chunks[i], them, attribs); });
    });
    const std::function<void()> idle = [&] {
        if (!progress_)
            return;
        Messages().ProgressPosition(start + workers.Done.load());
        CheckProgressCancelled();
    };

    long long pos = start;
    bool standing = true; // the reader stands on the record at pos
    std::size_t next = 0;
    for (;;) {
        next = SkipPassedParts(chunks, next, pos, workers, idle);
        if (next < parts && chunks[next].start == pos) {
            TakePart(chunks[next++]);
            pos = chunks[next - 1].stop;
            standing = false;
            if (!chunks[next - 1].stopped)
                continue;
        }
        if (!standing) {
            if (!lineSource_->Seek(pos))
                throw EFOpenError("Cannot read file \"" + readPath_ + "\".");
            NextPair();
            standing = true;
        }
        if (Code() != 0 || ValueIs("ENDSEC") || ValueIs("ENDBLK"))
            return;
        ReadEntity();
        pos = pairs_->PairStart();
    }
}

void TDXFDrawing::TakePart(TDxfPart& part) {
    TDXFDrawing& d = *part.drawing;
    // The part's own layers, in the order it met them, become the drawing's: those the walk or
    // an earlier part made since are found, the others made as the reading would have made them.
    std::vector<std::pair<const TLayerDef*, TLayerDef*>> mapped;
    for (const auto& layer : d.Layers) {
        TLayerDef* own = Layers.Find(layer->Name);
        if (!own)
            own = AddLayer(layer->Name, layer->ColorIndex, layer->Width, layer->Style);
        mapped.emplace_back(layer.get(), own);
    }
    auto mapLayer = [&](TLayerDef* layer) {
        for (const auto& [from, to] : mapped)
            if (layer == from)
                return to;
        return layer;
    };
    part.entities.Take([&](TDrawObj* entity) {
        entity->Layer = mapLayer(entity->Layer);
        try {
            AddEntity(entity);
        } catch (...) {
            delete entity;
            throw;
        }
    });
    for (std::size_t i = 0; i < made_.size(); ++i)
        made_[i] += d.made_[i];
    for (const auto& [name, count] : d.Skipped)
        Skipped[name] += count;
    if (d.patternsTooDense_) {
        if (!patternsTooDense_)
            firstTooDense_ = d.firstTooDense_;
        patternsTooDense_ += d.patternsTooDense_;
    }
    if (part.knowsAttribs) {
        Current = part.attribs;
        Current.Layer = mapLayer(Current.Layer);
    }
    part.drawing.reset();
}
