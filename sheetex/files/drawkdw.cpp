#include "drawkdw.h"

#include "kdwformat.h"
#include "kdwrecords.h"
#include "messages.h"
#include "stringutils.h"
#include "winpath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string FullPath(const std::string& path) {
    std::string normal = NormaliseSeparators(path);
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(normal), ec);
    if (ec)
        return normal;
    // The normal form is worked out from the text alone, so ".." parts collapse without the
    // folders having to exist.
    return full.lexically_normal().string();
}

long long FileSize(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    // A size that cannot be found counts as 0, so the progress maximum does not grow and the read
    // goes on.
    return ec ? 0 : static_cast<long long>(size);
}

// The drawing name: the file name up to its ".kdw" (kept whole when ".kdw" is absent or
// starts the name).
std::string DrawingNameOf(const std::string& path) {
    std::string file = ExtractFileName(path);
    int pos = PosNoCase(".kdw", file);
    // Positions count from 1: in "plan.kdw" the extension is found at 5 and the name is cut to 4
    // characters. A result of 0 (absent) or 1 (at the start) leaves the name whole.
    if (pos > 1)
        file.resize(static_cast<size_t>(pos - 1));
    return file;
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    // The length test must come first, because the subtraction below would wrap around for a text
    // shorter than the tail.
    return text.size() >= tail.size() &&
           SameTextNoCase(text.substr(text.size() - tail.size()), tail);
}

} // namespace

std::string CompanionPath(const std::string& fullPath, std::string_view extension) {
    std::string path = ReplaceKdwExtension(fullPath, extension);
    if (auto found = FindFile(path))
        return *found;
    // The built path is returned even when no such file was found, so callers learn of its absence
    // when they try to open it.
    return path;
}

TKDWDrawing::TKDWDrawing(const std::string& sourcePath)
    : SourcePath(sourcePath), TempFolder(PrivateTempFolder()) {}

// ---------------------------------------------------------------------------------------------
// Whole drawings

bool TKDWDrawing::LoadDrawing(const std::string& path) {
    // State from an earlier load is cleared first, because Incomplete and BaseDrawingPath are set
    // along the way and tested below.
    Incomplete = false;
    LayerPrefix.clear();
    BaseDrawingPath.clear();
    bool result = ReadKdwFile(path);
    // The base drawing's references are read before those of the drawing itself. The value
    // returned is that of the main file's read and does not reflect either set of references.
    if (!BaseDrawingPath.empty())
        ReadXRefs(BaseDrawingPath, true);
    ReadXRefs(path, false);
    if (Incomplete)
        AddIncompleteMark();
    return result;
}

