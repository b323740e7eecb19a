// A large DXF entity section read by several workers, each from a part of the file, must give the
// drawing the single-threaded reader gives: the same entities in the same order with the same
// attributes and boxes, the same layers in the same order, the same counts of what was made and
// skipped, and the same messages, wherever the parts' ends fall (inside polylines, hatches,
// records that take their attributes from the records before them).

#include "drawdxf.h"
#include "messagecollector.h"
#include "parallelsetting.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class TDxfText {
public:
    TDxfText(std::uint32_t seed, const char* lineEnd) : seed_(seed), end_(lineEnd) {}

    void Pair(int code, const std::string& value) {
        // Group codes right-aligned in three places, as most programs write them.
        char code3[8];
        std::snprintf(code3, sizeof code3, "%3d", code);
        text_ += code3;
        text_ += end_;
        text_ += value;
        text_ += end_;
    }
    std::uint32_t Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }
    std::string Coord() {
        return std::to_string(Next() % 10000) + "." + std::to_string(Next() % 1000);
    }
    void Point(int code) {
        Pair(code, Coord());
        Pair(code + 10, Coord());
    }

    // A record's attributes: mostly a layer (some met first late in the file), now and then a
    // colour, line type or weight, and now and then none at all, so that the record takes those of
    // the record before it.
    void Attributes() {
        const std::uint32_t r = Next() % 20;
        if (r == 0)
            return;
        if (r == 1) {
            Pair(62, std::to_string(Next() % 8));
            return;
        }
        const std::uint32_t layers = late_ ? 12 : 5;
        Pair(8, "L" + std::to_string(Next() % layers));
        if (r < 5)
            Pair(62, std::to_string(1 + Next() % 7));
        else if (r == 5)
            Pair(6, "DASHED");
        else if (r == 6)
            Pair(370, std::to_string(Next() % 100));
    }

    void Record() {
        switch (Next() % 16) {
        case 0:
        case 1:
        case 2:
            Pair(0, "LINE"), Attributes(), Point(10), Point(11);
            break;
        case 3:
            Pair(0, "ARC"), Attributes(), Point(10), Pair(40, "7.5"), Pair(50, "10"),
                Pair(51, "300");
            break;
        case 4:
            Pair(0, "CIRCLE"), Attributes(), Point(10), Pair(40, "3");
            break;
        case 5:
            Pair(0, "TEXT"), Attributes(), Point(10), Pair(40, "2.5"),
                Pair(1, "MARK B" + std::to_string(Next() % 100));
            break;
        case 6: {
            Pair(0, "POLYLINE"), Attributes(), Pair(66, "1"), Pair(70, std::to_string(Next() % 2));
            const int n = 2 + static_cast<int>(Next() % 5);
            for (int i = 0; i < n; ++i) {
                Pair(0, "VERTEX"), Pair(8, "L0"), Point(10);
                if (i % 2)
                    Pair(42, "0.5");
            }
            Pair(0, "SEQEND"), Pair(8, "L0");
            break;
        }
        case 7:
            Pair(0, "LWPOLYLINE"), Attributes(), Pair(90, "3"), Pair(70, "1"), Point(10), Point(10),
                Pair(42, "-0.3"), Point(10);
            break;
        case 8:
            Pair(0, "SOLID"), Attributes(), Point(10), Point(11), Point(12), Point(13);
            break;
        case 9:
            Pair(0, "MTEXT"), Attributes(), Point(10), Pair(40, "3"), Pair(71, "5"),
                Pair(1, "\\Ftxt;NOTE {\\LA}\\PSECOND");
            break;
        case 10:
            Pair(0, "ELLIPSE"), Attributes(), Point(10), Pair(11, "20"), Pair(21, "0"),
                Pair(40, "0.5"), Pair(41, "0"), Pair(42, "3.14159");
            break;
        case 11:
            Pair(0, "HATCH"), Attributes(), Pair(2, "SOLID"), Pair(70, "1"), Pair(91, "1"),
                Pair(92, "2"), Pair(72, "0"), Pair(73, "1"), Pair(93, "4"), Pair(10, "0"),
                Pair(20, "0"), Pair(10, "50"), Pair(20, "0"), Pair(10, "50"), Pair(20, "50"),
                Pair(10, "0"), Pair(20, "50"), Pair(97, "0"), Pair(75, "1"), Pair(76, "1"),
                Pair(98, "0");
            break;
        case 12:
            Pair(0, "SPLINE"), Attributes(), Pair(70, "8"), Pair(71, "3"), Pair(72, "8"),
                Pair(73, "4");
            for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"})
                Pair(40, k);
            Point(10), Point(10), Point(10), Point(10);
            break;
        case 13:
            Pair(0, "INSERT"), Attributes(), Pair(2, "PLATE"), Point(10), Pair(41, "2"),
                Pair(50, "30");
            break;
        case 14:
            Pair(0, "DIMENSION"), Attributes(), Point(10), Pair(1, "100");
            break;
        default:
            Pair(0, "POINT"), Attributes(), Point(10);
            break;
        }
    }
    void Records(int n) {
        for (int i = 0; i < n; ++i)
            Record();
    }
    void LateLayers() { late_ = true; }

    const std::string& Text() const { return text_; }

