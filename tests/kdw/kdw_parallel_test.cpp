// A large entity section read by several workers, each from a part of the file, must give the
// drawing the single-threaded reader gives: the same entities in the same order with the same
// attributes, the same layers, blocks, header records, revision text, result and messages,
// wherever the parts' ends fall (inside records, texts split over two lines, block definitions).

#include "kdwtestutil.h"

#include "messages.h"
#include "parallelsetting.h"

#include <cstdint>

using namespace kdwtest;

namespace {

// What can stand between the plain records of a generated section.
enum class TExtra {
    None,
    BlockAndInserts, // a long block definition (its records look like the section's) and inserts
    LayerList,       // a layer list half way, which renumbers the layers after it
    Skipped,         // header records and unknown codes, attribute lines without seven values
    FaultLate,       // a number that does not parse at four fifths
    EndEarly,        // the end code half way, records after it
    NoEnd,           // the file ends without the end code
};

class TSection {
public:
    TSection(std::uint32_t seed, const char* lineEnd) : seed_(seed), end_(lineEnd) {}

    void Add(const std::string& line) { text_ += line + end_; }

    // A plain record of a random kind on a random layer, now and then a text split over two
    // lines or at the revision position (5, 5).
    void Plain() {
        const std::uint32_t kind = Next() % 7;
        const std::string attribs = std::to_string(1 + Next() % 5) + "," +
                                    std::to_string(Next() % 9) + "," + std::to_string(Next() % 3) +
                                    ",0," + std::to_string(Next() % 5) + ",0,0";
        const std::string x = Coord();
        const std::string y = Coord();
        switch (kind) {
        case 0:
        case 1:
            Add("4"), Add(attribs), Add(x + "," + y + "," + Coord() + "," + Coord());
            break;
        case 2:
            Add("5"), Add(attribs), Add(x + "," + y + ",3.500,10.000,200.000");
            break;
        case 3:
            Add("6"), Add(attribs), Add("0,0," + x + ",0," + x + "," + y + ",0," + y);
            break;
        case 4:
            Add("3"), Add(attribs),
                Add(x + "," + y + ",'MARK B" + std::to_string(Next() % 999) + "',2.500,90.000");
            break;
        case 5:
            if (Next() % 2)
                Add("3"), Add(attribs), Add(x + "," + y + ",'SPL"), Add("IT ''A''',2.500,0.000");
            else
                Add("3"), Add(attribs), Add("5.5,4.5,'REV " + std::to_string(Next()) + "',2,0");
            break;
        default:
            Add(Next() % 2 ? "12" : "13"), Add(attribs), Add("'ignored'");
            break;
        }
    }

    void Plains(int count) {
        for (int i = 0; i < count; ++i)
            Plain();
    }

    const std::string& Text() const { return text_; }

private:
    std::uint32_t Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }
    std::string Coord() {
        return std::to_string(Next() % 100000) + "." + std::to_string(100 + Next() % 900);
    }

    std::uint32_t seed_;
    const char* end_;
    std::string text_;
};

std::string Section(TExtra extra, std::uint32_t seed, const char* lineEnd) {
    TSection s(seed, lineEnd);
    for (const char* line : {"999", "7.1", "' '", "'null'", "0,0,100000,100000", "1", "3",
                             "'0',4,1,1", "'STEEL',1,2,250", "'TEXT',3,1,0"})
        s.Add(line);
    constexpr int Records = 6000;
    switch (extra) {
    case TExtra::None:
        s.Plains(Records);
        s.Add("-1");
        break;
    case TExtra::BlockAndInserts:
        s.Plains(Records / 4);
        s.Add("77"), s.Add(std::to_string(Records / 2) + ",'PLATE',0,0");
        s.Plains(Records / 2);
        for (int i = 0; i < 40; ++i) {
            s.Plains(30);
            s.Add("7"), s.Add("2,0,0,0,0,0,0"), s.Add("'plate'," + std::to_string(i) + ",0,1,1,0");
        }
        s.Add("-1");
        break;
    case TExtra::LayerList:
        s.Plains(Records / 2);
        s.Add("0"), s.Add("2"), s.Add("0 'WELDS'"), s.Add("0 'BOLTS'");
        s.Plains(Records / 2);
        s.Add("-1");
        break;
    case TExtra::Skipped:
        for (int i = 0; i < 30; ++i) {
            s.Plains(Records / 30);
            s.Add("122"), s.Add("'header " + std::to_string(i) + "'");
            s.Add("50"), s.Add("'unknown'");
            s.Add("4"), s.Add("1,2"), s.Add("0,0,1,1"); // keeps the attributes before it
        }
        s.Add("-1");
        break;
    case TExtra::FaultLate:
        s.Plains(Records * 4 / 5);
        s.Add("4"), s.Add("1,0,0,0,0,0,0"), s.Add("0,x,1,1");
        s.Plains(Records / 5);
        s.Add("-1");
        break;
    case TExtra::EndEarly:
        s.Plains(Records / 2);
        s.Add("-1");
        s.Plains(Records / 2);
        s.Add("-1");
        break;
    case TExtra::NoEnd:
        s.Plains(Records);
        break;
    }
    return s.Text();
}

