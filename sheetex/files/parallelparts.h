#pragma once
// Reading one file on several threads: the file is cut into parts, each read by the next worker
// free, and the reader takes the parts' results in the file's order as they finish, going on by
// itself wherever a part could not be taken. The entities a part made wait in a run of blocks
// mapped from the system, given back as they are taken.

#include "drawing.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

// How many threads this process may run at once.
int UsableCores();

// The readers read a section on several threads when it holds at least MinBytes from its first
// entity on (tests lower it): as many threads as the process may run, at most eight, unless
// Threads says how many.
struct TParallelRead {
    static inline long long MinBytes = 8LL << 20;
    static inline int Threads = 0;
};

// A part is at least this long: shorter ones cost more in threads than they save.
constexpr long long MinPartBytes = 1LL << 20;

// How many threads read a section of that many bytes (1: the reader's own alone).
int PartWorkerCount(long long bytes);

// The entities a worker made, in order: once taken, each block goes back to the system while the
// drawing's list grows by as much, so that a read on several threads needs no more memory at its
// peak than a read on one.
class TEntityRun {
public:
    TEntityRun() = default;
    ~TEntityRun() { Free(); }
    TEntityRun(const TEntityRun&) = delete;
    TEntityRun& operator=(const TEntityRun&) = delete;

    void Push(TDrawObj* entity);
    std::size_t Size() const { return size_; }
    // Frees the entities from the given count on (those of a record left unfinished).
    void TruncateTo(std::size_t count);
    // Hands each entity to f in order, and gives back every block handed over. An entity whose
    // f throws is f's to free.
    template <class F> void Take(F&& f) {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            // A block given back by a Take that f broke off.
            if (!blocks_[b])
                continue;
            const std::size_t count = b + 1 == blocks_.size() ? size_ - b * PerBlock : PerBlock;
            for (std::size_t i = 0; i < count; ++i) {
                TDrawObj* entity = blocks_[b][i];
                blocks_[b][i] = nullptr;
                f(entity);
            }
            FreeBlock(blocks_[b]);
            blocks_[b] = nullptr;
        }
        blocks_.clear();
        size_ = 0;
    }
    // Frees the entities not taken.
    void Free();

private:
    static constexpr std::size_t BlockBytes = 256 * 1024;
    static constexpr std::size_t PerBlock = BlockBytes / sizeof(TDrawObj*);
    static TDrawObj** NewBlock();
    static void FreeBlock(TDrawObj** block) noexcept;

    std::vector<TDrawObj**> blocks_;
    std::size_t size_ = 0;
};

// What every part's reading knows of itself.
struct TPartRead {
    long long from = 0;   // the first byte of the part
    long long to = 0;     // one past the part: its reading takes the records that start before
    bool first = false;   // the part starts at the section's first record
    bool last = false;    // the part runs to the end of the file
    long long start = -1; // the first record it read; -1 when it found none
    long long stop = 0;   // where the record after its last one starts
    bool stopped = false; // it stopped at a record it leaves to the walk
    TEntityRun entities;

    // Reads the part with read(); should that fail outside its records (no memory for the
    // reading itself), the part counts as having found no record, and the walk reads it.
    template <class Read> void ReadOrForget(Read&& read) noexcept {
        try {
            read();
        } catch (...) {
            start = -1;
            entities.Free();
        }
    }
};

// The parts of the bytes from start to size, four for each thread (each at least MinPartBytes
// unless that leaves fewer than one a thread), so that a thread whose part is slower to read does
// not keep the others waiting. Part is a TPartRead.
template <class Part> std::vector<Part> LayParts(long long start, long long size, int threads) {
    const long long count =
        std::clamp<long long>((size - start) / MinPartBytes, threads, threads * 4LL);
    std::vector<Part> parts(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i) {
        Part& part = parts[static_cast<std::size_t>(i)];
        part.from = start + (size - start) * i / count;
        part.to = start + (size - start) * (i + 1) / count;
        part.first = i == 0;
        part.last = i + 1 == count;
    }
    return parts;
}

// Where the first record that starts at or after from begins: the first of two lines that
// isFirst and isSecond take, read with a line reader that seeks (the KDW reader, the DXF
// source). A part's first byte may be inside a line, which belongs to the part before. -1 when
// none starts before to within the given number of lines.
template <class Reader, class First, class Second>
long long FindRecordStart(Reader& reader, long long from, long long to, int lines, First&& isFirst,
                          Second&& isSecond) {
    std::string_view line;
    if (!reader.Seek(from - 1) || !reader.ReadLine(line))
        return -1;
    long long firstAt = -1;
    for (int i = 0; i < lines; ++i) {
        const long long at = reader.Position();
        if ((firstAt < 0 && at >= to) || !reader.ReadLine(line))
            return -1;
        if (firstAt >= 0 && isSecond(line))
            return firstAt;
        firstAt = isFirst(line) ? at : -1;
    }
    return -1;
}

// Workers that read parts 0 to parts - 1, each part by the next one free, calling read(i, *this)
// on the worker's thread (inside an entity arena). Gone, it has stopped them all.
class TPartWorkers {
public:
    TPartWorkers(std::size_t parts, int threads,
                 std::function<void(std::size_t, TPartWorkers&)> read);
    ~TPartWorkers();
    TPartWorkers(const TPartWorkers&) = delete;
    TPartWorkers& operator=(const TPartWorkers&) = delete;

    // Waits until part i is read (all parts: parts), calling idle() on the way in and while it
    // waits (the progress bar, a cancel).
    void WaitFor(std::size_t i, const std::function<void()>& idle);
    // True once the workers are to stop; a part's reading looks at it now and then.
    bool Stopping() const { return stop_.load(std::memory_order_relaxed); }
    // Bytes the workers have read, for the progress bar.
    std::atomic<long long> Done{0};

private:
    std::size_t parts_;
    std::function<void(std::size_t, TPartWorkers&)> read_;
    std::mutex lock_;
    std::condition_variable finished_;
    std::vector<bool> partsRead_;
    std::size_t readCount_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

// Waits for the parts from next on until one begins at or after pos (the walk's position) and
// frees what the parts before it made: they found no record, or begin where the walk has passed.
// Returns that part's index, or the number of parts when none is left.
template <class Part>
std::size_t SkipPassedParts(std::vector<Part>& parts, std::size_t next, long long pos,
                            TPartWorkers& workers, const std::function<void()>& idle) {
    for (; next < parts.size(); ++next) {
        workers.WaitFor(next, idle);
        if (parts[next].start >= pos)
            break;
        parts[next].entities.Free();
    }
    return next;
}
