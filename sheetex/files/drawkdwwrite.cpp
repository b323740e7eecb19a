// The KDW writer: whole drawings, one-layer annotation files and the clipboard text.

#include "drawkdw.h"

#include "kdwformat.h"
#include "messages.h"
#include "stringutils.h"
#include "winpath.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// Turns a drawing into KDW text records and sends them to a file or a string. WriteRecords sets
// the order: header, layer table, block definitions, entities and the closing "-1". TKdwWriter
// formats each record into a buffer and passes it in pieces to a sink given by the caller, so
// WriteDrawing and FormatDrawing share all the formatting. The layer table must be set before the
// first entity, because attribute lines refer to layers by their place in it. Finish must come
// last, since it hands over the rest of the buffer and tells whether the sink took everything.
constexpr std::string_view EOL = "\r\n";

// Widths are stored as whole thousandths, so 0.25 is written as 250 and 0.0014 as 1.
long long Thousandths(double width) {
    return std::llround(width * 1000.0);
}

// Formats records into a buffer and hands it on in pieces, so a large drawing is never held
// twice in memory.
class TKdwWriter {
public:
    using TSink = std::function<bool(std::string_view)>;

    TKdwWriter(const TColorMap* colorMap, TSink sink)
        : colorMap_(colorMap), sink_(std::move(sink)) {
        // Twice the size at which MaybeFlush empties the buffer, so a record that crosses the
        // limit normally fits without a reallocation.
        out_.reserve(1 << 17);
    }

    // No destructor does this, so without the call the last piece, up to 64 KB, would be lost. The
    // result is false if the sink refused any piece.
    bool Finish() {
        Flush();
        return ok_;
    }

    void Line(std::string_view text) {
        out_ += text;
        out_ += EOL;
        MaybeFlush();
    }
    void Int(long long value) {
        AppendInt(out_, value);
        out_ += EOL;
    }

    // The names are written as blank and 'null', so the written file names no base drawing even if
    // one was read. After the extents come the filled header records, each under 120 plus its
    // index: records[3] goes under code 123, and empty ones are left out.
    void Header(const TPoint2& low, const TPoint2& high,
                const std::array<std::string, 7>& records) {
        Line("999");
        Line("7.1");
        Line("' '");
        Line("'null'");
        Numbers({low.x, low.y, high.x, high.y});
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].empty())
                continue;
            Int(120 + static_cast<long long>(i));
            Line(records[i]);
        }
    }

    // A layer WALLS with colour 3, style 1 and width 0.25 gives 'WALLS',3,1,250.
    void LayerLine(const TLayerDef& layer) {
        out_ += '\'';
        out_ += layer.Name; // quotes inside a layer name are written as they are
        out_ += "',";
        AppendInt(out_, layer.ColorIndex);
        out_ += ',';
        AppendInt(out_, layer.Style);
        out_ += ',';
        AppendInt(out_, Thousandths(layer.Width));
        out_ += EOL;
    }

    // The layer index table of attribute lines.
    void SetFileLayers(std::vector<const TLayerDef*> layers) {
        layerIndex_.clear();
        // Places count from 1, in the order in which the layer lines were written. If a layer
        // occurs twice, emplace keeps its first place.
        for (size_t i = 0; i < layers.size(); ++i)
            layerIndex_.emplace(layers[i], static_cast<int>(i) + 1);
    }

    // Writes the records of one entity; returns how many records it gave.
    int Entity(const TDrawObj& entity) {
        if (entity.Kind() == TEntityKind::Line) {
            const auto* line = static_cast<const TLine*>(&entity);
            Record(4, entity);
            Numbers({line->Start().x, line->Start().y, line->End().x, line->End().y});
            return 1;
        }
        if (entity.Kind() == TEntityKind::PolyLine) {
            const auto* poly = static_cast<const TPolyLine*>(&entity);
            int records = 0;
            // A polyline has no record of its own and becomes separate lines: four points give
            // three records, and a single point or none gives nothing.
            for (size_t i = 1; i < poly->Points.size(); ++i) {
                const TPoint2& a = poly->Points[i - 1];
                const TPoint2& b = poly->Points[i];
                Record(4, entity);
                Numbers({a.x, a.y, b.x, b.y});
                ++records;
            }
            return records;
        }
        if (entity.Kind() == TEntityKind::Text) {
            const auto* text = static_cast<const TText*>(&entity);
            Record(3, entity);
            AppendFixed3(out_, text->Origin.x);
            out_ += ',';
            AppendFixed3(out_, text->Origin.y);
            out_ += ',';
            AppendQuoted(out_, text->Text);
            out_ += ',';
            AppendFixed3(out_, text->Height);
            out_ += ',';
            AppendFixed3(out_, text->Angle);
            out_ += EOL;
            MaybeFlush();
            return 1;
        }
        if (entity.Kind() == TEntityKind::Arc) {
            const auto* arc = static_cast<const TArc*>(&entity);
            Record(5, entity);
            Numbers({arc->Centre.x, arc->Centre.y, arc->Radius, arc->StartAngle, arc->EndAngle});
            return 1;
        }
        if (entity.Kind() == TEntityKind::Fill) {
            const auto* fill = static_cast<const TFill*>(&entity);
            Record(6, entity);
            Numbers({fill->P1.x, fill->P1.y, fill->P2.x, fill->P2.y, fill->P3.x, fill->P3.y,
                     fill->P4.x, fill->P4.y});
            return 1;
        }
        if (entity.Kind() == TEntityKind::BlockInsert || entity.Kind() == TEntityKind::Cloud) {
            const auto* insert = static_cast<const TBlockInsert*>(&entity);
            if (insert->BlockName.empty()) {
                // A cloud (unnamed insert) is kept as its arcs, whatever their layer.
                int records = 0;
                // The recursion also covers unnamed inserts within this one, and their records are
                // added to the count.
                for (const TDrawObj* child : insert->Children)
                    records += Entity(*child);
                return records;
            }
            // A named insert is written as a reference only. Its shape comes from the block
            // definition, so its children are not written.
            Record(7, entity);
            AppendQuoted(out_, insert->BlockName);
            for (double v : {insert->InsertPoint.x, insert->InsertPoint.y, insert->XScale,
                             insert->YScale, insert->Rotation}) {
                out_ += ',';
                AppendFixed3(out_, v);
            }
            out_ += EOL;
            MaybeFlush();
            return 1;
        }
        return 0; // ellipses have no record
    }

    // Each value gets three decimals, so finer differences between coordinates are lost in the
    // file.
    void Numbers(std::initializer_list<double> values) {
        bool first = true;
        for (double v : values) {
            if (!first)
                out_ += ',';
            first = false;
            AppendFixed3(out_, v);
        }
        out_ += EOL;
        MaybeFlush();
    }

    // The count must equal the sum of what Entity returned for the block, not its number of
    // entities.
    void BlockHeader(int count, const TBlockDef& block) {
        AppendInt(out_, count);
        out_ += ',';
        AppendQuoted(out_, block.Name);
        out_ += ',';
        AppendFixed3(out_, block.BasePoint.x);
        out_ += ',';
        AppendFixed3(out_, block.BasePoint.y);
        out_ += EOL;
    }

    // Records formatted elsewhere.
    void Raw(std::string_view text) {
        // The text already has its line ends, so none is added.
        out_ += text;
        MaybeFlush();
    }

