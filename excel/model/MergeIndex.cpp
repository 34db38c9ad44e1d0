/*
 * Builds a segment tree over the merged areas sorted by first row, each node holding the largest
 * last row among its areas. find cuts the sorted list down to the areas that begin at or above the
 * row, then searches only that part, skipping every node whose areas all end above the row.
 */
#include "MergeIndex.h"

#include <algorithm>
#include <numeric>

MergeIndex::MergeIndex(std::vector<CellRange> merges)
    : m_merges(std::move(merges)), m_order(m_merges.size())
{
    std::iota(m_order.begin(), m_order.end(), size_t(0));
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](size_t a, size_t b) { return m_merges[a].firstRow < m_merges[b].firstRow; });
    if (!m_merges.empty()) {
        // 4n slots are enough for a tree rooted at 1 over n leaves; build runs only for n > 0
        // because with no areas hi - lo would never reach 1.
        m_maxLastRow.assign(4 * m_merges.size(), 0);
        build(1, 0, m_merges.size());
    }
}

void MergeIndex::build(size_t node, size_t lo, size_t hi)
{
    if (hi - lo == 1) {
        m_maxLastRow[node] = sorted(lo).lastRow;
        return;
    }
    size_t mid = (lo + hi) / 2;
    build(2 * node, lo, mid);
    build(2 * node + 1, mid, hi);
    m_maxLastRow[node] = std::max(m_maxLastRow[2 * node], m_maxLastRow[2 * node + 1]);
}

const CellRange *MergeIndex::search(size_t node, size_t lo, size_t hi, size_t end, int row, int column) const
{
    // Example: row 5 with areas over rows 1-3 and 2-8 has end 2; the root's largest last row 8
    // passes, and the leaf for rows 1-3 is dropped since 3 < 5.
    if (lo >= end || m_maxLastRow[node] < row)
        return nullptr;
    if (hi - lo == 1)
        return sorted(lo).contains(row, column) ? &sorted(lo) : nullptr;
    size_t mid = (lo + hi) / 2;
    // The right half first: its areas begin later, nearer the cell.
    if (const CellRange *found = search(2 * node + 1, mid, hi, end, row, column))
        return found;
    return search(2 * node, lo, mid, end, row, column);
}

const CellRange *MergeIndex::find(int row, int column) const
{
    if (m_merges.empty())
        return nullptr;
    // Only areas that begin at or above the row can hold it.
    const auto first = std::upper_bound(m_order.begin(), m_order.end(), row,
                                        [this](int r, size_t k) { return r < m_merges[k].firstRow; });
    return search(1, 0, m_merges.size(), size_t(first - m_order.begin()), row, column);
}