private:
    std::uint32_t seed_;
    const char* end_;
    bool late_ = false;
    std::string text_;
};

enum class TShape {
    Plain,       // tables and blocks, then the entities
    NoTables,    // no TABLES: every layer is made by the entities
    TwoSections, // an ENTITIES section, a HEADER, another ENTITIES section
    NoEnd,       // the file ends inside the entities
};

std::string Drawing(TShape shape, std::uint32_t seed, const char* lineEnd) {
    TDxfText t(seed, lineEnd);
    if (shape != TShape::NoTables) {
        t.Pair(0, "SECTION"), t.Pair(2, "TABLES"), t.Pair(0, "TABLE"), t.Pair(2, "LAYER");
        for (int i = 0; i < 3; ++i)
            t.Pair(0, "LAYER"), t.Pair(2, "L" + std::to_string(i)),
                t.Pair(62, std::to_string(i + 1)), t.Pair(6, "CONTINUOUS");
        t.Pair(0, "ENDTAB"), t.Pair(0, "ENDSEC");
        t.Pair(0, "SECTION"), t.Pair(2, "BLOCKS"), t.Pair(0, "BLOCK"), t.Pair(8, "0"),
            t.Pair(2, "PLATE"), t.Pair(10, "0"), t.Pair(20, "0");
        t.Pair(0, "LINE"), t.Pair(8, "0"), t.Point(10), t.Point(11);
        t.Pair(0, "ENDBLK"), t.Pair(0, "ENDSEC");
    }
    constexpr int Records = 4000;
    t.Pair(0, "SECTION"), t.Pair(2, "ENTITIES");
    t.Records(Records / 2);
    t.LateLayers();
    if (shape == TShape::TwoSections) {
        t.Pair(0, "ENDSEC");
        t.Pair(0, "SECTION"), t.Pair(2, "HEADER"), t.Pair(9, "$ACADVER"), t.Pair(1, "AC1009");
        t.Pair(0, "ENDSEC");
        t.Pair(0, "SECTION"), t.Pair(2, "ENTITIES");
    }
    t.Records(Records / 2);
    if (shape != TShape::NoEnd)
        t.Pair(0, "ENDSEC"), t.Pair(0, "EOF");
    return t.Text();
}

struct TRead {
    bool result = false;
    std::vector<std::string> entities; // kind, layer, attributes and box of each
    std::vector<std::string> layers;
    std::map<std::string, int> skipped;
    std::map<std::string, long long> sources;
    std::vector<std::string> messages;
    bool operator==(const TRead&) const = default;
};