bool TKDWDrawing::ReadKdwFile(const std::string& path) {
    Reading = true;
    BaseDrawingPath.clear();
    SetCurrentAttrs(Current.Layer, RGBColor(255, 255, 255), 0.0, 0);

    bool result = false;
    bool failed = false;
    std::string full = FullPath(path);
    try {
        auto found = FindFile(full);
        if (!found) {
            Messages().Message(
                "Cannot Find KDW File " + Quoted(path) + " - full path = " + Quoted(full), "");
            throw EKdwReadError("missing file");
        }
        full = *found;

        std::string baseName;
        {
            TKdwLineReader file;
            if (!file.OpenFile(full))
                throw EKdwReadError("cannot open");
            Name = DrawingNameOf(full);
            progress_.Start(file.Size(), "Reading " + Quoted(ExtractFileName(full)));
            file.SetProgress(&progress_);

            THeader header = ReadHeader(file);
            baseName = header.baseName;
            if (header.valid) {
                // A KDW record's entity takes one and a half to two and a half times its text:
                // have the lower figure made ready beside the reading. Workers that read parts
                // of a large file make their storage ready each for itself.
                std::optional<TEntityPreparation> prepared;
                if (ParallelThreads(file.Size()) <= 1)
                    prepared.emplace(static_cast<std::size_t>(file.Size()) / 2 * 3);
                bool namesBase = !baseName.empty() && baseName != "null";
                if (namesBase) {
                    if (auto base = FindDrawingFile(full, baseName)) {
                        BaseDrawingPath = *base;
                        long long baseSize = FileSize(*base);
                        progress_.AddToMaximum(baseSize);
                        {
                            TKdwLineReader baseFile;
                            if (baseFile.OpenFile(*base)) {
                                baseFile.SetProgress(&progress_);
                                ReadKdwPart(baseFile);
                            }
                        }
                        progress_.offset = baseSize;
                        ReadLogo(*base);
                    }
                }
                ReadRevisionPos(full, baseName == "null" ? header.controlName : baseName);
                for (size_t i = 0; i < header.records.size(); ++i)
                    if (!header.records[i].empty())
                        HeaderRecords[i] = header.records[i];
                result = ReadEntitySection(file, header.firstCode, false);
            }
        }

        std::string safe = ReplaceKdwExtension(full, "_safe.kdw");
        if (auto safeFile = FindFile(safe)) {
            TKdwLineReader file;
            if (file.OpenFile(*safeFile)) {
                file.SetProgress(&progress_);
                ReadKdwPart(file);
            }
        }
        if (baseName != "null" && BaseDrawingPath.empty())
            Incomplete = true;
    } catch (const EKdwReadError&) {
        failed = true;
    } catch (const EConvertError&) {
        failed = true; // a LOGO line whose position is not a number
    }
    // Running out of memory and faults of the program itself are not a bad file: they go on up.
    if (failed)
        Messages().Message("Cannot load file " + Quoted(path), "");
    ReadOffset = {0.0, 0.0};
    Modified = false;
    return result;
}

bool TKDWDrawing::ReadKdwPart(TKdwLineReader& file) {
    // The base name and records in this header are not used, so a base or logo file does not pull
    // in a base of its own.
    if (!file.Rewind())
        return false;
    THeader header = ReadHeader(file);
    if (!header.valid)
        return false;
    return ReadEntitySection(file, header.firstCode, false);
}

// ---------------------------------------------------------------------------------------------
// Header

TKDWDrawing::THeader TKDWDrawing::ReadHeader(TKdwLineReader& file) {
    // The valid flag is set at the very end, so each early return hands back an invalid header,
    // though possibly with some fields filled in.
    THeader header;
    try {
        std::string_view line;
        if (!file.ReadLine(line) || line != "999")
            return header;
        if (!file.ReadLine(line) || !file.ReadLine(line)) // format version, blank name
            return header;
        if (!file.ReadLine(line))
            return header;
        std::vector<std::string> fields = SplitFields(line);
        // A line that does not split into exactly one field leaves the base name empty.
        if (fields.size() == 1) {
            const std::string& name = fields.front();
            header.baseName = !name.empty() && name.front() == '\'' ? Unquote(name) : Trim(name);
        }
        if (!file.ReadLine(line))
            return header;
        double extents[4];
        ParseNumbers(line, extents, 4);
        // Header records come as pairs of a code from 120 to 126 and a line of text. The first
        // other code ends the header: 120, text, 122, text, 0 fills records[0] and records[2] and
        // gives firstCode 0.
        for (;;) {
            if (!file.ReadLine(line))
                return header;
            int code = ParseInt(line);
            if (code < 120 || code > 126) {
                header.firstCode = code;
                break;
            }
            if (!file.ReadLine(line))
                return header;
            header.records[static_cast<size_t>(code - 120)] = std::string(line);
            if (code == 120) {
                fields = SplitFields(line);
                if (fields.size() > 2)
                    header.controlName = Unquote(fields[2]);
            }
        }
        header.valid = true;
    } catch (const EConvertError&) {
        header.valid = false;
    }
    return header;
}

// ---------------------------------------------------------------------------------------------
// Entity section

