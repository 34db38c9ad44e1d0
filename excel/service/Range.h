#pragma once

#include "Variant.h"
#include "WorkbookData.h"

#include <QString>
#include <vector>

class Worksheet;

// The values of a block of cells, [row, column] from 1 as a spreadsheet hands them over: empty cells
// Unassigned, texts as OLE text, numbers as Double, dates as Date.
class ValueBlock
{
public:
    ValueBlock() = default;
    ValueBlock(int rows, int columns) : m_rows(rows), m_columns(columns), m_values(size_t(rows) * size_t(columns)) {}

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // The value at [row, column], both from 1; Unassigned outside the block.
    const Variant &at(int row, int column) const;
    Variant &at(int row, int column) { return m_values[size_t(row - 1) * size_t(m_columns) + size_t(column - 1)]; }

private:
    int m_rows = 0, m_columns = 0;
    std::vector<Variant> m_values;
};

// A rectangle of cells of one worksheet: a plain value that refers to its sheet (which must outlive it).
// Ranges made by Worksheet::rows and ::columns are whole rows or whole columns.
class Range
{
public:
    enum class Shape { Cells, WholeRows, WholeColumns };

    // A range with no cells (the used range of an empty sheet).
    Range() = default;
    Range(Worksheet *sheet, const CellRange &area, Shape shape = Shape::Cells);

    Worksheet *worksheet() const { return m_sheet; }
    bool isEmpty() const { return m_sheet == nullptr || m_area.firstRow == 0; }
    const CellRange &area() const { return m_area; }

    // Row and column of the first cell (1-based); 0 for an empty range.
    int row() const { return m_area.firstRow; }
    int column() const { return m_area.firstColumn; }
    // Rows.Count, Columns.Count, Cells.Count.
    int rowCount() const;
    int columnCount() const;
    long long cellCount() const;

    // Rows.Item(i): the i-th row of the range (1-based); throws Exception outside the range.
    Range rowAt(int index) const;
    // Columns.Item(j).
    Range columnAt(int index) const;
    // Cells(k): the k-th cell counted across the rows (1-based; the last one for k = cellCount()).
    Range cellAt(long long index) const;
    // Cells(i, j) relative to the range's first cell.
    Range cellAt(int row, int column) const;

    // The merged range that holds the first cell; the cell itself when it is not merged.
    Range mergeArea() const;
    // Hidden of whole rows (all rows hidden) or whole columns (all columns hidden); throws Exception
    // for a range of cells.
    bool hidden() const;
    // The first cell's value: Unassigned for an empty cell.
    Variant value() const;
    // The values of every cell. Throws Exception when the block would hold more cells than memory
    // allows (see maxValueBlockCells).
    ValueBlock values() const;
    // The address in A1 notation ("B2", "A1:C3").
    QString address() const;

private:
    Worksheet *m_sheet = nullptr;
    CellRange m_area;
    Shape m_shape = Shape::Cells;
};

// The most cells that one value block (and one sheet of the row model) may hold: 8 388 608.
constexpr long long maxValueBlockCells = 8388608;
