#include "drawdxf.h"

#include "dxfhatch.h"
#include "messages.h"
#include "stringutils.h"
#include "winpath.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <tuple>

namespace {

constexpr double Pi = std::numbers::pi;

// Presence bits of the codes entity readers require.
enum : unsigned {
    // x and y arrive as separate pairs, so each has its own bit: a point counts as given when both
    // its bits are set, for example Has10 and Has20.
    Has1 = 1u << 0,
    Has2 = 1u << 1,
    Has3 = 1u << 2,
    Has10 = 1u << 3,
    Has11 = 1u << 4,
    Has12 = 1u << 5,
    Has13 = 1u << 6,
    Has20 = 1u << 7,
    Has21 = 1u << 8,
    Has22 = 1u << 9,
    Has23 = 1u << 10,
    Has40 = 1u << 11,
    Has41 = 1u << 12,
    Has42 = 1u << 13,
    Has50 = 1u << 14,
    Has51 = 1u << 15,
    Has70 = 1u << 16,
    Has11Dir = Has11 | Has21,
};

unsigned PresenceBit(int code) {
    switch (code) {
    case 1:
        return Has1;
    case 2:
        return Has2;
    case 3:
        return Has3;
    case 10:
        return Has10;
    case 11:
        return Has11;
    case 12:
        return Has12;
    case 13:
        return Has13;
    case 20:
        return Has20;
    case 21:
        return Has21;
    case 22:
        return Has22;
    case 23:
        return Has23;
    case 40:
        return Has40;
    case 41:
        return Has41;
    case 42:
        return Has42;
    case 50:
        return Has50;
    case 51:
        return Has51;
    case 70:
        return Has70;
    default:
        // A code without a bit adds nothing to present_; readers cannot test for it and depend on
        // the collector's value after Reset instead.
        return 0;
    }
}

// Records read into entities, in the order of the readers in ReadEntity.
constexpr std::string_view SourceNames[] = {"LINE",  "3DLINE", "POLYLINE", "LWPOLYLINE", "TEXT",
                                            "MTEXT", "ARC",    "CIRCLE",   "ELLIPSE",    "POINT",
                                            "SOLID", "3DFACE", "INSERT",   "HATCH",      "SPLINE"};

bool Has(unsigned present, unsigned bits) {
    // True when all the asked bits are set, not just one: with Has10 alone present, asking for
    // Has10 | Has20 gives false.
    return (present & bits) == bits;
}

TPoint2 XY(const TDxfPoint3& p) {
    return {p.x, p.y};
}

double AngleDegrees(const TPoint2& from, const TPoint2& to) {
    // atan2 gives -180 to 180 degrees; negative results are moved up a turn, so straight down is
    // 270 and not -90.
    double a = std::atan2(to.y - from.y, to.x - from.x) * 180.0 / Pi;
    return a < 0 ? a + 360.0 : a;
}

// MTEXT formatting codes removed; the first paragraph only.
std::string PlainMText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Bare braces group formatting and are dropped; escaped ones are handled below and kept.
        if (c == '{' || c == '}')
            continue;
        // A backslash that ends the text has no code after it and is kept as an ordinary
        // character.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char code = text[++i];
        switch (code) {
        case 'P':
        case 'X':
            return out; // end of the first line
        case '~':
            out += ' ';
            break;
        case '\\':
        case '{':
        case '}':
            out += code;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            // These switches take no argument, so no ';' is looked for: "\Labc" gives "abc".
            break; // underline, overline, strike-through switches
        case 'S': {
            // Stacked fraction up to ';': "a^b", "a/b" or "a#b" shown as "a/b".
            size_t end = text.find(';', i + 1);
            std::string_view stack = text.substr(
                i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            for (char s : stack)
                out += (s == '^' || s == '#') ? '/' : s;
            // i is left on the ';' and the loop's own step passes it: "\S1^2;x" gives "1/2x".
            // Without a ';' the rest of the text is taken as the fraction.
            i = end == std::string_view::npos ? text.size() : end;
            break;
        }
        case 'U':
            // \U+XXXX: ASCII characters kept, others shown as '?'.
            if (i + 5 < text.size() && text[i + 1] == '+') {
                // i stands on the 'U', so the '+' is at i + 1 and the four hex digits at i + 2 to
                // i + 5; the length test above covers the last of them.
                unsigned value = 0;
                bool ok = true;
                for (size_t k = i + 2; k < i + 6; ++k) {
                    char h = text[k];
                    value *= 16;
                    if (h >= '0' && h <= '9')
                        value += static_cast<unsigned>(h - '0');
                    else if (h >= 'a' && h <= 'f')
                        value += static_cast<unsigned>(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F')
                        value += static_cast<unsigned>(h - 'A' + 10);
                    else
                        ok = false;
                }
                if (ok) {
                    out += (value >= 32 && value < 128) ? static_cast<char>(value) : '?';
                    // Moves to the last digit, and the loop steps past it: "\U+0041" gives "A" and
                    // "\U+00B0" gives "?".
                    i += 5;
                    break;
                }
            }
            // Not a complete code: the two characters are kept and what follows is read as
            // ordinary text.
            out += "\\U";
            break;
        case 'A':
        case 'C':
        case 'c':
        case 'F':
        case 'f':
        case 'H':
        case 'h':
        case 'Q':
        case 'q':
        case 'T':
        case 't':
        case 'W':
        case 'w': {
            // Property changes run up to ';'.
            size_t end = text.find(';', i + 1);
            // Without a closing ';' the rest of the text counts as the argument and is dropped.
            i = end == std::string_view::npos ? text.size() : end;
            break;
        }
        default:
            // An unknown code is kept with its backslash, so no text is lost.
            out += '\\';
            out += code;
            break;
        }
    }
    return out;
}

} // namespace