bool TKDWDrawing::ReadEntitySection(TKdwLineReader& file, int code, bool pasteMode) {
    FileLayers.clear();
    for (TAttribMemo& memo : attribMemo_)
        memo.used = false;
    TDLIterator<TDrawObj> added(Entities);
    added.ToLast();
    ClearSelection();
    bool result = true;
    try {
        long long codeStart = -1; // where the code just read begins (not known for the first)
        bool askThreads = !pasteMode;
        while (code >= 0) {
            if (askThreads) {
                const int threads = ParallelThreads(file, codeStart, code);
                if (threads > 1) {
                    ReadSectionInParallel(file, codeStart, threads);
                    break;
                }
                askThreads = threads == 0;
            }
            ReadRecord(file, code);
            codeStart = file.Position();
            code = NeedCode(file);
        }
    } catch (const EKdwSection&) {
        result = false;
    } catch (const EConvertError&) {
        result = false;
    }
    if (!result)
        Messages().Message("Error Reading KDW Entity Section", "");
    CurrentBlock = nullptr;
    if (pasteMode) {
        added.Next(); // steps from the old last entity onto the first new one
        while (!added.AtEnd())
            Selection.Append(added.Next());
    }
    return result;
}

void TKDWDrawing::ReadRecord(TKdwLineReader& file, int code) {
    switch (code) {
    case 0:
        ReadLayerList(file);
        return;
    case 1:
        ReadLayerTable(file);
        return;
    case 77:
        ReadBlockDefinition(file);
        return;
    default:
        break;
    }
    // A code that is no entity has consumed nothing so far, so its single line is still waiting to
    // be stored or skipped below.
    if (ReadEntityRecord(file, code, false))
        return;
    if (code >= 120 && code <= 126)
        HeaderRecords[static_cast<size_t>(code - 120)] = std::string(NeedLine(file));
    else
        NeedLine(file);
}

bool TKDWDrawing::ReadEntityRecord(TKdwLineReader& file, int code, bool inBlock) {
    // Codes 3 to 7: an attribute line that becomes the current attributes, then the entity's line.
    auto entityLine = [&] {
        // The attribute line must be applied before the entity's line is handed on, because the
        // entity copies Current when it is made.
        ReadAttributes(NeedLine(file));
        return NeedLine(file);
    };
    switch (code) {
    case 3:
        ReadText(file, entityLine(), inBlock);
        return true;
    case 4:
        ReadLine(entityLine());
        return true;
    case 5:
        ReadArc(entityLine());
        return true;
    case 6:
        ReadFill(entityLine());
        return true;
    case 7:
        ReadInsert(entityLine());
        return true;
    case 12:
    case 13: {
        // They create nothing; in the entity section their attribute line still sets the current
        // attributes, inside a block definition it is skipped unread.
        std::string_view attributes = NeedLine(file);
        if (!inBlock)
            ReadAttributes(attributes);
        NeedLine(file);
        return true;
    }
    default:
        // Returns without reading a line, which leaves it to the caller to consume what belongs to
        // the code.
        return false;
    }
}

void TKDWDrawing::ReadLayerList(TKdwLineReader& file) {
    int count = NeedCode(file);
    for (int i = 0; i < count; ++i) {
        std::string_view line = NeedLine(file);
        size_t quote = line.find('\'');
        std::string name =
            LayerPrefix +
            (quote == std::string_view::npos ? std::string() : Unquote(line.substr(quote)));
        // The line is consumed either way, so the file position stays right when nothing is to be
        // created.
        if (!Reading)
            continue;
        TLayerDef* layer = AddLayer(name, 4, 0.001, 1);
        // The order of entries matters: an attribute line's layer number 1 means the first entry
        // here.
        FileLayers.emplace_back(name, layer);
    }
}

