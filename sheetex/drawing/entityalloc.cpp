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

struct TSlabs {
    TFreeBlock* Free[MaxSlab / Granule + 1] = {};
    TFreeBlock* FreeChunks = nullptr; // whole chunks handed back by large blocks
    TFreeBlock* Ready = nullptr;      // chunks made and faulted in ahead (TEntityPreparation)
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

} // namespace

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
    TSlabs& s = Slabs();
    TSlabLock lock(s);
    if (TFreeBlock* block = s.Free[cls]) {
        s.Free[cls] = block->Next;
        s.SpareBytes -= cls * Granule;
        return block;
    }
    const std::size_t bytes = cls * Granule;
    if (static_cast<std::size_t>(s.End - s.Cursor) < bytes) {
        s.Cursor = NewChunk(s);
        s.End = s.Cursor + ChunkBytes;
    }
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