bool TDXFDrawing::ReadDxfFile(const std::string& path) {
    std::string name = ExtractFileName(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    long long size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
    }
    if (size < 0)
        size = 0;
    // Entities take somewhat more memory than their text (a third more for plain lines, arcs and
    // texts): have as much as the text made ready beside the reading. Workers that read parts
    // of a large file make their storage ready each for itself.
    std::optional<TEntityPreparation> prepared;
    if (PartWorkerCount(size) <= 1)
        prepared.emplace(static_cast<std::size_t>(size));
    TDxfLineSource source(file);
    readPath_ = path;
    readSize_ = size;
    struct TForget {
        TDXFDrawing& drawing;
        ~TForget() {
            drawing.readPath_.clear();
            drawing.lineSource_ = nullptr;
        }
    } forget{*this};
    return ReadFrom(source, size, name);
}

bool TDXFDrawing::ReadDxfText(std::string_view text, const std::string& name) {
    TDxfLineSource source(text);
    return ReadFrom(source, static_cast<long long>(text.size()), name);
}

bool TDXFDrawing::ReadFrom(TDxfLineSource& source, long long size, const std::string& name) {
    TDxfPairReader pairs(source);
    pairs_ = &pairs;
    lineSource_ = &source;
    recentLayers_.fill(nullptr);
    Name = name;
    Current = {nullptr, RGBColor(0, 255, 255), 0, 0.001};
    CurrentBlock = nullptr;
    made_.fill(0);
    patternsTooDense_ = 0;
    SectionsRead = 0;
    StartProgress(size);

    NextPair();
    while (Code() >= 0) {
        if (!AtRecord("SECTION")) {
            NextPair();
            continue;
        }
        do
            NextPair();
        while (Code() >= 0 && Code() != 2);
        if (Code() < 0)
            break;
        ++SectionsRead;
        if (ValueIs("HEADER")) {
            do
                NextPair();
            while (Code() >= 0 && !AtRecord("ENDSEC"));
        } else if (ValueIs("TABLES")) {
            ReadTables();
        } else if (ValueIs("BLOCKS")) {
            ReadBlocks();
        } else if (ValueIs("ENTITIES")) {
            ReadEntities();
        }
        // Any other section is passed over pair by pair. A section that ended on the start of
        // the next one leaves it for this loop.
        if (!AtRecord("SECTION"))
            NextPair();
    }

    vertices_ = {};
    bulges_ = {};
    widths_ = {};
    pairs_ = nullptr;
    static_assert(std::size(SourceNames) == std::tuple_size_v<decltype(made_)>);
    for (size_t i = 0; i < made_.size(); ++i)
        if (made_[i])
            Sources[std::string(SourceNames[i])] += made_[i];
    if (patternsTooDense_) {
        std::string text = "Hatch pattern \"" + firstTooDense_ + "\" would need more than " +
                           std::to_string(MaxPatternSegments) + " lines: its boundary is drawn";
        if (patternsTooDense_ > 1)
            text += " (" + std::to_string(patternsTooDense_) + " hatches)";
        Messages().Message(text + ".", "");
    }
    CurrentBlock = nullptr;
    Modified = false;
    return true;
}

bool TDXFDrawing::NextPair() {
    bool ok = pairs_->Next();
    // A pair is two lines. Without a progress display the first test fails and nothing is counted.
    if (progress_ && (lines_ += 2) >= nextProgress_)
        StepProgress();
    return ok;
}