void TKDWDrawing::ReadLayerTable(TKdwLineReader& file) {
    int count = NeedCode(file);
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> fields = SplitFields(NeedLine(file));
        if (fields.size() < 4)
            throw EKdwSection("layer table line without four fields");
        const std::string& quoted = fields[0];
        // The first and last characters, the quotes, are cut off; a field too short to hold both
        // gives an empty name after the prefix.
        std::string name = LayerPrefix + (quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2)
                                                             : std::string());
        int colorIndex = ParseInt(fields[1]);
        int style = ParseInt(fields[2]);
        int width = ParseInt(fields[3]);
        if (!Reading)
            continue;
        // Widths are stored in thousandths, so 250 becomes 0.25.
        TLayerDef* layer = AddLayer(name, colorIndex, width / 1000.0, style);
        FileLayers.emplace_back(name, layer);
    }
}

TLayerDef* TKDWDrawing::FirstOrDefaultLayer() {
    if (Layers.Count() > 0)
        return Layers[0];
    return AddLayer(LayerPrefix + "0", 4, 0.001, 1);
}

const TEntityAttribs* TKDWDrawing::RememberedAttribs(std::string_view line) const {
    for (const TAttribMemo& memo : attribMemo_)
        if (memo.Holds(line) && memo.fileLayers == FileLayers.size() &&
            memo.layers == Layers.Count() && memo.colorMap == ColorMap)
            return &memo.attribs;
    return nullptr;
}

void TKDWDrawing::ReadAttributes(std::string_view line) {
    const bool memorable = Reading && line.size() <= TAttribMemo::MaxText;
    if (memorable) {
        if (const TEntityAttribs* attribs = RememberedAttribs(line)) {
            Current = *attribs;
            return;
        }
    }
    const std::size_t fileLayers = FileLayers.size();
    const int layers = Layers.Count();
    int values[7];
    if (ParseIntegers(line, values, 7) != 7)
        return;
    if (values[0] <= 0)
        throw EKdwSection("bad layer index");
    if (!Reading)
        return;
    TLayerDef* layer = LayerOfNumber(values[0]);
    Current = AttribsOn(layer ? layer : FirstOrDefaultLayer(), values);
    if (memorable) {
        attribMemo_[nextMemo_].Keep(line, Current, fileLayers, layers, ColorMap);
        nextMemo_ = (nextMemo_ + 1) % attribMemo_.size();
    }
}

TLayerDef* TKDWDrawing::LayerOfNumber(int number) const {
    const auto index = static_cast<size_t>(number - 1);
    if (index < FileLayers.size())
        return FileLayers[index].second;
    if (index < static_cast<size_t>(Layers.Count()))
        return Layers[static_cast<int>(index)];
    return Layers.Count() > 0 ? Layers[0] : nullptr;
}

TEntityAttribs TKDWDrawing::AttribsOn(TLayerDef* layer, const int* values) const {
    int colorIndex = values[1];
    if (colorIndex <= 0 || colorIndex >= TColorMap::Size)
        colorIndex = layer->ColorIndex;
    TEntityAttribs attribs;
    attribs.Layer = layer;
    attribs.Color = RGBColor(0, 255, 255);
    if (ColorMap && colorIndex >= 0 && colorIndex < TColorMap::Size)
        attribs.Color = ColorMap->IndexToColor(colorIndex);
    attribs.Style = values[2] != 0 ? values[2] : layer->Style;
    attribs.Width = values[3] != 0 ? values[3] / 1000.0 : layer->Width;
    attribs.Tag1 = values[4];
    attribs.Tag2 = values[5];
    attribs.Tag3 = values[6];
    return attribs;
}

TEntityAttribs TKDWDrawing::EntityAttribs() {
    TLayerDef* layer = Current.Layer ? Current.Layer : FirstOrDefaultLayer();
    TEntityAttribs attribs = Current;
    // The substitute layer goes into the copy alone; Current keeps its null layer.
    attribs.Layer = layer;
    return attribs;
}

void TKDWDrawing::AddToTarget(TDrawObj* entity) {
    AddEntity(entity);
}

void TKDWDrawing::ReadLine(std::string_view line) {
    if (TDrawObj* entity =
            KdwLineEntity(line, ReadOffset, Reading, [this] { return EntityAttribs(); }))
        AddToTarget(entity);
}

