#include "entityalloc.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define ENTITY_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ENTITY_HEAP_ONLY 1
#endif
#endif

#ifdef ENTITY_HEAP_ONLY

void* EntityAllocate(std::size_t size) {
    return ::operator new(size);
}
void EntityFree(void* block, std::size_t) noexcept {
    ::operator delete(block);
}

TEntityPreparation::TEntityPreparation(std::size_t) {}
TEntityPreparation::~TEntityPreparation() = default;
TEntityArena::TEntityArena() = default;
TEntityArena::~TEntityArena() {
    static_cast<void>(owns_);
}

#else

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t Granule = 8;
constexpr std::size_t MaxSlab = 256;
constexpr std::size_t ChunkBytes = EntityChunkBytes;

struct TFreeBlock {
    TFreeBlock* Next;
};

// The unused end of a chunk an arena carved from, kept for the next carving.
struct TPartRegion {
    TPartRegion* Next;
    char* End;
};

struct TSlabs {
    TFreeBlock* Free[MaxSlab / Granule + 1] = {};
    TFreeBlock* FreeChunks = nullptr; // whole chunks handed back by large blocks
    TFreeBlock* Ready = nullptr;      // chunks made and faulted in ahead (TEntityPreparation)
    TPartRegion* Parts = nullptr;     // unused ends of chunks that arenas carved from
    // Bytes that new entities can have without a new chunk: freed blocks, free and ready chunks.
    std::size_t SpareBytes = 0;
    // Chunks still to be made ahead; every chunk made, ahead or not, counts against it.
    std::atomic<long long> Budget{0};
    // Ready chunks; the preparing thread keeps at least Lead of them while it runs.
    std::atomic<int> ReadyCount{0};
    // Goes up when a ready chunk is taken and when the preparing thread is to stop.
    std::atomic<unsigned> Wake{0};
    std::atomic<bool> StopPreparing{false};
    char* Cursor = nullptr;
    char* End = nullptr;
    std::atomic_flag Busy;
};

// Never destroyed: entities of static drawings may outlive every other static object.
TSlabs& Slabs() {
    static TSlabs* slabs = new TSlabs;
    return *slabs;
}

