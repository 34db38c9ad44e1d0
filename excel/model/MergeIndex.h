#pragma once

#include "WorkbookData.h"

#include <vector>

// Finds the merged range that holds a cell in O(log n) for the usual sheet, where few merged
// ranges cover any one row: the ranges sorted by first row, with a tree of the largest last row.
class MergeIndex
{
public:
    MergeIndex() = default;
    explicit MergeIndex(std::vector<CellRange> merges);

    // The merged range holding the cell, or null when it is not merged. Where ranges overlap (a
    // malformed file) the one that begins in the highest row wins.
    const CellRange *find(int row, int column) const;
    bool isEmpty() const { return m_merges.empty(); }

private:
    void build(size_t node, size_t lo, size_t hi);
    const CellRange *search(size_t node, size_t lo, size_t hi, size_t end, int row, int column) const;

    std::vector<CellRange> m_merges;
    std::vector<int> m_maxLastRow;
};
