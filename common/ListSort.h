#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

// Compares two numbers as list sorts do: equal within 1e-16 relative to the smaller magnitude
// (absolute below 1). Infinities equal themselves; NaN equals NaN and sorts after every number,
// so the order stays consistent whatever a file holds.
inline int CompareWithTolerance(double x, double y)
{
    if (x == y)
        return 0;
    const bool xNan = std::isnan(x), yNan = std::isnan(y);
    if (xNan || yNan)
        return xNan == yNan ? 0 : (xNan ? 1 : -1);
    if (std::isinf(x) || std::isinf(y))
        return x < y ? -1 : 1;
    const double epsilon = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-16, 1e-16);
    if (std::fabs(x - y) <= epsilon)
        return 0;
    return x < y ? -1 : 1;
}

// The list quicksort (not stable) over items[l..r] under compare(item, pivot, itemIndex, pivotIndex)
// (<0, 0, >0). Each pass takes the item in the middle of its range as pivot and passes that middle
// position as pivotIndex, also after swaps have moved the pivot; itemIndex is the item's current
// position. The scans stay within the range even for a comparison that is not a consistent order.
template <typename T, typename Allocator, typename Compare>
void QuickSortRange(std::vector<T, Allocator> &items, int first, int last, Compare compare)
{
    if (first < 0 || last >= int(items.size()) || first >= last)
        return;
    const auto sortRange = [&](auto &self, int l, int r) -> void {
        int i = 0;
        do {
            i = l;
            int j = r;
            const int pivotAt = (l + r) >> 1;
            // The pivot is followed by position as swaps move it.
            std::size_t pivot = std::size_t(pivotAt);
            do {
                while (i < r && compare(items[std::size_t(i)], items[pivot], i, pivotAt) < 0)
                    ++i;
                while (j > l && compare(items[std::size_t(j)], items[pivot], j, pivotAt) > 0)
                    --j;
                if (i <= j) {
                    if (i != j) {
                        std::swap(items[std::size_t(i)], items[std::size_t(j)]);
                        if (pivot == std::size_t(i))
                            pivot = std::size_t(j);
                        else if (pivot == std::size_t(j))
                            pivot = std::size_t(i);
                    }
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (l < j)
                self(self, l, j);
            l = i;
        } while (i < r);
    };
    sortRange(sortRange, first, last);
}

// The list quicksort over the whole list under compare(a, b), which gets the elements by const
// reference.
template <typename T, typename Allocator, typename Compare>
void QuickSortList(std::vector<T, Allocator> &items, Compare compare)
{
    QuickSortRange(items, 0, int(items.size()) - 1,
                   [&compare](const T &a, const T &b, int, int) { return compare(a, b); });
}