TRead ReadWith(const std::string& path, long long bytes, int threads) {
    TParallelSetting setting(bytes, threads);
    TColorMap map;
    TRecordingMessages messages;
    TMessagesGuard guard(messages);
    TDXFDrawing drawing;
    drawing.Clear();
    drawing.ColorMap = &map;
    TRead read;
    read.result = drawing.ReadDxfFile(path);
    std::vector<const TLayerDef*> own;
    for (const auto& layer : drawing.Layers)
        own.push_back(layer.get());
    for (const TDrawObj* e : drawing.Entities) {
        if (std::find(own.begin(), own.end(), e->Layer) == own.end())
            read.entities.push_back("an entity on a layer not the drawing's");
        char box[160];
        std::snprintf(box, sizeof box, " %.17g %.17g %.17g %.17g", e->Box.xmin, e->Box.ymin,
                      e->Box.xmax, e->Box.ymax);
        read.entities.push_back(std::string(typeid(*e).name()) + " " + e->Layer->Name + " " +
                                std::to_string(e->Color) + " " + std::to_string(e->Style) + " " +
                                std::to_string(e->Width) + box);
    }
    for (const auto& layer : drawing.Layers)
        read.layers.push_back(layer->Name + " " + std::to_string(layer->ColorIndex) + " " +
                              std::to_string(layer->Style));
    read.skipped = drawing.Skipped;
    read.sources = drawing.Sources;
    read.messages = messages.messages;
    return read;
}

TEST(FilesDxfParallel, GivesTheDrawingOfOneThreadWhereverThePartsEnd) {
    TTempFolder folder("dxf-parallel");
    struct Case {
        const char* what;
        TShape shape;
        const char* lineEnd;
    };
    const Case cases[] = {
        {"tables, blocks and entities", TShape::Plain, "\n"},
        {"CR LF", TShape::Plain, "\r\n"},
        {"no tables", TShape::NoTables, "\n"},
        {"two entity sections", TShape::TwoSections, "\n"},
        {"no end", TShape::NoEnd, "\r\n"},
    };
    std::uint32_t seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder.path / "drawing.dxf").string();
        std::ofstream(path, std::ios::binary) << Drawing(c.shape, seed++, c.lineEnd);
        const TRead alone = ReadWith(path, 1LL << 40, 0);
        ASSERT_GT(alone.entities.size(), 3000u);
        for (int threads : {2, 3, 7, 16}) {
            SCOPED_TRACE(threads);
            const TRead parts = ReadWith(path, 1, threads);
            EXPECT_EQ(parts.result, alone.result);
            EXPECT_EQ(parts.layers, alone.layers);
            EXPECT_EQ(parts.skipped, alone.skipped);
            EXPECT_EQ(parts.sources, alone.sources);
            EXPECT_EQ(parts.messages, alone.messages);
            ASSERT_EQ(parts.entities.size(), alone.entities.size());
            for (std::size_t i = 0; i < alone.entities.size(); ++i)
                ASSERT_EQ(parts.entities[i], alone.entities[i]) << "entity " << i;
        }
    }
}

TEST(FilesDxfParallel, CancelStopsTheRead) {
    TTempFolder folder("dxf-parallel-cancel");
    const std::string path = (folder.path / "drawing.dxf").string();
    std::ofstream(path, std::ios::binary) << Drawing(TShape::Plain, 3, "\n");
    TParallelSetting setting(1, 4);
    // The user cancels at once: the read stops, and what the workers made is freed (the
    // sanitizer build sees any entity left behind).
    TRecordingMessages cancelled(true);
    cancelled.cancelAt = 1;
    TMessagesGuard guard(cancelled);
    TDXFDrawing drawing;
    EXPECT_THROW(drawing.ReadDxfFile(path), ELoadCancelled);
    EXPECT_TRUE(cancelled.messages.empty());
}

// The walk appends a part's entities one by one; should the drawing's list run out of memory
// half way, the entities not yet taken are freed with the part, the blocks already given back
// passed over.
TEST(FilesParallelParts, EntityRunFreesWhatATakeBrokenOffLeft) {
    TEntityRun run;
    constexpr int Count = 80000; // two and a half of its blocks
    for (int i = 0; i < Count; ++i)
        run.Push(new TLine({0.0, 0.0}, {1.0, double(i)}, {}));
    std::vector<std::unique_ptr<TDrawObj>> taken;
    struct TFull {};
    EXPECT_THROW(run.Take([&](TDrawObj* entity) {
        if (taken.size() == 40000) {
            delete entity;
            throw TFull{};
        }
        taken.emplace_back(entity);
    }),
                 TFull);
    ASSERT_EQ(taken.size(), 40000u);
    EXPECT_EQ(taken.back()->Box.ymax, 39999.0);
    run.Free(); // the sanitizer build sees an entity left behind or freed twice
    EXPECT_EQ(run.Size(), 0u);
}

} // namespace