void TDXFDrawing::StartProgress(long long size) {
    lines_ = 0;
    // The step is a hundredth of the size in characters but is compared with a count of lines:
    // 1,000,000 characters give a step every 10,000 lines, or 5,000 pairs. The minimum of 1 keeps
    // the step from being 0 for short input.
    progressStep_ = size / 100 > 1 ? size / 100 : 1;
    nextProgress_ = progressStep_;
    progress_ = Messages().HasProgress();
    if (!progress_)
        return;
    Messages().ProgressPosition(0);
    Messages().ProgressRange(0, size);
    Messages().ProgressText("Reading \"" + Name + "\"");
}

void TDXFDrawing::StepProgress() {
    nextProgress_ = lines_ + progressStep_;
    // The position comes from the reader and not from lines_, since the range set in StartProgress
    // is the size of the input.
    Messages().ProgressPosition(pairs_->Position());
    CheckProgressCancelled();
}

void TDXFDrawing::SkipToRecord() {
    // Moves at least one pair, so a call made on a record's start goes on to the following record.
    // It also stops at the end of the input.
    while (NextPair() && Code() != 0) {
    }
}

void TDXFDrawing::SkipRecord(std::string_view name) {
    // Counted before moving on, because the name may be a view of the current pair's value. Upper
    // case puts different spellings of a type under one entry.
    ++Skipped[UpperCase(name)];
    SkipToRecord();
}

// ---------------------------------------------------------------- tables

void TDXFDrawing::ReadTables() {
    NextPair();
    while (Code() >= 0 && !AtRecord("ENDSEC") && !AtRecord("SECTION")) {
        if (!AtRecord("TABLE")) {
            NextPair();
            continue;
        }
        // Looks for the table's name but stops at the next record, so a table without a name does
        // not take its name from a later one.
        do
            NextPair();
        while (Code() > 0 && Code() != 2);
        if (Code() == 2 && ValueIs("LAYER")) {
            ReadLayerTable();
        } else {
            // Stopping at ENDSEC as well keeps a table without ENDTAB from running into the next
            // section.
            while (Code() >= 0 && !AtRecord("ENDTAB") && !AtRecord("ENDSEC"))
                NextPair();
        }
    }
}

void TDXFDrawing::ReadLayerTable() {
    // Passes the rest of the table's own header, up to the first layer record.
    SkipToRecord();
    while (Code() == 0 && !ValueIs("ENDTAB") && !ValueIs("ENDSEC")) {
        if (!ValueIs("LAYER")) {
            SkipToRecord();
            continue;
        }
        std::string name;
        bool hasName = false;
        // These values hold for a layer that gives no colour, line style or weight of its own;
        // layers first met in an entity get the same.
        int colour = 4;
        int style = 1;
        double width = 0.001;
        while (NextPair() && Code() != 0) {
            switch (Code()) {
            case 2:
                name = LayerPrefix + Trim(pairs_->Value());
                hasName = true;
                break;
            case 6:
                style = DxfLineStyle(pairs_->Value());
                break;
            case 62: {
                int value = pairs_->IntValue();
                // A negative colour becomes 4, others keep their low eight bits: 7 stays 7 and 256
                // becomes 0.
                colour = value < 0 ? 4 : (value & 0xFF);
                break;
            }
            case 370: {
                int weight = pairs_->IntValue();
                // Weights are hundredths: 25 gives a width of 0.25. Values outside the range leave
                // the 0.001 from above.
                if (weight >= 0 && weight <= 211)
                    width = weight / 100.0;
                break;
            }
            default:
                break;
            }
        }
        if (hasName) {
            TLayerDef* layer = AddLayer(name, colour, width, style);
            // The last layer of the table stays current, so entities read before any code 8 go
            // onto it.
            Current.Layer = layer;
        }
    }
}

// ---------------------------------------------------------------- blocks

void TDXFDrawing::ReadBlocks() {
    NextPair();
    while (Code() >= 0 && !AtRecord("ENDSEC") && !AtRecord("SECTION")) {
        // ReadBlock stops on a record it does not pass, normally ENDBLK, and the other branch
        // steps over it.
        if (AtRecord("BLOCK"))
            ReadBlock();
        else
            NextPair();
    }
}

void TDXFDrawing::ReadBlock() {
    std::string name;
    double x = 0, y = 0;
    bool hasName = false, hasX = false, hasY = false;
    while (NextPair() && Code() != 0) {
        switch (Code()) {
        case 2:
            // Prefix and upper case must match what ReadInsert builds, or inserts would not find
            // their block.
            name = LayerPrefix + UpperCase(pairs_->Value());
            hasName = true;
            break;
        case 10:
            x = pairs_->DoubleValue();
            // A number that does not read comes back as NaN and counts as not given.
            hasX = !std::isnan(x);
            break;
        case 20:
            y = pairs_->DoubleValue();
            hasY = !std::isnan(y);
            break;
        default:
            break;
        }
    }
    // Without a name and a base point no block is made; ReadBlocks then passes the block's
    // contents pair by pair.
    if (!(hasName && hasX && hasY))
        return;
    // The unique_ptr owns the block while its entities are read, so an exception frees it;
    // release() hands it to Blocks once it is complete.
    auto block = std::make_unique<TBlockDef>(name, TPoint2{x, y});
    // While this is set, inserts are not kept, curves are broken into lines and the entities read
    // belong to the block.
    CurrentBlock = block.get();
    ReadEntities();
    Blocks.Append(block.release());
    CurrentBlock = nullptr;
}