class TSlabLock {
public:
    explicit TSlabLock(TSlabs& slabs) : slabs_(slabs) {
        while (slabs_.Busy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~TSlabLock() { slabs_.Busy.clear(std::memory_order_release); }
    TSlabLock(const TSlabLock&) = delete;
    TSlabLock& operator=(const TSlabLock&) = delete;

private:
    TSlabs& slabs_;
};

char* AllocateChunk() {
    void* chunk = std::aligned_alloc(ChunkBytes, ChunkBytes);
    if (!chunk)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // One page fault per chunk instead of one per 4 KiB page; only advice.
    madvise(chunk, ChunkBytes, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(chunk);
}

// A fresh chunk for the slabs; the caller holds the lock. Chunks made ahead come first.
char* NewChunk(TSlabs& s) {
    if (TFreeBlock* ready = s.Ready) {
        s.Ready = ready->Next;
        s.SpareBytes -= ChunkBytes;
        s.ReadyCount.fetch_sub(1, std::memory_order_relaxed);
        s.Wake.fetch_add(1);
        s.Wake.notify_one();
        return reinterpret_cast<char*>(ready);
    }
    s.Budget.fetch_sub(1, std::memory_order_relaxed);
    return AllocateChunk();
}

// Chunks the preparing thread keeps ready beyond its budget, while the reading goes on.
constexpr int Lead = 2;

// Makes chunks while the budget lasts, and then keeps Lead of them ready until stopped, each
// with its pages faulted in (the kernel zeroes them here, not in the reader), and hands them to
// the slabs.
void PrepareChunks(TSlabs& s) {
    for (;;) {
        const unsigned wake = s.Wake.load();
        if (s.StopPreparing.load())
            return;
        if (s.Budget.fetch_sub(1, std::memory_order_relaxed) <= 0 &&
            s.ReadyCount.load(std::memory_order_relaxed) >= Lead) {
            // Wait until a chunk is taken or the reading ends.
            s.Wake.wait(wake);
            continue;
        }
        char* chunk = nullptr;
        try {
            chunk = AllocateChunk();
        } catch (const std::bad_alloc&) {
            return;
        }
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        if (madvise(chunk, ChunkBytes, MADV_POPULATE_WRITE) != 0)
#endif
        {
            for (std::size_t i = 0; i < ChunkBytes; i += 4096)
                reinterpret_cast<volatile char*>(chunk)[i] = 0;
        }
        TSlabLock lock(s);
        auto* block = reinterpret_cast<TFreeBlock*>(chunk);
        block->Next = s.Ready;
        s.Ready = block;
        s.SpareBytes += ChunkBytes;
        s.ReadyCount.fetch_add(1, std::memory_order_relaxed);
    }
}

// One preparation at a time: a read inside another read (an external reference) makes none.
std::mutex PreparationLock;
std::thread* Preparer = nullptr;

bool IsChunkSized(std::size_t size) {
    return size >= ChunkBytes / 2 && size <= ChunkBytes;
}

// Hands cursor..end back as a region for later carving (too small a rest is given up). The
// caller holds the lock.
void KeepRegion(TSlabs& s, char* cursor, char* end) {
    if (static_cast<std::size_t>(end - cursor) < MaxSlab)
        return;
    auto* part = reinterpret_cast<TPartRegion*>(cursor);
    part->Next = s.Parts;
    part->End = end;
    s.Parts = part;
    s.SpareBytes += static_cast<std::size_t>(end - cursor);
}

// A region of at least the given bytes and at most most bytes to carve from, in place of
// cursor..end (whose rest is given up): a region kept before, else a fresh chunk; what is left of
// either beyond most is kept. The caller holds the lock.
void NewRegion(TSlabs& s, char*& cursor, char*& end, std::size_t bytes,
               std::size_t most = ChunkBytes) {
    cursor = nullptr;
    for (TPartRegion** link = &s.Parts; *link; link = &(*link)->Next) {
        TPartRegion* part = *link;
        if (static_cast<std::size_t>(part->End - reinterpret_cast<char*>(part)) >= bytes) {
            *link = part->Next;
            cursor = reinterpret_cast<char*>(part);
            end = part->End;
            s.SpareBytes -= static_cast<std::size_t>(end - cursor);
            break;
        }
    }
    if (!cursor) {
        cursor = NewChunk(s);
        end = cursor + ChunkBytes;
    }
    if (static_cast<std::size_t>(end - cursor) > most) {
        KeepRegion(s, cursor + most, end);
        end = cursor + most;
    }
}

// An arena carves a piece of a chunk at a time, so that what it leaves unused at its end is small
// beside a whole chunk, which the kernel may have made ready at once as one large page.
constexpr std::size_t ArenaPiece = 128 * 1024;

// How many freed blocks an arena takes from a shared list at once.
constexpr int Batch = 64;

struct TArenaState {
    TFreeBlock* Free[MaxSlab / Granule + 1] = {};
    int Carves[MaxSlab / Granule + 1] = {}; // blocks carved before the shared list is looked at
    char* Cursor = nullptr;
    char* End = nullptr;
};

thread_local TArenaState* ThreadArena = nullptr;

void* ArenaAllocate(TArenaState& a, std::size_t cls) {
    if (TFreeBlock* block = a.Free[cls]) {
        a.Free[cls] = block->Next;
        return block;
    }
    const std::size_t bytes = cls * Granule;
    const bool room = static_cast<std::size_t>(a.End - a.Cursor) >= bytes;
    TSlabs& s = Slabs();
    if (a.Carves[cls] == 0 || !room) {
        TSlabLock lock(s);
        // Freed blocks first, as the shared path takes them, so that a drawing read after another
        // one closed takes no new memory; without any, a batch is carved before looking again.
        if (TFreeBlock* taken = s.Free[cls]) {
            TFreeBlock* last = taken;
            int count = 1;
            while (count < Batch && last->Next) {
                last = last->Next;
                ++count;
            }
            s.Free[cls] = last->Next;
            last->Next = nullptr;
            s.SpareBytes -= static_cast<std::size_t>(count) * bytes;
            a.Free[cls] = taken->Next;
            return taken;
        }
        a.Carves[cls] = Batch;
        if (!room) {
            KeepRegion(s, a.Cursor, a.End);
            a.Cursor = a.End = nullptr;
            if (s.Parts || s.Ready)
                NewRegion(s, a.Cursor, a.End, bytes, ArenaPiece);
        }
    }
    if (!a.Cursor) {
        // A fresh chunk is made without the lock (the system may take a while), and all but
        // the piece carved now is kept for later pieces.
        s.Budget.fetch_sub(1, std::memory_order_relaxed);
        char* chunk = AllocateChunk();
        // Its first write faults the chunk in, which takes a while: not under the lock.
        *reinterpret_cast<volatile char*>(chunk + ArenaPiece) = 0;
        TSlabLock lock(s);
        KeepRegion(s, chunk + ArenaPiece, chunk + ChunkBytes);
        a.Cursor = chunk;
        a.End = chunk + ArenaPiece;
    }
    --a.Carves[cls];
    void* block = a.Cursor;
    a.Cursor += bytes;
    return block;
}

} // namespace

TEntityArena::TEntityArena() {
    if (!ThreadArena) {
        ThreadArena = new TArenaState;
        owns_ = true;
    }
}

TEntityArena::~TEntityArena() {
    TArenaState* a = ThreadArena;
    if (!owns_ || !a)
        return;
    ThreadArena = nullptr;
    TSlabs& s = Slabs();
    {
        TSlabLock lock(s);
        for (std::size_t cls = 1; cls <= MaxSlab / Granule; ++cls) {
            while (TFreeBlock* block = a->Free[cls]) {
                a->Free[cls] = block->Next;
                block->Next = s.Free[cls];
                s.Free[cls] = block;
                s.SpareBytes += cls * Granule;
            }
        }
        KeepRegion(s, a->Cursor, a->End);
    }
    delete a;
}

void* EntityAllocate(std::size_t size) {
    if (IsChunkSized(size)) {
        TSlabs& s = Slabs();
        TSlabLock lock(s);
        if (TFreeBlock* chunk = s.FreeChunks) {
            s.FreeChunks = chunk->Next;
            s.SpareBytes -= ChunkBytes;
            return chunk;
        }
        return NewChunk(s);
    }
    if (size == 0 || size > MaxSlab)
        return ::operator new(size);
    const std::size_t cls = (size + Granule - 1) / Granule;
    if (TArenaState* arena = ThreadArena)
        return ArenaAllocate(*arena, cls);
    TSlabs& s = Slabs();
    TSlabLock lock(s);
    if (TFreeBlock* block = s.Free[cls]) {
        s.Free[cls] = block->Next;
        s.SpareBytes -= cls * Granule;
        return block;
    }
    const std::size_t bytes = cls * Granule;
    if (static_cast<std::size_t>(s.End - s.Cursor) < bytes)
        NewRegion(s, s.Cursor, s.End, bytes);
    void* block = s.Cursor;
    s.Cursor += bytes;
    return block;
}

void EntityFree(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (IsChunkSized(size)) {
        TSlabs& s = Slabs();
        TSlabLock lock(s);
        auto* chunk = static_cast<TFreeBlock*>(block);
        chunk->Next = s.FreeChunks;
        s.FreeChunks = chunk;
        s.SpareBytes += ChunkBytes;
        return;
    }
    if (size == 0 || size > MaxSlab) {
        ::operator delete(block);
        return;
    }
    const std::size_t cls = (size + Granule - 1) / Granule;
    TSlabs& s = Slabs();
    TSlabLock lock(s);
    auto* free = static_cast<TFreeBlock*>(block);
    free->Next = s.Free[cls];
    s.Free[cls] = free;
    s.SpareBytes += cls * Granule;
}

TEntityPreparation::TEntityPreparation(std::size_t bytes) {
    // Below a few chunks a thread of its own does not pay.
    if (bytes / ChunkBytes < 4)
        return;
    std::unique_lock<std::mutex> lock(PreparationLock, std::try_to_lock);
    if (!lock.owns_lock() || Preparer)
        return;
    TSlabs& s = Slabs();
    {
        // What is spare already (a drawing closed before, chunks made ahead and not taken) is
        // used first: only the rest is made.
        TSlabLock slabs(s);
        const std::size_t spare = s.SpareBytes + static_cast<std::size_t>(s.End - s.Cursor);
        bytes = bytes > spare ? bytes - spare : 0;
    }
    const std::size_t chunks = bytes / ChunkBytes;
    if (chunks < 4)
        return;
    s.Budget.store(static_cast<long long>(chunks), std::memory_order_relaxed);
    s.StopPreparing.store(false);
    try {
        Preparer = new std::thread(PrepareChunks, std::ref(s));
    } catch (const std::exception&) {
        s.Budget.store(0, std::memory_order_relaxed);
        return;
    }
    active_ = true;
}

TEntityPreparation::~TEntityPreparation() {
    if (!active_)
        return;
    std::lock_guard<std::mutex> lock(PreparationLock);
    // The chunks already made stay ready for the next entities.
    TSlabs& s = Slabs();
    s.Budget.store(0, std::memory_order_relaxed);
    s.StopPreparing.store(true);
    s.Wake.fetch_add(1);
    s.Wake.notify_all();
    Preparer->join();
    delete Preparer;
    Preparer = nullptr;
}

#endif
