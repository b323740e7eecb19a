// Reading a large KDW entity section on several threads. The file is cut into parts, four for
// each worker; each worker finds the first record that starts in its part and reads the
// plain entity records (codes 3 to 6, 12 and 13) from there until it has passed its part's end,
// or stops before the first record it leaves (layer tables, block definitions, inserts, any
// fault). This thread then walks the section from its first entity on: where a part begins
// exactly where the walk stands, its entities are taken in order and the walk goes on from where
// that worker stopped; every other record is read here one by one, as the single-threaded
// reader reads it. So a part whose start was guessed wrong (inside a block definition, say) is
// never taken, and the drawing is the same as one read on one thread, messages included.

#include "drawkdw.h"

#include "kdwrecords.h"
#include "messages.h"
#include "parallelparts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

struct TKDWDrawing::TChunk : TPartRead {
    TEntityAttribs attribs; // the current attributes after its last record
    bool hasAttribs = false;
    std::string revisionText; // of its last text at the revision position
    bool hasRevision = false;
};

namespace {

// Lines that start in the workers' parts are looked at this far for a record to start from.
constexpr int SyncLines = 4096;

bool IsBareNumber(std::string_view line, int& value) {
    return !line.empty() && line.size() <= 4 && TryParseInt(line, value);
}

bool IsAttributeLine(std::string_view line) {
    int values[7];
    try {
        return ParseIntegers(line, values, 7) == 7 && values[0] > 0;
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

int TKDWDrawing::ParallelThreads(const TKdwLineReader& file, long long start, int code) const {
    if (!Reading || file.Path().empty())
        return 1;
    if (start < 0 || CurrentBlock || !IsPlainKdwRecord(code))
        return 0;
    return ParallelThreads(file.Size() - start);
}

int TKDWDrawing::ParallelThreads(long long bytes) {
    return PartWorkerCount(bytes);
}

void TKDWDrawing::ReadChunk(TChunk& chunk, const std::string& path, TPartWorkers& workers) const {
    TKdwLineReader file;
    if (!file.OpenFile(path))
        return;
    // The first part starts at the record the walk stands on; the others look for one.
    auto isCode = [](std::string_view line) {
        int code = 0;
        return IsBareNumber(line, code) && IsPlainKdwRecord(code);
    };
    const long long start = chunk.first ? chunk.from
                                        : FindRecordStart(file, chunk.from, chunk.to, SyncLines,
                                                          isCode, IsAttributeLine);
    if (start < 0 || !file.Seek(start))
        return;
    chunk.start = start;
    chunk.stop = chunk.start;
    long long reported = chunk.start;
    // Attribute lines repeat: the last few are kept with what they gave (the layer tables do not
    // change while the workers read).
    std::array<TAttribMemo, 8> memo{};
    std::size_t nextMemo = 0;
    auto attribsOf = [&](std::string_view text, TEntityAttribs& attribs) {
        const bool memorable = !text.empty() && text.size() <= TAttribMemo::MaxText;
        if (memorable) {
            for (const TAttribMemo& m : memo)
                if (m.Holds(text)) {
                    attribs = m.attribs;
                    return true;
                }
        }
        int values[7];
        if (ParseIntegers(text, values, 7) != 7 || values[0] <= 0)
            return false;
        TLayerDef* layer = LayerOfNumber(values[0]);
        if (!layer)
            return false;
        attribs = AttribsOn(layer, values);
        if (memorable) {
            memo[nextMemo].Keep(text, attribs, 0, 0, nullptr);
            nextMemo = (nextMemo + 1) % memo.size();
        }
        return true;
    };
    std::string_view line;
    try {
        while (chunk.last || file.Position() < chunk.to) {
            if (workers.Stopping())
                return;
            const long long at = file.Position();
            if (at - reported >= (1 << 18)) {
                workers.Done.fetch_add(at - reported, std::memory_order_relaxed);
                reported = at;
            }
            int code = 0;
            if (!file.ReadLine(line) || !TryParseInt(line, code) || !IsPlainKdwRecord(code))
                break;
            // The attribute line: a line that does not give seven values leaves the attributes
            // before it, which only the walk knows for a part's first record.
            TEntityAttribs attribs;
            if (!file.ReadLine(line) || !attribsOf(line, attribs) || !file.ReadLine(line))
                break;
            auto given = [&attribs] { return attribs; };
            TDrawObj* entity = nullptr;
            switch (code) {
            case 3: {
                bool more = true;
                TKdwText text = ParseKdwText(
                    line, ReadOffset,
                    [&] {
                        std::string_view next;
                        more = file.ReadLine(next);
                        return next;
                    },
                    [](const char* fault) { throw EKdwSection(fault); });
                if (!more)
                    throw EKdwSection("unexpected end of file");
                if (std::fabs(text.at.x - RevisionPos.x) < 2.0 &&
                    std::fabs(text.at.y - RevisionPos.y) < 2.0) {
                    chunk.revisionText = text.text;
                    chunk.hasRevision = true;
                }
                entity = new TText(text.at, text.text, text.height, text.angle, attribs);
                break;
            }
            case 4:
                entity = KdwLineEntity(line, ReadOffset, true, given);
                break;
            case 5:
                entity = KdwArcEntity(line, ReadOffset, true, given);
                break;
            case 6:
                entity = KdwFillEntity(line, ReadOffset, true, given);
                break;
            default: // 12 and 13 set the attributes and make nothing
                break;
            }
            if (entity) {
                try {
                    chunk.entities.Push(entity);
                } catch (...) {
                    delete entity;
                    throw;
                }
            }
            chunk.attribs = attribs;
            chunk.hasAttribs = true;
            chunk.stop = file.Position();
        }
    } catch (...) {
        // A fault, or no memory: the walk reads this record itself and says what it says.
    }
    chunk.stopped = chunk.last || chunk.stop < chunk.to;
    workers.Done.fetch_add(chunk.stop - reported, std::memory_order_relaxed);
}

void TKDWDrawing::ReadSectionInParallel(TKdwLineReader& file, long long start, int threads) {
    const std::string path = file.Path();
    const long long size = file.Size();
    std::vector<TChunk> chunks = LayParts<TChunk>(start, size, threads);
    const std::size_t parts = chunks.size();
    // Declared after the parts: whatever happens here (a cancel, a fault), the workers stop
    // before the parts, and with them what no one took, are freed.
    TPartWorkers workers(parts, threads, [&](std::size_t i, TPartWorkers& them) {
        chunks[i].ReadOrForget([&] { ReadChunk(chunks[i], path, them); });
    });
    const std::function<void()> idle = [&] {
        if (!progress_.enabled)
            return;
        Messages().ProgressPosition(start + workers.Done.load() + progress_.offset);
        CheckProgressCancelled();
    };

    // The walk, taking each part as soon as its worker is done with it. A record read here may
    // change the layer tables the workers read, so every part is read first; layer tables
    // change what the later records' layer numbers mean, so the parts after such a record were
    // read with the tables before it and are not taken.
    long long pos = start;
    std::size_t next = 0;
    for (;;) {
        next = SkipPassedParts(chunks, next, pos, workers, idle);
        if (next < parts && chunks[next].start == pos) {
            TChunk& chunk = chunks[next++];
            chunk.entities.Take([this](TDrawObj* entity) {
                try {
                    AddToTarget(entity);
                } catch (...) {
                    delete entity;
                    throw;
                }
            });
            if (chunk.hasAttribs)
                Current = chunk.attribs;
            if (chunk.hasRevision)
                RevisionText = chunk.revisionText;
            pos = chunk.stop;
            if (!chunk.stopped)
                continue;
        }
        workers.WaitFor(parts, idle);
        const std::size_t fileLayers = FileLayers.size();
        const int layers = Layers.Count();
        if (file.Position() != pos && !file.Seek(pos))
            throw EKdwSection("cannot read the file");
        const int code = NeedCode(file);
        if (code < 0)
            break;
        ReadRecord(file, code);
        pos = file.Position();
        if (FileLayers.size() != fileLayers || Layers.Count() != layers) {
            for (; next < parts; ++next)
                chunks[next].entities.Free();
        }
    }
}
