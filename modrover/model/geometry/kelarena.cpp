/*
 * Hands out memory by moving a pointer through the newest of a chain of blocks. Bump in the header
 * serves a request from that block if it fits; otherwise BumpNewBlock adds a block and tries again
 * there. Room left in older blocks is not returned to, and the destructor frees the whole chain.
 */
#include "kelarena.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {
// A block added later holds at least this much.
constexpr std::size_t kMinBlock = 4096;
} // namespace

KelArena::KelArena(std::size_t bytes) {
    if (bytes > 0)
        AddBlock(bytes);
}

KelArena::~KelArena() {
    while (blocks_ != nullptr) {
        // The link lives inside the block, so it must be read before the block is freed.
        Block* next = blocks_->next;
        ::operator delete(blocks_);
        blocks_ = next;
    }
}

void KelArena::AddBlock(std::size_t bytes) {
    // Aligned for any fundamental type, as every allocation function's result is.
    void* raw = ::operator new(sizeof(Block) + bytes);
    auto* block = ::new (raw) Block{blocks_, bytes};
    blocks_ = block;
    next_ = reinterpret_cast<char*>(block) + sizeof(Block);
    end_ = next_ + bytes;
}

int KelArena::BlockCount() const {
    int n = 0;
    for (const Block* b = blocks_; b != nullptr; b = b->next)
        ++n;
    return n;
}

bool KelArena::Holds(const void* p) const {
    const std::less<const void*> before;
    for (const Block* b = blocks_; b != nullptr; b = b->next) {
        const char* begin = reinterpret_cast<const char*>(b) + sizeof(Block);
        // std::less orders pointers into unrelated blocks, which the built-in < does not promise.
        // The header and the address just past the block do not count as inside.
        if (!before(p, begin) && before(p, begin + b->size))
            return true;
    }
    return false;
}

void* KelArena::BumpNewBlock(std::size_t bytes, std::size_t alignment) {
    // Adding the alignment covers the worst padding, so the second Bump fits and cannot come back
    // here. A request of 10000 bytes at 16 gets 10016, and one of 100 at 8 gets 4096.
    AddBlock(std::max(kMinBlock, bytes + alignment));
    return Bump(bytes, alignment);
}
