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

namespace ListSortDetail {

// Sorts order (indexes into items) by less with a merge sort: it stays within its ranges whatever the
// comparison answers.
template <typename T, typename Allocator, typename Less>
void mergeSortIndexes(const std::vector<T, Allocator> &items, std::vector<int> &order, Less less)
{
    std::vector<int> buffer(order.size());
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, order.size()), hi = std::min(lo + 2 * width, order.size());
            std::size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                buffer[out++] = less(items[std::size_t(order[b])], items[std::size_t(order[a])]) ? order[b++] : order[a++];
            while (a < mid)
                buffer[out++] = order[a++];
            while (b < hi)
                buffer[out++] = order[b++];
        }
        order.swap(buffer);
    }
}

} // namespace ListSortDetail

// The list quicksort (not stable) over items[l..r] under compare(item, pivot, itemIndex, pivotIndex)
// (<0, 0, >0). Each pass takes the item in the middle of its range as pivot and passes that middle
// position as pivotIndex, also after swaps have moved the pivot; itemIndex is the item's current
// position. The scans stay within the range even for a comparison that is not a consistent order.
//
// The middle pivot makes some orders take quadratic time. ordered(l, r) tells whether compare is, on
// items[l..r], a consistent order that does not look at positions; a range whose passes go deeper
// than a sort of its size should, and that is ordered with no two items equal, is sorted by a merge
// sort instead: with distinct keys every correct sort leaves the one order the quicksort leaves. A
// range holding equal items keeps the quicksort's own steps, whose order for them is part of the result.
template <typename T, typename Allocator, typename Compare, typename Ordered>
void QuickSortRange(std::vector<T, Allocator> &items, int first, int last, Compare compare, Ordered ordered)
{
    if (first < 0 || last >= int(items.size()) || first >= last)
        return;
    int depthLimit = 4;
    for (int n = last - first + 1; n > 1; n >>= 1)
        ++depthLimit;
    // Sorts items[l..r] by merge sort when it is ordered with distinct items.
    const auto sortDistinct = [&](int l, int r) {
        if (!ordered(l, r))
            return false;
        std::vector<int> order(std::size_t(r - l + 1));
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = l + int(k);
        const auto less = [&](const T &a, const T &b) { return compare(a, b, 0, 0) < 0; };
        ListSortDetail::mergeSortIndexes(items, order, less);
        for (std::size_t k = 1; k < order.size(); ++k)
            if (!less(items[std::size_t(order[k - 1])], items[std::size_t(order[k])]))
                return false;
        std::vector<T, Allocator> sorted;
        sorted.reserve(order.size());
        for (int at : order)
            sorted.push_back(std::move(items[std::size_t(at)]));
        std::move(sorted.begin(), sorted.end(), items.begin() + l);
        return true;
    };
    // retryBelow: a range that failed the test is not tried again until its parts are half its size,
    // so that the tests cost O(n log n) per level of halving.
    const auto sortRange = [&](auto &self, int l, int r, int depth, int retryBelow) -> void {
        int i = 0;
        do {
            if (++depth > depthLimit && r - l + 1 <= retryBelow && r - l >= 16) {
                if (sortDistinct(l, r))
                    return;
                retryBelow = (r - l + 1) / 2;
            }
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
                self(self, l, j, depth, retryBelow);
            l = i;
        } while (i < r);
    };
    sortRange(sortRange, first, last, 0, last - first + 1);
}

// The list quicksort with no range known to be ordered: the quicksort's own steps throughout.
template <typename T, typename Allocator, typename Compare>
void QuickSortRange(std::vector<T, Allocator> &items, int first, int last, Compare compare)
{
    QuickSortRange(items, first, last, compare, [](int, int) { return false; });
}

// The list quicksort over the whole list under compare(a, b), which gets the elements by const
// reference.
template <typename T, typename Allocator, typename Compare>
void QuickSortList(std::vector<T, Allocator> &items, Compare compare)
{
    QuickSortRange(items, 0, int(items.size()) - 1,
                   [&compare](const T &a, const T &b, int, int) { return compare(a, b); });
}
