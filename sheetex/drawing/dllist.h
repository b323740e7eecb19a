#pragma once
// The doubly linked list that holds every entity list: circular, with a sentinel node whose item
// is empty. The list owns its nodes; whether it owns its items is up to the caller (FreeAll).
// Nodes come from blocks owned by the list and are reused after removal, so that a list of a
// million entities is not a million small allocations and walks through dense memory.

#include "entityalloc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

class EDLListError : public std::runtime_error {
public:
    explicit EDLListError(const std::string& message) : std::runtime_error(message) {}
};

template <class T> struct TDLNode {
    TDLNode* Prev = nullptr;
    TDLNode* Next = nullptr;
    T* Item = nullptr;
};

template <class T> class TDLIterator;

template <class T> class TDLList {
public:
    TDLList() { sentinel_.Prev = sentinel_.Next = &sentinel_; }
    ~TDLList() {
        for (std::size_t i = 0; i < blocks_.size(); ++i)
            EntityFree(blocks_[i], BlockNodes(i) * sizeof(TDLNode<T>));
    }
    TDLList(const TDLList&) = delete;
    TDLList& operator=(const TDLList&) = delete;

    // Appends the item at the end.
    void Append(T* item) {
        TDLNode<T>* node = NewNode();
        node->Item = item;
        node->Prev = sentinel_.Prev;
        node->Next = &sentinel_;
        sentinel_.Prev->Next = node;
        sentinel_.Prev = node;
        ++count_;
        ++version_;
    }

    // Removes the first item and returns it; raises EDLListError on an empty list.
    T* RemoveFirst() {
        if (count_ == 0)
            throw EDLListError("Cannot remove from empty DLList");
        TDLNode<T>* node = sentinel_.Next;
        T* item = node->Item;
        Unlink(node);
        return item;
    }

    // Removes the first node holding the item (searching from the front) and returns the item,
    // or nullptr when it is not in the list. The item itself is not freed.
    T* Remove(const T* item) {
        for (TDLNode<T>* node = sentinel_.Next; node != &sentinel_; node = node->Next) {
            if (node->Item == item) {
                T* found = node->Item;
                Unlink(node);
                return found;
            }
        }
        return nullptr;
    }

    // Removes every item without freeing it.
    void Clear() {
        if (count_ != 0)
            ++version_;
        TDLNode<T>* node = sentinel_.Next;
        while (node != &sentinel_) {
            TDLNode<T>* next = node->Next;
            FreeNode(node);
            node = next;
        }
        sentinel_.Prev = sentinel_.Next = &sentinel_;
        count_ = 0;
    }

    // Removes every item and frees each.
    void FreeAll() {
        if (count_ != 0)
            ++version_;
        TDLNode<T>* node = sentinel_.Next;
        sentinel_.Prev = sentinel_.Next = &sentinel_;
        count_ = 0;
        while (node != &sentinel_) {
            TDLNode<T>* next = node->Next;
            delete node->Item;
            FreeNode(node);
            node = next;
        }
    }

    // Removes every item for which pred(item) is true, freeing the items when asked; returns how
    // many were removed. One walk from the front.
    template <class Pred> int RemoveIf(Pred pred, bool freeItems) {
        int removed = 0;
        TDLNode<T>* node = sentinel_.Next;
        while (node != &sentinel_) {
            TDLNode<T>* next = node->Next;
            if (pred(node->Item)) {
                T* item = node->Item;
                Unlink(node);
                if (freeItems)
                    delete item;
                ++removed;
            }
            node = next;
        }
        return removed;
    }

    int Count() const { return count_; }
    // Goes up with every change of the list: by one for each item appended or removed, by one
    // when a non-empty list is emptied. Only appending raises it by as much as the count.
    std::uint64_t Version() const { return version_; }
    bool IsEmpty() const { return count_ == 0; }
    T* First() const { return sentinel_.Next->Item; }
    T* Last() const { return sentinel_.Prev->Item; }
    // The sentinel, for walks that need the nodes themselves.
    const TDLNode<T>* Sentinel() const { return &sentinel_; }

    // Range-for over the items, front to back.
    class const_iterator {
    public:
        explicit const_iterator(const TDLNode<T>* node) : node_(node) {}
        T* operator*() const { return node_->Item; }
        const_iterator& operator++() {
            node_ = node_->Next;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return node_ != other.node_; }
        bool operator==(const const_iterator& other) const { return node_ == other.node_; }

    private:
        const TDLNode<T>* node_;
    };
    const_iterator begin() const { return const_iterator(sentinel_.Next); }
    const_iterator end() const { return const_iterator(&sentinel_); }

private:
    friend class TDLIterator<T>;

    void Unlink(TDLNode<T>* node) {
        node->Prev->Next = node->Next;
        node->Next->Prev = node->Prev;
        FreeNode(node);
        --count_;
        ++version_;
    }

    TDLNode<T>* NewNode() {
        if (!free_) {
            const std::size_t size = BlockNodes(blocks_.size());
            blocks_.reserve(blocks_.size() + 1);
            auto* block = static_cast<TDLNode<T>*>(EntityAllocate(size * sizeof(TDLNode<T>)));
            blocks_.push_back(block);
            for (std::size_t i = size; i-- > 0;)
                free_ = new (&block[i]) TDLNode<T>{nullptr, free_, nullptr};
        }
        TDLNode<T>* node = free_;
        free_ = node->Next;
        return node;
    }

    void FreeNode(TDLNode<T>* node) {
        node->Item = nullptr;
        node->Prev = nullptr;
        node->Next = free_;
        free_ = node;
    }

    // Node blocks double from 16 nodes up to 32768, and then each fills a whole entity storage
    // chunk.
    static std::size_t BlockNodes(std::size_t index) {
        return index < 12 ? std::size_t{16} << index : EntityChunkBytes / sizeof(TDLNode<T>);
    }

    TDLNode<T> sentinel_;
    int count_ = 0;
    std::uint64_t version_ = 0;
    TDLNode<T>* free_ = nullptr;
    std::vector<TDLNode<T>*> blocks_;
};

// Walks a list from the first item. Items appended while walking are visited.
template <class T> class TDLIterator {
public:
    explicit TDLIterator(const TDLList<T>& list)
        : sentinel_(&list.sentinel_), node_(list.sentinel_.Next) {}

    // True when the iterator stands on the sentinel.
    bool AtEnd() const { return node_ == sentinel_; }
    // Returns the item the iterator stands on (nullptr on the sentinel) and advances.
    T* Next() {
        T* item = node_->Item;
        node_ = node_->Next;
        return item;
    }
    // Puts the iterator on the last item (on the sentinel for an empty list).
    void ToLast() { node_ = sentinel_->Prev; }
    // Puts the iterator back on the first item.
    void ToFirst() { node_ = sentinel_->Next; }

private:
    const TDLNode<T>* sentinel_;
    const TDLNode<T>* node_;
};
