#pragma once
// An array that grows by whole chunks instead of moving its items: appending never copies what is
// there, and the room of a chunk is only taken from the system as the chunk fills. Chunks are 32
// MB, so that the C library maps each one on its own and gives it back when it is released: an
// uploader hands the items on chunk by chunk and releases each chunk behind it.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T> class KelChunkedArray {
public:
    static constexpr std::size_t kChunkItems = (std::size_t{32} << 20) / sizeof(T);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T operator[](std::size_t i) const { return chunks_[i / kChunkItems][i % kChunkItems]; }

    void push_back(T value) {
        if (size_ == chunks_.size() * kChunkItems)
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunkItems));
        chunks_.back()[size_ % kChunkItems] = value;
        ++size_;
    }
    void append(const T* items, std::size_t n) {
        while (n > 0) {
            if (size_ == chunks_.size() * kChunkItems)
                chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunkItems));
            const std::size_t at = size_ % kChunkItems;
            const std::size_t take = std::min(n, kChunkItems - at);
            std::copy(items, items + take, chunks_.back().get() + at);
            items += take;
            n -= take;
            size_ += take;
        }
    }
    // Drops the items from `n` on (n <= size()), with the chunks they alone used.
    void truncate(std::size_t n) {
        size_ = std::min(n, size_);
        chunks_.resize((size_ + kChunkItems - 1) / kChunkItems);
    }

    // Chunk by chunk: the items of chunk c (null once released) and how many there are.
    std::size_t ChunkCount() const { return chunks_.size(); }
    const T* Chunk(std::size_t c) const { return chunks_[c].get(); }
    std::size_t ChunkSize(std::size_t c) const {
        return std::min(kChunkItems, size_ - c * kChunkItems);
    }
    // Gives chunk c's memory back; its items are gone, the size stays.
    void ReleaseChunk(std::size_t c) { chunks_[c].reset(); }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};
