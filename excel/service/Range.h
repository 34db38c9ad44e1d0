#pragma once

#include "Variant.h"
#include "WorkbookData.h"

#include <QString>

class Worksheet;

// A rectangle of cells of one worksheet: a plain value that refers to its sheet (which must outlive it).
class Range
{
public:
    // A range with no cells (the used range of an empty sheet).
    Range() = default;
    Range(Worksheet *sheet, const CellRange &area);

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

    // The merged range that holds the first cell; the cell itself when it is not merged.
    Range mergeArea() const;
    // The address in A1 notation ("B2", "A1:C3").
    QString address() const;

private:
    Worksheet *m_sheet = nullptr;
    CellRange m_area;
};
