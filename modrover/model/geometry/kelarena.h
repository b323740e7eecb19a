#pragma once
// A bump allocator for the topology of one solid: a reader sizes it from the record counts, makes
// every vertex, edge, loop and face in it, and lets the loops and faces keep their arrays there
// too. Blocks are added when the first one runs out; memory handed back early is only reused
// with the arena.
//
// The objects are not destroyed one by one: the arena's memory is simply released with it. Only
// objects that own nothing outside the arena belong in it (a solid's vertices, its edges that do
// not own their vertices, its loops that do not own their edges, its faces once their loops are
// released), so that skipping their destructors loses nothing.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <utility>

class KelArena : public std::pmr::memory_resource {
public:
    // The first block holds `bytes` (none when 0).
    explicit KelArena(std::size_t bytes);
    ~KelArena() override;
    KelArena(const KelArena&) = delete;
    KelArena& operator=(const KelArena&) = delete;

    // A new T in the arena, released with it.
    template <class T, class... Args> T* Make(Args&&... args) {
        return ::new (Bump(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

    // Whether p points into one of the arena's blocks.
    bool Holds(const void* p) const;

    // Sizing the first block: while every request is aligned to at most kGrain bytes, each takes
    // exactly its size rounded up to kGrain, and a block of the sum holds them all.
    static constexpr std::size_t kGrain = 8;
    static constexpr std::size_t RoomForBytes(std::size_t bytes) {
        return (bytes + kGrain - 1) & ~(kGrain - 1);
    }
    template <class T> static constexpr std::size_t RoomFor() {
        static_assert(alignof(T) <= kGrain);
        return RoomForBytes(sizeof(T));
    }
    template <class T> static constexpr std::size_t RoomForArray(std::size_t n) {
        static_assert(alignof(T) <= kGrain);
        return RoomForBytes(n * sizeof(T));
    }

    // The blocks taken so far (one when the first was sized right).
    int BlockCount() const;

private:
    struct Block {
        Block* next;
        std::size_t size; // bytes after the header
    };

    // The next `bytes` at `alignment` (a power of two), from a new block when this one is full.
    void* Bump(std::size_t bytes, std::size_t alignment) {
        const auto at = reinterpret_cast<std::uintptr_t>(next_);
        const std::uintptr_t aligned = (at + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
        if (next_ != nullptr && aligned - at <= static_cast<std::size_t>(end_ - next_) &&
            bytes <= static_cast<std::size_t>(end_ - next_) - (aligned - at)) {
            next_ += (aligned - at) + bytes;
            return reinterpret_cast<void*>(aligned);
        }
        return BumpNewBlock(bytes, alignment);
    }
    void* BumpNewBlock(std::size_t bytes, std::size_t alignment);

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        return Bump(bytes, alignment);
    }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
    void AddBlock(std::size_t bytes);

    Block* blocks_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};
