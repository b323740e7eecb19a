#include "entityalloc.h"

#include <atomic>
#include <cstdlib>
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

char* NewChunk() {
    void* chunk = std::aligned_alloc(ChunkBytes, ChunkBytes);
    if (!chunk)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // One page fault per chunk instead of one per 4 KiB page; only advice.
    madvise(chunk, ChunkBytes, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(chunk);
}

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
            return chunk;
        }
        return NewChunk();
    }
    if (size == 0 || size > MaxSlab)
        return ::operator new(size);
    const std::size_t cls = (size + Granule - 1) / Granule;
    TSlabs& s = Slabs();
    TSlabLock lock(s);
    if (TFreeBlock* block = s.Free[cls]) {
        s.Free[cls] = block->Next;
        return block;
    }
    const std::size_t bytes = cls * Granule;
    if (static_cast<std::size_t>(s.End - s.Cursor) < bytes) {
        s.Cursor = NewChunk();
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
}

#endif