private:
    // Writes the code line and the attribute line; the caller must add the geometry line next. A
    // line entity on the second layer with colour index 7, style 1, width 0.25 and zero tags
    // starts with "4" and then "2,7,1,250,0,0,0".
    void Record(int code, const TDrawObj& entity) {
        AppendInt(out_, code);
        out_ += EOL;
        auto found = layerIndex_.find(entity.Layer);
        // A layer missing from the table falls back to the first one. This can happen to the arcs
        // of a cloud in a one-layer file, as only the cloud's own layer is compared there.
        AppendInt(out_, found == layerIndex_.end() ? 1 : found->second);
        out_ += ',';
        AppendInt(out_, ColorIndex(entity.Color));
        out_ += ',';
        AppendInt(out_, entity.Style);
        out_ += ',';
        AppendInt(out_, Thousandths(entity.Width));
        out_ += ',';
        AppendInt(out_, entity.Tag1);
        out_ += ',';
        AppendInt(out_, entity.Tag2);
        out_ += ',';
        AppendInt(out_, entity.Tag3);
        out_ += EOL;
    }

    int ColorIndex(TColor color) {
        if (!colorMap_)
            return 0;
        // Neighbouring entities often share a colour, so the last answer is kept to save a search
        // of the map.
        if (haveLast_ && color == lastColor_)
            return lastIndex_;
        int index = colorMap_->ColorToIndex(color);
        lastColor_ = color;
        // A negative index means the map has no match, and 0 is written instead.
        lastIndex_ = index < 0 ? 0 : index;
        haveLast_ = true;
        return lastIndex_;
    }

    void MaybeFlush() {
        if (out_.size() >= (1 << 16))
            Flush();
    }
    void Flush() {
        // After the first refusal nothing more goes to the sink, but the buffer is still emptied,
        // so it does not keep growing while the remaining records are formatted.
        if (!out_.empty() && ok_)
            ok_ = sink_(out_);
        out_.clear();
    }

    const TColorMap* colorMap_;
    TSink sink_;
    std::string out_;
    bool ok_ = true;
    std::unordered_map<const TLayerDef*, int> layerIndex_;
    // Needed because 0, the starting value of lastColor_, can itself be a real colour.
    bool haveLast_ = false;
    TColor lastColor_ = 0;
    int lastIndex_ = 0;
};

// Progress of a write: the bar runs over the number of entities.
class TWriteProgress {
public:
    TWriteProgress(long long entities, const std::string& fileName) {
        enabled_ = Messages().HasProgress();
        // The bar moves about a hundred times: 1000 entities give a step of 10. Below 100 the
        // division gives 0, which must become 1 because Entity divides by the step.
        step_ = entities / 100 < 1 ? 1 : entities / 100;
        if (!enabled_)
            return;
        Messages().ProgressPosition(0);
        Messages().ProgressRange(0, entities);
        Messages().ProgressText("Writing \"" + fileName + "\"");
    }
    void Entity() {
        ++done_;
        if (enabled_ && done_ % step_ == 0)
            Messages().ProgressPosition(done_);
    }

private:
    bool enabled_ = false;
    long long step_ = 1;
    long long done_ = 0;
};

