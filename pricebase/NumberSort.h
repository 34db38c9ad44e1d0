#pragma once

#include "ListSort.h"
#include "TQV_Item.h"

#include <memory>
#include <vector>

// A number comparison of the sorts: <0, 0 or >0 as Item goes before, with or after Pivot by their
// attribute AttrIndex. ItemIndex is Item's current position in the list being sorted, PivotIndex the
// middle position of the pass.
using NumberCompare = int (*)(const TQV_Item *Item, const TQV_Item *Pivot, int ItemIndex, int AttrIndex,
                               int PivotIndex);

// Chapter numbers: attribute AttrIndex as integers when both are non-zero, else "Number" as text
// without regard to case. Throws "Индекс за пределами диапазона" for an item without the attributes.
int CompareChapterNumbers(const TQV_Item *Item, const TQV_Item *Pivot, int ItemIndex, int AttrIndex, int PivotIndex);
// Two elements, or two details: the numbers as integers once capital Cyrillic letters are dropped
// (12 < 12А, 12 < А12), as text when either is no integer. Any other pair by position.
int CompareNumbers(const TQV_Item *Item, const TQV_Item *Pivot, int ItemIndex, int AttrIndex, int PivotIndex);
// Two elements: the numbers as integers, else group by group at "-", "." and "_" (1-9 < 1-10,
// 3.2 < 3.2а < 3.2б, 1 < 1-1). Any other pair by position.
int CompareBrokenNumbers(const TQV_Item *Item, const TQV_Item *Pivot, int ItemIndex, int AttrIndex, int PivotIndex);

// The kinds of key by which Compare orders Item on its own, as bits: Compare is a consistent order,
// blind to positions, over items that share a bit (all numbered by integers, or all by text, of one
// class). 0 when the comparison reads more than a key (positions, a mix of rules) or cannot read the item.
unsigned SortKeyKinds(NumberCompare Compare, const TQV_Item *Item, int AttrIndex);

inline const TQV_Item *sortedItem(const TQV_Item *item) { return item; }
inline const TQV_Item *sortedItem(const std::unique_ptr<TQV_Item> &item) { return item.get(); }

// Sorts List[L..R] with the list quicksort under Compare. Not stable: the order it leaves equal and
// position-compared items in is part of the result. A comparison that throws leaves the range
// partly sorted.
template <class T, class Allocator>
void SortItems(std::vector<T, Allocator> &List, int L, int R, int AttrIndex, NumberCompare Compare)
{
    if (L < 0 || L > R || R >= int(List.size()))
        return;
    // A single item is still compared with itself, so that an item the comparison cannot read fails
    // alike in a list of one and in a longer one.
    if (L == R) {
        Compare(sortedItem(List[std::size_t(L)]), sortedItem(List[std::size_t(L)]), L, AttrIndex, L);
        return;
    }
    const auto ordered = [&List, AttrIndex, Compare](int l, int r) {
        unsigned shared = ~0u;
        for (int i = l; i <= r && shared != 0; ++i)
            shared &= SortKeyKinds(Compare, sortedItem(List[std::size_t(i)]), AttrIndex);
        return shared != 0;
    };
    QuickSortRange(
        List, L, R,
        [AttrIndex, Compare](const T &item, const T &pivot, int itemIndex, int pivotIndex) {
            return Compare(sortedItem(item), sortedItem(pivot), itemIndex, AttrIndex, pivotIndex);
        },
        ordered);
}
