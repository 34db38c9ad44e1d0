#pragma once

#include "ListSort.h"

#include <numeric>
#include <vector>

// Keys 0..n-1 in the order that makes the middle-pivot list quicksort take quadratic time: the sort is
// run once against an adversary that fixes each key only when a comparison needs it, always making
// the pivot candidate the smallest key left (McIlroy's "killer adversary").
inline std::vector<int> adversarialOrder(int n)
{
    const int gas = n;
    std::vector<int> key(static_cast<std::size_t>(n), gas);
    int solid = 0;
    int candidate = -1;
    std::vector<int> positions(static_cast<std::size_t>(n));
    std::iota(positions.begin(), positions.end(), 0);
    QuickSortRange(positions, 0, n - 1, [&](int x, int y, int, int) {
        if (key[std::size_t(x)] == gas && key[std::size_t(y)] == gas)
            key[std::size_t(x == candidate ? x : y)] = solid++;
        if (key[std::size_t(x)] == gas)
            candidate = x;
        else if (key[std::size_t(y)] == gas)
            candidate = y;
        return key[std::size_t(x)] - key[std::size_t(y)];
    });
    for (int &k : key)
        if (k == gas)
            k = solid++;
    return key;
}