// ---------------------------------------------------------------- entities

void TDXFDrawing::ReadEntities() {
    if (!Current.Layer)
        Current.Layer = AddLayer(LayerPrefix + "0", 4, 0.001, 1);
    // From the section's name (or a block's header) to its first record.
    while (Code() > 0)
        NextPair();
    if (Code() == 0 && !CurrentBlock && !readPath_.empty() && !partEntities_) {
        const long long start = pairs_->PairStart();
        if (const int threads = PartWorkerCount(readSize_ - start); threads > 1)
            ReadEntitiesInParallel(start, threads);
    }
    while (Code() == 0) {
        if (ValueIs("ENDSEC") || ValueIs("ENDBLK"))
            return;
        ReadEntity();
    }
}

// GCC 12 with UndefinedBehaviorSanitizer warns falsely that the index of the member-function
// pointer table may be uninitialised; the warning is off for this function alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void TDXFDrawing::ReadEntity() {
    using TReader = void (TDXFDrawing::*)();
    static constexpr TReader Readers[] = {
        &TDXFDrawing::ReadLine,       &TDXFDrawing::ReadLine,   &TDXFDrawing::ReadPolyline,
        &TDXFDrawing::ReadLwPolyline, &TDXFDrawing::ReadText,   &TDXFDrawing::ReadMText,
        &TDXFDrawing::ReadArcOnly,    &TDXFDrawing::ReadCircle, &TDXFDrawing::ReadEllipse,
        &TDXFDrawing::ReadPoint,      &TDXFDrawing::ReadSolid,  &TDXFDrawing::Read3DFace,
        &TDXFDrawing::ReadInsert,     &TDXFDrawing::ReadHatch,  &TDXFDrawing::ReadSpline};
    static_assert(std::size(Readers) == std::size(SourceNames));
    for (size_t i = 0; i < std::size(Readers); ++i) {
        if (ValueIs(SourceNames[i])) {
            source_ = i;
            (this->*Readers[i])();
            return;
        }
    }
    SkipRecord(pairs_->Value());
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void TDXFDrawing::HandleAttribute(int code) {
    switch (code) {
    case 8: {
        std::string_view value = pairs_->Value();
        // Entities mostly use a few layers in turn: those met last are found without a lookup.
        TLayerDef* layer = nullptr;
        for (TLayerDef* recent : recentLayers_) {
            if (recent && recent->Name.size() == LayerPrefix.size() + value.size() &&
                std::string_view(recent->Name).substr(LayerPrefix.size()) == value &&
                recent->Name.compare(0, LayerPrefix.size(), LayerPrefix) == 0) {
                layer = recent;
                break;
            }
        }
        if (!layer) {
            std::string name = LayerPrefix + std::string(value);
            layer = partLayers_ ? PartLayer(name) : Layers.Find(name);
            if (!layer)
                layer = AddLayer(name, 4, 0.001, 1);
            recentLayers_[nextRecent_] = layer;
            nextRecent_ = (nextRecent_ + 1) % recentLayers_.size();
        }
        Current.Layer = layer;
        if (ColorMap)
            Current.Color = ColorMap->IndexToColor(layer->ColorIndex);
        Current.Style = layer->Style;
        Current.Width = layer->Width;
        sawLayer_ = true;
        break;
    }
    case 6:
        NeedKnownAttributes();
        Current.Style = DxfLineStyle(pairs_->Value());
        break;
    case 62:
        NeedKnownAttributes();
        if (ColorMap) {
            int value = pairs_->IntValue();
            Current.Color = ColorMap->IndexToColor(value < 0 ? 4 : (value & 0xFF));
        }
        break;
    case 370: {
        NeedKnownAttributes();
        double width = 0;
        if (LineWeightWidth(pairs_->IntValue(), width))
            Current.Width = width;
        break;
    }
    default:
        break;
    }
}

// Returns false, with width untouched, for a weight it does not support or when there is no layer
// to take it from. Weight 50 gives 0.5, -3 gives 0.001, and both -1 and -2 give the layer's width.
bool TDXFDrawing::LineWeightWidth(int weight, double& width) const {
    if (weight == -1 || weight == -2) {
        // By block: the block's entities are read before any insert; they keep their layer's.
        if (!Current.Layer)
            return false;
        width = Current.Layer->Width;
    } else if (weight == -3) {
        width = 0.001;
    } else if (weight >= 0 && weight <= 211) {
        width = weight / 100.0;
    } else {
        return false;
    }
    return true;
}