void TKDWDrawing::ReadArc(std::string_view line) {
    if (TDrawObj* entity =
            KdwArcEntity(line, ReadOffset, Reading, [this] { return EntityAttribs(); }))
        AddToTarget(entity);
}

void TKDWDrawing::ReadFill(std::string_view line) {
    if (TDrawObj* entity =
            KdwFillEntity(line, ReadOffset, Reading, [this] { return EntityAttribs(); }))
        AddToTarget(entity);
}

void TKDWDrawing::ReadText(TKdwLineReader& file, std::string_view line, bool inBlock) {
    TKdwText text = ParseKdwText(
        line, ReadOffset, [&] { return NeedLine(file); },
        [](const char* fault) { throw EKdwSection(fault); });
    if (!Reading)
        return;
    if (!inBlock && std::fabs(text.at.x - RevisionPos.x) < 2.0 &&
        std::fabs(text.at.y - RevisionPos.y) < 2.0)
        RevisionText = text.text;
    AddToTarget(new TText(text.at, text.text, text.height, text.angle, EntityAttribs()));
}

void TKDWDrawing::ReadInsert(std::string_view line) {
    std::vector<std::string> fields = SplitFields(line);
    if (fields.size() < 6)
        throw EKdwSection("insert record without six fields");
    // Block definitions build their names with the same prefix and upper case, so the two can be
    // matched.
    std::string name = UpperCase(LayerPrefix + Unquote(fields[0]));
    double x = ParseDouble(fields[1]) + ReadOffset.x;
    double y = ParseDouble(fields[2]) + ReadOffset.y;
    double xScale = ParseDouble(fields[3]);
    double yScale = ParseDouble(fields[4]);
    double rotation = ParseDouble(fields[5]);
    if (!Reading)
        return;
    const TBlockDef* block = FindBlock(name);
    // An insert of an unknown block is dropped silently, so a definition has to come before the
    // inserts that use it.
    if (!block)
        return;
    // An insert always lands in the drawing, also when it is met inside a block definition.
    Entities.Append(new TBlockInsert(*block, {x, y}, xScale, yScale, rotation, EntityAttribs()));
    Modified = true;
}

void TKDWDrawing::ReadBlockDefinition(TKdwLineReader& file) {
    std::vector<std::string> fields = SplitFields(NeedLine(file));
    if (fields.size() < 4)
        throw EKdwSection("block header without four fields");
    int count = ParseInt(fields[0]);
    std::string name = UpperCase(LayerPrefix + Unquote(fields[1]));
    TPoint2 base{ParseDouble(fields[2]), ParseDouble(fields[3])};

    // Allocated after the header fields are parsed, so a fault in them leaves nothing to free.
    // From here the guard below takes care of the block.
    auto* block = new TBlockDef(name, base);
    // The definition joins the drawing even when a fault stops its records: what was read stays.
    struct TAddBlock {
        TKDWDrawing& drawing;
        TBlockDef* block;
        // Runs on normal return and on an exception alike. The block goes to the drawing's list,
        // or is deleted when nothing is being created.
        ~TAddBlock() {
            drawing.CurrentBlock = nullptr;
            if (drawing.Reading) {
                drawing.Blocks.Append(block);
                drawing.Modified = true;
            } else {
                delete block;
            }
        }
    } adder{*this, block};

    CurrentBlock = block;
    // The count is of records, not lines: a count of 2 may cover a line and an arc, each with a
    // code, an attribute line and a data line.
    for (int i = 0; i < count; ++i) {
        // Layer lists, header records and nested definitions are not read here: one line each.
        int code = NeedCode(file);
        if (!ReadEntityRecord(file, code, true))
            NeedLine(file);
    }
}

// ---------------------------------------------------------------------------------------------
// Base drawing, logo and control file

