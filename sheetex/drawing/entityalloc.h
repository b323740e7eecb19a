#pragma once
// Storage for drawing entities: size classes of 8 bytes carved from 2 MiB chunks, each class
// with its own free list. Readers create millions of small entities one at a time; this keeps
// them out of the general heap, whose per-block headers, bin sorting and trimming cost more than
// reading the entity. Chunks are never returned to the system: freed blocks are reused by the
// next entity of the same size class, so closing a drawing and opening the next one costs no new
// memory. Blocks of one to two MiB (the node blocks of long entity lists) take a whole chunk and
// go back to a list of free chunks, for the same reason. A spin lock keeps it safe should a drawing
// ever be read on another thread. Built with sanitizers, every block comes from the global heap so
// they still see each entity.

#include <cstddef>

// Size of the chunks entities are carved from; a block of half a chunk or more takes a whole one.
constexpr std::size_t EntityChunkBytes = 2 * 1024 * 1024;

// Blocks are aligned to 8 bytes (entities and list nodes need no more); a block must be freed
// with the size it was allocated with.
void* EntityAllocate(std::size_t size);
void EntityFree(void* block, std::size_t size) noexcept;

// While it lives, storage for about the given number of bytes of entities is made ready on another
// thread, pages faulted in, so that a reader that knows roughly how much it will make does not
// wait for the kernel to zero each fresh page. Chunks made beyond what the entities take stay for
// later ones. Only one at a time: a preparation made while another lives does nothing.
class TEntityPreparation {
public:
    explicit TEntityPreparation(std::size_t bytes);
    ~TEntityPreparation();
    TEntityPreparation(const TEntityPreparation&) = delete;
    TEntityPreparation& operator=(const TEntityPreparation&) = delete;

private:
    bool active_ = false;
};

// While it lives, the entities this thread allocates are carved from storage of its own, taken
// 128 KB of a chunk at a time, and freed blocks are taken from the shared lists a batch at a time:
// the workers of a reader that reads one file on several threads do not take the lock for each
// entity. What it holds unused at its end goes back for any thread to use. One per thread at a
// time; blocks it gave may be freed on any thread.
class TEntityArena {
public:
    TEntityArena();
    ~TEntityArena();
    TEntityArena(const TEntityArena&) = delete;
    TEntityArena& operator=(const TEntityArena&) = delete;

private:
    bool owns_ = false; // false for an arena made while another lives on this thread
};
