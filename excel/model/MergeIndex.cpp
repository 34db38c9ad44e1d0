#include "MergeIndex.h"

#include <algorithm>

MergeIndex::MergeIndex(std::vector<CellRange> merges)
    : m_merges(std::move(merges))
{
    std::stable_sort(m_merges.begin(), m_merges.end(),
                     [](const CellRange &a, const CellRange &b) { return a.firstRow < b.firstRow; });
    if (!m_merges.empty()) {
        m_maxLastRow.assign(4 * m_merges.size(), 0);
        build(1, 0, m_merges.size());
    }
}

void MergeIndex::build(size_t node, size_t lo, size_t hi)
{
    if (hi - lo == 1) {
        m_maxLastRow[node] = m_merges[lo].lastRow;
        return;
    }
    size_t mid = (lo + hi) / 2;
    build(2 * node, lo, mid);
    build(2 * node + 1, mid, hi);
    m_maxLastRow[node] = std::max(m_maxLastRow[2 * node], m_maxLastRow[2 * node + 1]);
}

const CellRange *MergeIndex::search(size_t node, size_t lo, size_t hi, size_t end, int row, int column) const
{
    if (lo >= end || m_maxLastRow[node] < row)
        return nullptr;
    if (hi - lo == 1)
        return m_merges[lo].contains(row, column) ? &m_merges[lo] : nullptr;
    size_t mid = (lo + hi) / 2;
    // The right half first: its ranges begin later, nearer the cell.
    if (const CellRange *found = search(2 * node + 1, mid, hi, end, row, column))
        return found;
    return search(2 * node, lo, mid, end, row, column);
}

const CellRange *MergeIndex::find(int row, int column) const
{
    if (m_merges.empty())
        return nullptr;
    // Only ranges that begin at or above the row can hold it.
    size_t end = size_t(std::upper_bound(m_merges.begin(), m_merges.end(), row,
                                         [](int r, const CellRange &m) { return r < m.firstRow; })
                        - m_merges.begin());
    return search(1, 0, m_merges.size(), end, row, column);
}