// Reads one record up to the next code 0. The collector's fields serve several entity types under
// one name: height holds code 40, which is also a radius or an axis ratio, xScale and yScale hold
// 41 and 42, and angle1 and angle2 hold 50 and 51.
void TDXFDrawing::CollectRecord(bool wantZ) {
    collector_.Reset();
    collector_.wantZ = wantZ;
    present_ = 0;
    while (NextPair() && Code() != 0) {
        int code = Code();
        HandleAttribute(code);
        // The bit is set only when the collector accepts the value, so a reader's Has test also
        // turns away required values it refused.
        if (collector_.Collect(code, pairs_->Value()))
            present_ |= PresenceBit(code);
    }
}

void TDXFDrawing::Emit(TDrawObj* entity) {
    if (partEntities_) {
        try {
            NeedKnownAttributes();
            partEntities_->Push(entity);
        } catch (...) {
            delete entity;
            throw;
        }
        ++made_[source_];
        return;
    }
    ++made_[source_];
    AddEntity(entity);
}

void TDXFDrawing::AddSegment(const TPoint2& a, const TPoint2& b, double width) {
    Emit(new TLine(a, b, Current.WithWidth(width)));
}

void TDXFDrawing::ReadLine() {
    CollectRecord(false);
    // An incomplete line is dropped, but the layer and other attributes it set stay in Current for
    // the entities after it.
    if (!Has(present_, Has10 | Has20 | Has11 | Has21))
        return;
    // Lines are in world coordinates; z is ignored.
    AddSegment(XY(collector_.points[0]), XY(collector_.points[1]), Current.Width);
}

void TDXFDrawing::ReadPoint() {
    CollectRecord(false);
    if (!Has(present_, Has10 | Has20))
        return;
    TPoint2 p = XY(collector_.points[0]);
    // A point is kept as a line of zero length.
    AddSegment(p, p, Current.Width);
}

void TDXFDrawing::ReadText() {
    CollectRecord();
    if (!Has(present_, Has1 | Has10 | Has20 | Has40))
        return;
    TPoint2 origin = XY(collector_.PointToWorld(collector_.points[0]));
    double angle = Has(present_, Has50) ? collector_.angle1 : 0.0;
    Emit(new TText(origin, Trim(collector_.text), collector_.height, angle, Current));
}

void TDXFDrawing::ReadMText() {
    // The text may come in chunks: codes 3 first, then the last part in code 1.
    collector_.Reset();
    collector_.wantZ = true;
    present_ = 0;
    std::string raw;
    while (NextPair() && Code() != 0) {
        int code = Code();
        HandleAttribute(code);
        if (code == 1 || code == 3) {
            // Chunks are joined with nothing between them, since a split may fall inside a word or
            // a formatting code. For the same reason PlainMText runs once, on the whole text.
            raw += pairs_->Value();
            present_ |= Has1;
            continue;
        }
        if (collector_.Collect(code, pairs_->Value()))
            present_ |= PresenceBit(code);
    }
    if (!Has(present_, Has1 | Has10 | Has20 | Has40))
        return;
    double height = collector_.height;
    double angle = Has(present_, Has50) ? collector_.angle1 : 0.0;
    // A direction vector (11, 21) wins over the rotation; it is in world coordinates.
    if (Has(present_, Has11Dir) && (collector_.points[1].x != 0 || collector_.points[1].y != 0))
        angle = AngleDegrees({0, 0}, XY(collector_.points[1]));
    std::string text = Trim(PlainMText(raw));
    TPoint2 origin = XY(collector_.PointToWorld(collector_.points[0]));
    // Move from the attachment point (71: 1..9, rows top, middle, bottom; columns left, centre,
    // right) to the start of the base line.
    int attach = collector_.i71 >= 1 && collector_.i71 <= 9 ? collector_.i71 : 1;
    // An estimate from the number of characters, as no font is measured: 4 characters of height 2
    // count as 7.5 wide.
    double width = static_cast<double>(text.size()) * 0.9375 * height;
    // The column gives a factor of 0, 0.5 or 1. For attachment 5 with the text above, dx is -3.75
    // and dy is -1.
    double dx = -width * (((attach - 1) % 3) / 2.0);
    double dy = attach <= 3 ? -height : (attach <= 6 ? -height / 2 : 0.0);
    double a = angle * Pi / 180.0;
    // The offset is along and across the text, so it is turned by the text's angle: at 90 degrees
    // the -3.75 and -1 move the origin by 1 in x and -3.75 in y.
    origin.x += dx * std::cos(a) - dy * std::sin(a);
    origin.y += dx * std::sin(a) + dy * std::cos(a);
    Emit(new TText(origin, text, height, angle, Current));
}

