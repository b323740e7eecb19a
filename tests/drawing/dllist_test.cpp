/*
 * Checks a linked list that holds pointers to items, and its iterator. Removing and clearing
 * unlink items without deleting them, which lets the tests use local variables and arrays; FreeAll
 * is the call that deletes. The iterator keeps its place while the list grows, so items appended
 * during a walk are still visited.
 */
#include "dllist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts from wherever the iterator stands and uses it up, so a test can take a first step by hand
// and collect the rest here.
std::vector<int> Walk(TDLIterator<int>& it) {
    std::vector<int> seen;
    while (!it.AtEnd())
        seen.push_back(*it.Next());
    return seen;
}

} // namespace

TEST(DLList, RemoveFirstOfEmptyListRaises) {
    TDLList<int> list;
    // The exception is caught by hand because its text is checked as well as its type.
    try {
        list.RemoveFirst();
        FAIL() << "no exception";
    } catch (const EDLListError& e) {
        EXPECT_STREQ(e.what(), "Cannot remove from empty DLList");
    }
}

TEST(DLList, AppendRemoveAndCount) {
    int a = 1, b = 2, c = 3, absent = 4;
    TDLList<int> list;
    EXPECT_TRUE(list.IsEmpty());
    list.Append(&a);
    list.Append(&b);
    list.Append(&c);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Remove(&absent), nullptr);
    EXPECT_EQ(list.Remove(&b), &b);
    EXPECT_EQ(list.RemoveFirst(), &a);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.First(), &c);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(c, 3); // Clear does not free
}

TEST(DLList, FreeAllDeletesItems) {
    TDLList<std::vector<int>> list;
    list.Append(new std::vector<int>(100));
    list.Append(new std::vector<int>(100));
    list.FreeAll(); // leak-checked under the sanitizer build
    EXPECT_EQ(list.Count(), 0);
}

TEST(DLListIterator, VisitsItemsAppendedWhileWalking) {
    int items[5] = {0, 1, 2, 3, 4};
    TDLList<int> list;
    list.Append(&items[0]);
    list.Append(&items[1]);
    TDLIterator<int> it(list);
    // ToLast places the iterator so that the next step gives the item that is last now. Items 2
    // and 3, appended afterwards, follow it.
    it.ToLast();
    list.Append(&items[2]);
    list.Append(&items[3]);
    EXPECT_EQ(it.Next(), &items[1]); // the old last item
    EXPECT_EQ(Walk(it), (std::vector<int>{2, 3}));
}

TEST(DLListIterator, OnEmptyListFirstNextGivesNothingThenAppended) {
    int items[2] = {7, 8};
    TDLList<int> list;
    TDLIterator<int> it(list);
    EXPECT_TRUE(it.AtEnd());
    // In an empty list there is no last item to stand before, so the first step gives null even
    // though two items have been appended since. The walk then starts at the first of them.
    it.ToLast();
    list.Append(&items[0]);
    list.Append(&items[1]);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(Walk(it), (std::vector<int>{7, 8}));
}

TEST(DLList, RemoveIfKeepsOrderOfTheRest) {
    int items[4] = {0, 1, 2, 3};
    TDLList<int> list;
    for (int& i : items)
        list.Append(&i);
    // The items are elements of a local array and must not be deleted here. The result is the
    // number of items unlinked.
    EXPECT_EQ(list.RemoveIf([](int* p) { return *p % 2 == 1; }, false), 2);
    std::vector<int> rest;
    for (int* p : list)
        rest.push_back(*p);
    EXPECT_EQ(rest, (std::vector<int>{0, 2}));
}

// Long lists take their nodes from blocks of a whole storage chunk each: items far into them are
// linked, removed, reused and walked like the first ones.
TEST(DLList, LongListLinksAcrossEveryBlock) {
    constexpr int Count = 300000;
    std::vector<int> items(Count);
    TDLList<int> list;
    for (int i = 0; i < Count; ++i) {
        items[static_cast<size_t>(i)] = i;
        list.Append(&items[static_cast<size_t>(i)]);
    }
    // The multiples of 3 go, 100000 of 300000. Then 299999 is removed and item 0 is appended
    // again, so the length stays at 200000.
    EXPECT_EQ(list.RemoveIf([](int* p) { return *p % 3 == 0; }, false), Count / 3);
    EXPECT_EQ(list.Remove(&items[Count - 1]), &items[Count - 1]);
    list.Append(&items[0]); // takes a freed node
    std::vector<int> seen;
    for (int* p : list)
        seen.push_back(*p);
    ASSERT_EQ(seen.size(), static_cast<size_t>(Count - Count / 3));
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[seen.size() - 2], Count - 2);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(list.Last(), &items[0]);
    std::vector<int> last;
    list.ForEachOfLast(3, [&](int* p) { last.push_back(*p); });
    // The last three are 299996, 299998 and 0: 299997 is a multiple of 3 and 299999 was removed by
    // hand.
    EXPECT_EQ(last, (std::vector<int>{Count - 4, Count - 2, 0}));
    last.clear();
    TDLList<int> two;
    two.Append(&items[1]);
    two.Append(&items[2]);
    // Asking for more items than there are visits the whole list, still in list order.
    two.ForEachOfLast(5, [&](int* p) { last.push_back(*p); });
    EXPECT_EQ(last, (std::vector<int>{1, 2}));
    while (!list.IsEmpty())
        list.RemoveFirst();
    // First gives null on an empty list, where RemoveFirst would raise.
    EXPECT_EQ(list.First(), nullptr);
}
