#pragma once
// The block definitions of a drawing: kept in the order they were added, and indexed by name so
// that an insert finds its block without walking the list. Names compare exactly (letter case
// counts); of blocks that share a name, the one added first is found.

#include "dllist.h"

#include <string>
#include <unordered_map>

class TBlockDef;

class TBlockList {
public:
    TBlockList() = default;
    TBlockList(const TBlockList&) = delete;
    TBlockList& operator=(const TBlockList&) = delete;

    // Appends the block; the list does not own it until FreeAll.
    void Append(TBlockDef* block);
    // The first block added under exactly this name, or nullptr.
    TBlockDef* Find(const std::string& name) const;
    // Removes every block and frees each.
    void FreeAll();

    int Count() const { return list_.Count(); }
    bool IsEmpty() const { return list_.IsEmpty(); }
    // The first and the last block added (nullptr when there is none).
    TBlockDef* First() const { return list_.First(); }
    TBlockDef* Last() const { return list_.Last(); }
    TDLList<TBlockDef>::const_iterator begin() const { return list_.begin(); }
    TDLList<TBlockDef>::const_iterator end() const { return list_.end(); }

private:
    TDLList<TBlockDef> list_;
    std::unordered_map<std::string, TBlockDef*> index_;
};
