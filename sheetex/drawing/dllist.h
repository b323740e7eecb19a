#pragma once
// The doubly linked list that holds every entity list: circular, with a sentinel node whose item
// is empty. The list owns its nodes; whether it owns its items is up to the caller (FreeAll).
// Nodes come from blocks owned by the list and are reused after removal, so that a list of a
// million entities is not a million small allocations and walks through dense memory.

#include "entityalloc.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

class EDLListError : public std::runtime_error {
public:
    explicit EDLListError(const std::string& message) : std::runtime_error(message) {}
};

// Nodes link by 32-bit numbers rather than pointers: a node is 16 bytes on 64-bit targets, and a
// drawing's entity list of a million entities spends 16 MB on its nodes instead of 24. Number 0 is
// the list's sentinel; the others number the nodes of the list's blocks in order.
template <class T> struct TDLNode {
    std::uint32_t Prev = 0;
    std::uint32_t Next = 0;
    T* Item = nullptr;
};

template <class T> class TDLIterator;

template <class T> class TDLList {
public:
    TDLList() = default;
    ~TDLList() {
        for (std::uint32_t b = 0; b < blockCount_; ++b)
            EntityFree(BlockAt(b), BlockNodes(b) * sizeof(TDLNode<T>));
        std::free(large_);
    }
    TDLList(const TDLList&) = delete;
    TDLList& operator=(const TDLList&) = delete;

    // Appends the item at the end.
    void Append(T* item) {
        const std::uint32_t number = NewNode();
        TDLNode<T>& node = At(number);
        node.Item = item;
        node.Prev = sentinel_.Prev;
        node.Next = 0;
        At(sentinel_.Prev).Next = number;
        sentinel_.Prev = number;
        ++count_;
        ++version_;
    }

    // Removes the first item and returns it; raises EDLListError on an empty list.
    T* RemoveFirst() {
        if (count_ == 0)
            throw EDLListError("Cannot remove from empty DLList");
        const std::uint32_t number = sentinel_.Next;
        T* item = At(number).Item;
        Unlink(number);
        return item;
    }

    // Removes the first node holding the item (searching from the front) and returns the item,
    // or nullptr when it is not in the list. The item itself is not freed.
    T* Remove(const T* item) {
        for (std::uint32_t number = sentinel_.Next; number != 0; number = At(number).Next) {
            if (At(number).Item == item) {
                T* found = At(number).Item;
                Unlink(number);
                return found;
            }
        }
        return nullptr;
    }

    // Removes every item without freeing it.
    void Clear() {
        if (count_ != 0)
            ++version_;
        std::uint32_t number = sentinel_.Next;
        while (number != 0) {
            const std::uint32_t next = At(number).Next;
            FreeNode(number);
            number = next;
        }
        sentinel_.Prev = sentinel_.Next = 0;
        count_ = 0;
    }

    // Removes every item and frees each.
    void FreeAll() {
        if (count_ != 0)
            ++version_;
        std::uint32_t number = sentinel_.Next;
        sentinel_.Prev = sentinel_.Next = 0;
        count_ = 0;
        while (number != 0) {
            const std::uint32_t next = At(number).Next;
            delete At(number).Item;
            FreeNode(number);
            number = next;
        }
    }

    // Removes every item for which pred(item) is true, freeing the items when asked; returns how
    // many were removed. One walk from the front.
    template <class Pred> int RemoveIf(Pred pred, bool freeItems) {
        int removed = 0;
        std::uint32_t number = sentinel_.Next;
        while (number != 0) {
            const std::uint32_t next = At(number).Next;
            if (pred(At(number).Item)) {
                T* item = At(number).Item;
                Unlink(number);
                if (freeItems)
                    delete item;
                ++removed;
            }
            number = next;
        }
        return removed;
    }

    int Count() const { return count_; }
    // Goes up with every change of the list: by one for each item appended or removed, by one
    // when a non-empty list is emptied. Only appending raises it by as much as the count.
    std::uint64_t Version() const { return version_; }
    bool IsEmpty() const { return count_ == 0; }
    T* First() const { return At(sentinel_.Next).Item; }
    T* Last() const { return At(sentinel_.Prev).Item; }

    // Calls f with each of the last n items (all of them when there are fewer), front to back.
    template <class F> void ForEachOfLast(std::size_t n, F&& f) const {
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < n && At(number).Prev != 0; ++i)
            number = At(number).Prev;
        for (; number != 0; number = At(number).Next)
            f(At(number).Item);
    }

    // Range-for over the items, front to back.
    class const_iterator {
    public:
        const_iterator(const TDLList* list, std::uint32_t number) : list_(list), number_(number) {}
        T* operator*() const { return list_->At(number_).Item; }
        const_iterator& operator++() {
            number_ = list_->At(number_).Next;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return number_ != other.number_; }
        bool operator==(const const_iterator& other) const { return number_ == other.number_; }

    private:
        const TDLList* list_;
        std::uint32_t number_;
    };
    const_iterator begin() const { return const_iterator(this, sentinel_.Next); }
    const_iterator end() const { return const_iterator(this, 0); }