std::optional<std::string> TKDWDrawing::FindDrawingFile(const std::string& drawingPath,
                                                        const std::string& name) {
    // Three places are tried in order and the first hit wins: the drawing's own folder, a "dwgs"
    // folder two levels up, and the one under QUARMODEL.
    std::string folder = ExtractFilePath(NormaliseSeparators(drawingPath));
    if (auto found = FindFile(folder + name + ".kdw"))
        return found;
    // For a drawing in /a/b/c/ this gives /a/dwgs/ followed by the name.
    std::string up = FullPath(folder + "../../dwgs/" + name + ".kdw");
    if (auto found = FindFile(up))
        return found;
    // A variable that is set but empty is treated as unset.
    if (const char* model = std::getenv("QUARMODEL"); model && *model) {
        if (auto found = FindFile(std::string(model) + "\\dwgs\\" + name + ".kdw"))
            return found;
    }
    return std::nullopt;
}

namespace {

// Hands every line of the control file to f; false when the file cannot be opened or read.
template <typename F> bool ForEachControlLine(const std::string& ctlPath, F&& f) {
    TKdwLineReader file;
    if (!file.OpenFile(ctlPath))
        return false;
    std::string_view line;
    while (file.ReadLine(line))
        f(line);
    // Tells a read error from a normal end of file. By then f has already seen the earlier lines,
    // so a caller that cares must hold back its result until this returns.
    return !file.Failed();
}

} // namespace

void TKDWDrawing::ReadLogo(const std::string& basePath) {
    if (!EndsWithNoCase(basePath, ".kdw"))
        return;
    // A -1 in either coordinate stands for no position, and then no logo is read.
    TPoint2 position{-1.0, -1.0};
    std::string logoName = "logo.kdw";
    std::string ctl = CompanionPath(basePath, ".ctl");
    ForEachControlLine(ctl, [&](std::string_view line) {
        // Each valid LOGO line replaces the one before, so the last one counts.
        if (line.substr(0, 4) != "LOGO")
            return;
        std::vector<std::string> words = SplitWords(line.substr(4));
        if (words.size() < 3)
            return;
        // A position that is not a number fails the whole read ("Cannot load file").
        position = {ParseDouble(words[0]), ParseDouble(words[1])};
        // Any folder in the control file is dropped, because the logo is looked for beside the
        // base drawing.
        logoName = ExtractFileName(words[2]);
    });
    if (position.x == -1.0 || position.y == -1.0)
        return;
    auto logo = FindFile(ExtractFilePath(basePath) + logoName);
    if (!logo)
        return;
    TKdwLineReader file;
    if (!file.OpenFile(*logo))
        return;
    file.SetProgress(&progress_);
    // With a position of (100, 20), a logo line starting at (1, 2) lands at (101, 22). The offset
    // must be back at zero before the drawing's own entities are read, or they would be shifted
    // too.
    ReadOffset = position;
    ReadKdwPart(file);
    ReadOffset = {0.0, 0.0};
}

void TKDWDrawing::ReadRevisionPos(const std::string& drawingPath, const std::string& name) {
    if (name.empty())
        return;
    auto drawing = FindDrawingFile(drawingPath, name);
    if (!drawing)
        return;
    try {
        // Starting from the present value means that a readable control file with no usable
        // REVISION line changes nothing.
        TPoint2 position = RevisionPos;
        bool ok = ForEachControlLine(CompanionPath(*drawing, ".ctl"), [&](std::string_view line) {
            if (line.substr(0, 8) != "REVISION")
                return;
            double v[3];
            int count = ParseSpacedNumbers(line.substr(8), v, 3);
            // A third number is accepted but not used; a line with any other count is passed over.
            if (count == 2 || count == 3)
                position = {v[0], v[1]};
        });
        // The position is stored once the whole file has been read. A control file that cannot be
        // opened or read sets both coordinates to -1.
        RevisionPos = ok ? position : TPoint2{-1.0, -1.0};
    } catch (const EConvertError&) {
        // Unlike a bad LOGO position, a bad number here does not stop the drawing from loading.
        RevisionPos = {-1.0, -1.0};
    }
}
