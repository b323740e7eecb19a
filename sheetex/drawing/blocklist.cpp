/*
 * Keeps an ordered list and a name index in step; emplace leaves the first entry when names
 * repeat.
 */
#include "blocklist.h"

#include "drawing.h"

void TBlockList::Append(TBlockDef* block) {
    list_.Append(block);
    index_.emplace(block->Name, block);
}

TBlockDef* TBlockList::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

void TBlockList::FreeAll() {
    index_.clear();
    list_.FreeAll();
}