void TDXFDrawing::ReadArc(bool circle) {
    CollectRecord();
    if (!Has(present_, Has10 | Has20 | Has40))
        return;
    TPoint2 centre = XY(collector_.PointToWorld(collector_.points[0]));
    // A full turn for circles, and the fallback for an arc that lacks one of its angles.
    double start = 0.0, end = 360.0;
    if (!circle) {
        if (Has(present_, Has50))
            start = collector_.angle1;
        if (Has(present_, Has51))
            end = collector_.angle2;
    }
    Emit(new TArc(centre, collector_.height, start, end, Current));
}

void TDXFDrawing::ReadSolid() {
    CollectRecord();
    // All four corners are needed; a record that gives three is dropped.
    if (!Has(present_, Has10 | Has20 | Has11 | Has21 | Has12 | Has22 | Has13 | Has23))
        return;
    collector_.ToWorld();
    const auto& p = collector_.points;
    Emit(new TFill(XY(p[0]), XY(p[1]), XY(p[2]), XY(p[3]), Current));
}

void TDXFDrawing::Read3DFace() {
    CollectRecord();
    if (!Has(present_, Has10 | Has20 | Has11 | Has21 | Has12 | Has22 | Has13 | Has23))
        return;
    collector_.ToWorld();
    // The face is kept as its four edges; the remainder joins the last corner back to the first.
    for (int i = 0; i < 4; ++i)
        AddSegment(XY(collector_.points[i]), XY(collector_.points[(i + 1) % 4]), Current.Width);
}

void TDXFDrawing::ReadInsert() {
    // Inserts inside a block definition are not kept.
    bool inBlock = CurrentBlock != nullptr;
    // Read even inside a block, because the reader must still move past the record.
    CollectRecord();
    if (inBlock) {
        ++Skipped["INSERT"];
        return;
    }
    if (!Has(present_, Has2 | Has10 | Has20))
        return;
    std::string name = LayerPrefix + UpperCase(collector_.name);
    TBlockDef* block = FindBlock(name);
    // An insert of an unknown block is counted as skipped. The block has to be defined before the
    // insert is reached.
    if (!block) {
        ++Skipped["INSERT"];
        return;
    }
    TPoint2 point = XY(collector_.PointToWorld(collector_.points[0]));
    double xScale = Has(present_, Has41) ? collector_.xScale : 1.0;
    double yScale = Has(present_, Has42) ? collector_.yScale : 1.0;
    double rotation = Has(present_, Has50) ? collector_.angle1 : 0.0;
    // Inserts go into Entities directly instead of through Emit, so the count and the Modified
    // flag are kept up here.
    ++made_[source_];
    Entities.Append(new TBlockInsert(*block, point, xScale, yScale, rotation, Current));
    Modified = true;
}

// ---------------------------------------------------------------- polylines

void TDXFDrawing::ReadPolyline() {
    // Reads the polyline's header. The vertex loop below leaves the collector alone, because
    // PointToWorld still needs what the header put there.
    CollectRecord();
    bool closed = Has(present_, Has70) && (collector_.i70 & 1);
    // Codes 40 and 41 of the header are the widths for vertices that give none of their own.
    double startWidth = Has(present_, Has40) ? collector_.height : 0.0;
    double endWidth = Has(present_, Has41) ? collector_.xScale : 0.0;
    vertices_.clear();
    bulges_.clear();
    widths_.clear();
    while (AtRecord("VERTEX")) {
        double x = 0, y = 0, z = 0;
        double sw = startWidth, ew = endWidth, bulge = 0;
        bool hasX = false, hasY = false;
        while (NextPair() && Code() != 0) {
            int code = Code();
            double v = 0;
            switch (code) {
            case 10:
                hasX = TryParseDouble(pairs_->Value(), v);
                if (hasX)
                    x = v;
                break;
            case 20:
                hasY = TryParseDouble(pairs_->Value(), v);
                if (hasY)
                    y = v;
                break;
            case 30:
                if (TryParseDouble(pairs_->Value(), v))
                    z = v;
                break;
            case 40:
                if (TryParseDouble(pairs_->Value(), v))
                    sw = v;
                break;
            case 41:
                if (TryParseDouble(pairs_->Value(), v))
                    ew = v;
                break;
            case 42:
                if (TryParseDouble(pairs_->Value(), v))
                    bulge = v;
                break;
            default:
                // Segments are made after the last vertex, so an attribute changed by one vertex
                // applies to the whole polyline.
                HandleAttribute(code);
                break;
            }
        }
        // A vertex without a readable x and y is left out, and its neighbours are joined directly.
        if (!hasX || !hasY)
            continue;
        vertices_.push_back(XY(collector_.PointToWorld({x, y, z})));
        // A segment has one width, so a tapered one gets the mean: 1 and 3 give 2.
        widths_.push_back((sw + ew) / 2);
        bulges_.push_back(bulge);
    }
    // The closing record belongs to the polyline and is read here. If another record follows the
    // vertices instead, it is left for the caller.
    if (AtRecord("SEQEND")) {
        while (NextPair() && Code() != 0)
            HandleAttribute(Code());
    }
    EmitPolylineSegments(closed);
}