private:
    friend class TDLIterator<T>;

    // Node blocks double from 16 nodes up to 32768 (SmallBlocks of them), and then each fills a
    // whole entity storage chunk. The table of the chunk-sized blocks is made once, at its full
    // size, so that a reader of the list never sees it move.
    static constexpr std::uint32_t SmallBlocks = 12;
    static constexpr std::uint32_t SmallNodes = 16 * ((1u << SmallBlocks) - 1);
    static constexpr std::uint32_t LargeShift = 17;
    static constexpr std::uint32_t LargeMask = (1u << LargeShift) - 1;
    static constexpr std::uint32_t LargeBlocks = 1u << (32 - LargeShift);
    static_assert(EntityChunkBytes / sizeof(TDLNode<T>) >= (std::size_t{1} << LargeShift) ||
                  sizeof(void*) != 8);

    static std::size_t BlockNodes(std::uint32_t block) {
        return block < SmallBlocks ? std::size_t{16} << block : std::size_t{1} << LargeShift;
    }
    TDLNode<T>* BlockAt(std::uint32_t block) const {
        return block < SmallBlocks ? small_[block] : large_[block - SmallBlocks];
    }

    // The node of a number; 0 is the sentinel.
    const TDLNode<T>& At(std::uint32_t number) const {
        if (number == 0)
            return sentinel_;
        const std::uint32_t s = number - 1;
        if (s < SmallNodes) {
            const std::uint32_t block =
                static_cast<std::uint32_t>(std::bit_width((s >> 4) + 1u)) - 1;
            return small_[block][s - 16 * ((1u << block) - 1)];
        }
        const std::uint32_t j = s - SmallNodes;
        return large_[j >> LargeShift][j & LargeMask];
    }
    TDLNode<T>& At(std::uint32_t number) {
        return const_cast<TDLNode<T>&>(static_cast<const TDLList&>(*this).At(number));
    }

    void Unlink(std::uint32_t number) {
        TDLNode<T>& node = At(number);
        At(node.Prev).Next = node.Next;
        At(node.Next).Prev = node.Prev;
        FreeNode(number);
        --count_;
        ++version_;
    }

    std::uint32_t NewNode() {
        if (free_ == 0) {
            const std::uint32_t block = blockCount_;
            const std::size_t size = BlockNodes(block);
            if (block >= SmallBlocks + LargeBlocks - 1)
                throw std::bad_alloc();
            if (block >= SmallBlocks && !large_) {
                large_ = static_cast<TDLNode<T>**>(std::calloc(LargeBlocks, sizeof(TDLNode<T>*)));
                if (!large_)
                    throw std::bad_alloc();
            }
            auto* nodes = static_cast<TDLNode<T>*>(EntityAllocate(size * sizeof(TDLNode<T>)));
            if (block < SmallBlocks)
                small_[block] = nodes;
            else
                large_[block - SmallBlocks] = nodes;
            ++blockCount_;
            // The block's first number: one past every node of the blocks before it.
            const std::uint32_t first =
                1 + (block < SmallBlocks ? 16 * ((1u << block) - 1)
                                         : SmallNodes + ((block - SmallBlocks) << LargeShift));
            for (std::size_t i = size; i-- > 0;) {
                new (&nodes[i]) TDLNode<T>{0, free_, nullptr};
                free_ = first + static_cast<std::uint32_t>(i);
            }
        }
        const std::uint32_t number = free_;
        free_ = At(number).Next;
        return number;
    }

    void FreeNode(std::uint32_t number) {
        TDLNode<T>& node = At(number);
        node.Item = nullptr;
        node.Prev = 0;
        node.Next = free_;
        free_ = number;
    }

    TDLNode<T> sentinel_;
    int count_ = 0;
    std::uint32_t free_ = 0;
    std::uint32_t blockCount_ = 0;
    std::uint64_t version_ = 0;
    TDLNode<T>* small_[SmallBlocks] = {};
    TDLNode<T>** large_ = nullptr;
};

static_assert(sizeof(void*) != 8 || sizeof(TDLNode<int>) == 16);

// Walks a list from the first item. Items appended while walking are visited.
template <class T> class TDLIterator {
public:
    explicit TDLIterator(const TDLList<T>& list) : list_(&list), number_(list.sentinel_.Next) {}

    // True when the iterator stands on the sentinel.
    bool AtEnd() const { return number_ == 0; }
    // Returns the item the iterator stands on (nullptr on the sentinel) and advances.
    T* Next() {
        const TDLNode<T>& node = list_->At(number_);
        number_ = node.Next;
        return node.Item;
    }
    // Puts the iterator on the last item (on the sentinel for an empty list).
    void ToLast() { number_ = list_->sentinel_.Prev; }
    // Puts the iterator back on the first item.
    void ToFirst() { number_ = list_->sentinel_.Next; }

private:
    const TDLList<T>* list_;
    std::uint32_t number_;
};
