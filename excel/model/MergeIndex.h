#pragma once

#include "CellRange.h"

#include <cstddef>
#include <vector>

// The merged areas of a sheet and the one rule for the area that holds a cell. A search takes
// O(log n) for the usual sheet, where few areas cover any one row: the areas ordered by first row,
// with a tree of the largest last row.
class MergeIndex
{
public:
    MergeIndex() = default;
    explicit MergeIndex(std::vector<CellRange> merges);

    // The merged area holding the cell, or null when it is not merged. Where areas overlap (a
    // damaged file) the one that begins in the highest row wins, and of those the one listed last,
    // as a spreadsheet application applies them in order.
    const CellRange *find(int row, int column) const;
    // The number of cells of the area holding the cell: 1 when it is not merged.
    long long cellCount(int row, int column) const
    {
        const CellRange *merge = find(row, column);
        return merge ? merge->cellCount() : 1;
    }
    // Every area, in the order the file lists them.
    const std::vector<CellRange> &merges() const { return m_merges; }
    bool isEmpty() const { return m_merges.empty(); }

private:
    void build(std::size_t node, std::size_t lo, std::size_t hi);
    const CellRange *search(std::size_t node, std::size_t lo, std::size_t hi, std::size_t end, int row, int column) const;
    const CellRange &sorted(std::size_t k) const { return m_merges[m_order[k]]; }

    std::vector<CellRange> m_merges;
    // Positions in m_merges ordered by first row, the file's order kept among equal rows.
    std::vector<std::size_t> m_order;
    std::vector<int> m_maxLastRow;
};