// Has its own loop because codes 10, 20 and 40 to 42 repeat for each vertex, while the collector
// keeps one value for each. It still gets the remaining codes, such as the elevation.
void TDXFDrawing::ReadLwPolyline() {
    collector_.Reset();
    collector_.wantZ = true;
    present_ = 0;
    vertices_.clear();
    bulges_.clear();
    widths_.clear();
    int flags = 0;
    double constantWidth = 0;
    std::vector<double> starts, ends;
    std::vector<TDxfPoint3> points;
    std::vector<bool> hasY;
    while (NextPair() && Code() != 0) {
        int code = Code();
        double v = 0;
        switch (code) {
        case 10:
            // Code 10 opens a vertex, and the later codes 20 and 40 to 42 go to the newest one;
            // before the first vertex they are ignored. The lists grow together so that one index
            // fits them all.
            points.push_back({});
            hasY.push_back(false);
            // The constant width is taken at this moment, so code 43 affects the vertices that
            // come after it.
            starts.push_back(constantWidth);
            ends.push_back(constantWidth);
            bulges_.push_back(0);
            // A vertex whose x does not read is dropped.
            points.back().x = TryParseDouble(pairs_->Value(), v) ? v : std::nan("");
            break;
        case 20:
            if (!points.empty() && TryParseDouble(pairs_->Value(), v)) {
                points.back().y = v;
                hasY.back() = true;
            }
            break;
        case 40:
        case 41:
        case 42:
            if (!points.empty() && TryParseDouble(pairs_->Value(), v))
                (code == 40 ? starts : code == 41 ? ends : bulges_).back() = v;
            break;
        case 43:
            if (TryParseDouble(pairs_->Value(), v))
                constantWidth = v;
            break;
        case 70:
            flags = pairs_->IntValue();
            break;
        default:
            HandleAttribute(code);
            collector_.Collect(code, pairs_->Value());
            break;
        }
    }
    // Elevation (38) is the z of every vertex in object coordinates.
    std::vector<double> bulges;
    // Sets the bulges as read aside, so that bulges_ can be filled again for kept vertices only.
    // With the second of three vertices dropped, entries 0 and 2 remain, still in step with
    // vertices_ and widths_.
    bulges.swap(bulges_);
    for (size_t i = 0; i < points.size(); ++i) {
        if (!hasY[i] || std::isnan(points[i].x))
            continue;
        TDxfPoint3 p = points[i];
        p.z = collector_.elevation;
        vertices_.push_back(XY(collector_.PointToWorld(p)));
        widths_.push_back((starts[i] + ends[i]) / 2);
        bulges_.push_back(bulges[i]);
    }
    EmitPolylineSegments(flags & 1);
}

