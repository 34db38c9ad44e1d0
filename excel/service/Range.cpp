/*
 * Derives counts, the merge area and an A1 address from a Range's CellRange. An empty range gives
 * zeros, an empty string, or itself as merge area.
 */
#include "Range.h"

#include "CellReference.h"
#include "Worksheet.h"

Range::Range(Worksheet *sheet, const CellRange &area)
    : m_sheet(sheet), m_area(area)
{
}

int Range::rowCount() const
{
    // Both ends count: rows 2 to 4 give 3.
    return isEmpty() ? 0 : m_area.lastRow - m_area.firstRow + 1;
}

int Range::columnCount() const
{
    return isEmpty() ? 0 : m_area.lastColumn - m_area.firstColumn + 1;
}

long long Range::cellCount() const
{
    return isEmpty() ? 0 : m_area.cellCount();
}

Range Range::mergeArea() const
{
    if (isEmpty())
        return *this;
    return Range(m_sheet, m_sheet->mergeArea(m_area.firstRow, m_area.firstColumn));
}

QString Range::address() const
{
    if (isEmpty())
        return QString();
    QString first = cellAddress(m_area.firstRow, m_area.firstColumn);
    if (m_area.firstRow == m_area.lastRow && m_area.firstColumn == m_area.lastColumn)
        return first;
    // First (1,1) and last (3,3) give "A1:C3".
    return first + QLatin1Char(':') + cellAddress(m_area.lastRow, m_area.lastColumn);
}