struct TRead {
    bool result = false;
    std::string entities; // the whole drawing written as KDW text
    int count = 0;
    int layers = 0;
    int blocks = 0;
    std::string revision;
    std::array<std::string, 7> header;
    std::vector<std::string> messages;

    bool operator==(const TRead&) const = default;
};

class KdwParallel : public KdwTest {
protected:
    TRead ReadWith(const std::string& path, long long bytes, int threads) {
        TParallelSetting setting(bytes, threads);
        TKDWDrawing drawing;
        drawing.RevisionPos = {5.0, 5.0};
        TRead read;
        recorded.messages.clear();
        read.result = drawing.ReadKdwFile(path);
        read.messages = recorded.messages;
        read.entities = drawing.FormatDrawing(nullptr);
        read.count = drawing.EntityCount();
        read.layers = drawing.Layers.Count();
        read.blocks = drawing.Blocks.Count();
        read.revision = drawing.RevisionText;
        read.header = drawing.HeaderRecords;
        return read;
    }
};

TEST_F(KdwParallel, GivesTheDrawingOfOneThreadWhereverThePartsEnd) {
    struct Case {
        const char* what;
        TExtra extra;
        const char* lineEnd;
    };
    const Case cases[] = {
        {"plain records", TExtra::None, "\r\n"},
        {"plain records, lone LF", TExtra::None, "\n"},
        {"block definition and inserts", TExtra::BlockAndInserts, "\r\n"},
        {"layer list half way", TExtra::LayerList, "\r\n"},
        {"skipped records", TExtra::Skipped, "\n"},
        {"fault late", TExtra::FaultLate, "\r\n"},
        {"end code half way", TExtra::EndEarly, "\r\n"},
        {"no end code", TExtra::NoEnd, "\r\n"},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("section.kdw", Section(c.extra, seed++, c.lineEnd));
        const TRead alone = ReadWith(path, 1LL << 40, 0);
        ASSERT_GT(alone.count, 1000);
        for (int threads : {2, 3, 7, 16}) {
            SCOPED_TRACE(threads);
            const TRead parts = ReadWith(path, 1, threads);
            EXPECT_EQ(parts.result, alone.result);
            EXPECT_EQ(parts.messages, alone.messages);
            EXPECT_EQ(parts.count, alone.count);
            EXPECT_EQ(parts.layers, alone.layers);
            EXPECT_EQ(parts.blocks, alone.blocks);
            EXPECT_EQ(parts.revision, alone.revision);
            EXPECT_EQ(parts.header, alone.header);
            EXPECT_TRUE(parts.entities == alone.entities) << "the entities differ";
        }
    }
}

TEST_F(KdwParallel, ProgressMovesAndCancelStopsTheRead) {
    const std::string text = Section(TExtra::None, 99, "\r\n");
    const std::string path = Write("big.kdw", text);
    TParallelSetting setting(1, 4);
    {
        TMessageCollector progress(true);
        TKDWDrawing drawing;
        ASSERT_TRUE(drawing.ReadKdwFile(path));
        EXPECT_GT(progress.lastPosition, static_cast<long long>(text.size()) * 8 / 10);
        EXPECT_LE(progress.lastPosition, static_cast<long long>(text.size()));
    }
    {
        // The user cancels at once: the read stops, and what the workers made is freed (the
        // sanitizer build sees any entity left behind).
        TMessageCollector cancelled(true);
        cancelled.cancelAt = 1;
        TKDWDrawing drawing;
        EXPECT_THROW(drawing.ReadKdwFile(path), ELoadCancelled);
        EXPECT_TRUE(cancelled.messages.empty());
    }
}

} // namespace