// Turns the three parallel lists into lines and arcs. Entry i of the widths and bulges describes
// the segment from vertex i to vertex i + 1.
void TDXFDrawing::EmitPolylineSegments(bool closed) {
    if (vertices_.empty())
        return;
    // Closing repeats the first vertex at the end. The last real vertex's bulge then shapes the
    // closing segment, and the 0 added here just keeps the lists equally long.
    if (closed) {
        vertices_.push_back(vertices_.front());
        widths_.push_back(widths_.front());
        bulges_.push_back(0);
    }
    if (vertices_.size() < 2)
        return;
    for (size_t i = 0; i + 1 < vertices_.size(); ++i) {
        const TPoint2 p = vertices_[i];
        const TPoint2 q = vertices_[i + 1];
        double b = bulges_[i];
        // Segments without a width of their own take the entity's (line weight or layer).
        double w = widths_[i] != 0 ? widths_[i] : Current.Width;
        // Points that coincide make no segment. This covers a closed polyline that already repeats
        // its first vertex, and keeps the chord below from being zero.
        if (std::fabs(q.x - p.x) < 0.001 && std::fabs(q.y - p.y) < 0.001)
            continue;
        if (std::fabs(b) < 0.0001 || std::isnan(b)) {
            AddSegment(p, q, w);
            continue;
        }
        // A bulge is the tangent of a quarter of the arc's angle: 1 is a half circle and 0.5 about
        // 106.26 degrees.
        double theta = 4 * std::atan(std::fabs(b));
        double delta = std::atan2(q.y - p.y, q.x - p.x);
        // Beyond a half circle the centre lies on the other side of the chord. The chord's
        // direction is reversed and the rest of the turn used instead: a bulge of 2, about 253.74
        // degrees, is worked out with 106.26.
        if (theta >= Pi) {
            delta = std::atan2(p.y - q.y, p.x - q.x);
            theta = 2 * Pi - theta;
        }
        double chord = std::hypot(q.x - p.x, q.y - p.y);
        // Half the chord over the sine of half the angle. From (0, 0) to (2, 0) with bulge 0.5, r
        // is 1 / 0.8 = 1.25, d is 0.75 and the centre (1, 0.75).
        double r = (chord / 2) / std::sin(theta / 2);
        TPoint2 mid{(p.x + q.x) / 2, (p.y + q.y) / 2};
        double d = r * std::cos(theta / 2);
        double dir = b >= 0 ? delta + Pi / 2 : delta - Pi / 2;
        TPoint2 centre{mid.x + d * std::cos(dir), mid.y + d * std::sin(dir)};
        // Arcs run counter-clockwise from start to end. A negative bulge goes clockwise from p to
        // q, so its ends are exchanged. The example above gives about 216.87 to 323.13 degrees.
        double start = b >= 0 ? AngleDegrees(centre, p) : AngleDegrees(centre, q);
        double end = b >= 0 ? AngleDegrees(centre, q) : AngleDegrees(centre, p);
        Emit(new TArc(centre, r, start, end, Current.WithWidth(w)));
    }
    vertices_.clear();
    bulges_.clear();
    widths_.clear();
}

// ---------------------------------------------------------------- ellipses

void TDXFDrawing::ReadEllipse() {
    CollectRecord();
    if (!Has(present_, Has10 | Has20 | Has11 | Has21 | Has40))
        return;
    // Centre and major axis end (relative to the centre) are in world coordinates.
    const TDxfPoint3 c = collector_.points[0];
    const TDxfPoint3 major = collector_.points[1];
    const double ratio = collector_.height;
    // The parameters are in radians, unlike the degrees of arcs, and default to the whole ellipse.
    double start = Has(present_, Has41) ? collector_.xScale : 0.0;
    double end = Has(present_, Has42) ? collector_.yScale : 2 * Pi;
    TDxfPoint3 n = collector_.extrusion;
    double nLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Written as a negated test so that NaN is caught too. A zero or unusable extrusion is
    // replaced by the z axis, which avoids dividing by zero below.
    if (!(nLength > 0) || !std::isfinite(nLength))
        n = {0, 0, 1}, nLength = 1;
    // Minor axis = ratio x (extrusion x major), so the parameter runs counter-clockwise about
    // the extrusion direction.
    TDxfPoint3 minor{(n.y * major.z - n.z * major.y) / nLength * ratio,
                     (n.z * major.x - n.x * major.z) / nLength * ratio,
                     (n.x * major.y - n.y * major.x) / nLength * ratio};
    double sweep = end - start;
    // A NaN or infinite sweep must not reach the conversion to int below, where its result would
    // be undefined.
    if (!std::isfinite(sweep) || !std::isfinite(ratio))
        return;
    // fmod keeps the sign, and a negative or near-zero remainder gets a turn added. From 5 to 1,
    // -4 becomes about 2.28; a full ellipse first becomes 0 and then 2 Pi again.
    sweep = std::fmod(sweep, 2 * Pi);
    if (sweep <= 1e-9)
        sweep += 2 * Pi;
    // About one segment per degree of parameter.
    int segments = static_cast<int>(std::ceil(sweep * 180.0 / Pi));
    // At least eight segments, so that a short arc stays curved; a full ellipse gets about 360.
    segments = segments < 8 ? 8 : segments;
    std::vector<TPoint2> points;
    points.reserve(static_cast<size_t>(segments) + 1);
    // Runs to segments inclusive, which gives one point more than there are segments and puts the
    // last one at the end parameter.
    for (int i = 0; i <= segments; ++i) {
        double t = start + sweep * i / segments;
        double ct = std::cos(t), st = std::sin(t);
        points.push_back({c.x + ct * major.x + st * minor.x, c.y + ct * major.y + st * minor.y});
    }
    EmitCurve(std::move(points));
}

// Inside a block each piece counts as an entity made; outside, the whole curve counts once. Fewer
// than two points give nothing inside a block.
void TDXFDrawing::EmitCurve(std::vector<TPoint2> points) {
    if (CurrentBlock) {
        // Block definitions hold only lines, texts, arcs and fills: the outline as lines.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            AddSegment(points[i], points[i + 1], Current.Width);
        return;
    }
    Emit(new TPolyLine(std::move(points), Current));
}