// Writes the drawing's records through the writer: header, layer section, entities, "-1".
void WriteRecords(TKdwWriter& writer, const TKDWDrawing& drawing, const TLayerDef* layer,
                  const TDLList<TDrawObj>& entities, TWriteProgress* progress) {
    writer.Header(drawing.ExtMin, drawing.ExtMax, drawing.HeaderRecords);
    // A one-layer file starts its layer section with 0 and holds that single layer and no block
    // definitions. A whole drawing starts it with 1, followed by the number of layers.
    if (layer) {
        writer.Int(0);
        writer.Int(1);
        writer.LayerLine(*layer);
        writer.SetFileLayers({layer});
    } else {
        writer.Int(1);
        writer.Int(drawing.Layers.Count());
        std::vector<const TLayerDef*> layers;
        for (const auto& l : drawing.Layers) {
            writer.LayerLine(*l);
            layers.push_back(l.get());
        }
        writer.SetFileLayers(layers);
        for (const TBlockDef* block : drawing.Blocks) {
            // The record count comes first, so the block's records are formatted aside.
            std::string records;
            int count = 0;
            {
                TKdwWriter inner(drawing.ColorMap, [&](std::string_view piece) {
                    records += piece;
                    return true;
                });
                // The inner writer needs the same table, or the layer numbers inside the block
                // would not match the layer lines above.
                inner.SetFileLayers(layers);
                for (const TDrawObj* entity : block->Entities)
                    count += inner.Entity(*entity);
                // Must run before records is used, as most blocks are small enough to be still
                // waiting in the inner buffer.
                inner.Finish();
            }
            writer.Int(77);
            writer.BlockHeader(count, *block);
            writer.Raw(records);
        }
    }
    for (const TDrawObj* entity : entities) {
        if (!layer || entity->Layer == layer)
            writer.Entity(*entity);
        // Skipped entities count too, because the bar's range is the whole drawing even when one
        // layer is written.
        if (progress)
            progress->Entity();
    }
    writer.Line("-1");
}

std::string FullPath(const std::string& path) {
    std::string normal = NormaliseSeparators(path);
    // An existing file is used under its own spelling, so a path that differs only in letter case
    // replaces that file instead of creating a second one.
    if (auto existing = FindFile(normal))
        return *existing;
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(normal), ec);
    return ec ? normal : full.lexically_normal().string();
}

} // namespace

std::string TKDWDrawing::FormatDrawing(const TLayerDef* layer, const TDLList<TDrawObj>* only) {
    std::string text;
    TKdwWriter writer(ColorMap, [&](std::string_view piece) {
        text += piece;
        return true;
    });
    // With only given, those entities stand in for the drawing's own, but the header still carries
    // the extents of the whole drawing.
    WriteRecords(writer, *this, layer, only ? *only : Entities, nullptr);
    writer.Finish();
    return text;
}

bool TKDWDrawing::WriteDrawing(const std::string& path, const TLayerDef* layer) {
    std::string full = FullPath(path);
    TWriteProgress progress(EntityCount(), ExtractFileName(full));
    TReplacingFile file;
    bool ok = file.Open(full);
    if (ok) {
        TKdwWriter writer(ColorMap, [&](std::string_view piece) { return file.Write(piece); });
        WriteRecords(writer, *this, layer, Entities, &progress);
        // Commit is reached only when every piece was written. If opening, writing or committing
        // fails, the file is discarded and the user gets the message.
        ok = writer.Finish() && file.Commit();
    }
    if (!ok) {
        file.Discard();
        Messages().Message("Cannot write file \"" + path + "\"", "");
    }
    return ok;
}

std::string TKDWDrawing::CopyToText() {
    std::string text;
    if (const TLayerDef* redline = Layers.Find("$REDLINE")) {
        TDLList<TDrawObj> selected;
        // Only mark-up on the "$REDLINE" layer is copied; other selected entities are passed over
        // without a message. If the drawing has no such layer, the text is just the end mark.
        for (TDrawObj* entity : Selection)
            if (entity->Layer == redline)
                selected.Append(entity);
        text = FormatDrawing(redline, &selected);
        // The list holds the same entity pointers as Selection, and it is emptied before it goes
        // out of scope.
        selected.Clear();
    } else {
        text = "-1\r\n";
    }
    // The clipboard text passes through the exchange file in the private temporary folder.
    std::string path = TempFolder + "sheetex.tmp";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream back;
    back << in.rdbuf();
    in.close();
    std::error_code ec;
    fs::remove(path, ec);
    // If the exchange file could not be written or read, nothing comes back and the text built in
    // memory is returned instead.
    return back.str().empty() ? text : back.str();
}
