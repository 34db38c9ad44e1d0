#pragma once

// A cell address range, 1-based and inclusive: merged areas, used ranges.
struct CellRange
{
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    long long cellCount() const { return (long long)(lastRow - firstRow + 1) * (lastColumn - firstColumn + 1); }
};
