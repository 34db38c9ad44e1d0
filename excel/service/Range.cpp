#include "Range.h"

#include "CellReference.h"
#include "Exception.h"
#include "Workbook.h"
#include "Worksheet.h"

const Variant &ValueBlock::at(int row, int column) const
{
    static const Variant unassigned;
    if (row < 1 || row > m_rows || column < 1 || column > m_columns)
        return unassigned;
    return m_values[size_t(row - 1) * size_t(m_columns) + size_t(column - 1)];
}

Range::Range(Worksheet *sheet, const CellRange &area, Shape shape)
    : m_sheet(sheet), m_area(area), m_shape(shape)
{
}

int Range::rowCount() const
{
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

Range Range::rowAt(int index) const
{
    if (index < 1 || index > rowCount())
        throw Exception(QStringLiteral("Строка %1 вне диапазона %2").arg(index).arg(address()));
    int r = m_area.firstRow + index - 1;
    return Range(m_sheet, {r, m_area.firstColumn, r, m_area.lastColumn},
                 m_shape == Shape::WholeColumns ? Shape::Cells : m_shape);
}

Range Range::columnAt(int index) const
{
    if (index < 1 || index > columnCount())
        throw Exception(QStringLiteral("Столбец %1 вне диапазона %2").arg(index).arg(address()));
    int c = m_area.firstColumn + index - 1;
    return Range(m_sheet, {m_area.firstRow, c, m_area.lastRow, c},
                 m_shape == Shape::WholeRows ? Shape::Cells : m_shape);
}

Range Range::cellAt(long long index) const
{
    if (index < 1 || index > cellCount())
        throw Exception(QStringLiteral("Ячейка %1 вне диапазона %2").arg(index).arg(address()));
    const long long columns = columnCount();
    int r = m_area.firstRow + int((index - 1) / columns);
    int c = m_area.firstColumn + int((index - 1) % columns);
    return Range(m_sheet, {r, c, r, c});
}

Range Range::cellAt(int row, int column) const
{
    int r = m_area.firstRow + row - 1;
    int c = m_area.firstColumn + column - 1;
    if (isEmpty() || r < 1 || r > maxSheetRows || c < 1 || c > maxSheetColumns)
        throw Exception(QStringLiteral("Ячейка (%1, %2) вне листа").arg(row).arg(column));
    return Range(m_sheet, {r, c, r, c});
}

Range Range::mergeArea() const
{
    if (isEmpty())
        return *this;
    return Range(m_sheet, m_sheet->mergeArea(m_area.firstRow, m_area.firstColumn));
}

bool Range::hidden() const
{
    if (isEmpty())
        return false;
    if (m_shape == Shape::WholeRows) {
        for (int r = m_area.firstRow; r <= m_area.lastRow; ++r) {
            if (!m_sheet->isRowHidden(r))
                return false;
        }
        return true;
    }
    if (m_shape == Shape::WholeColumns) {
        for (int c = m_area.firstColumn; c <= m_area.lastColumn; ++c) {
            if (!m_sheet->isColumnHidden(c))
                return false;
        }
        return true;
    }
    throw Exception(QStringLiteral("Скрытыми бывают только целые строки и столбцы, а не диапазон %1").arg(address()));
}

Variant Range::value() const
{
    if (isEmpty())
        return Variant();
    return m_sheet->cellValue(m_area.firstRow, m_area.firstColumn);
}

ValueBlock Range::values() const
{
    if (isEmpty())
        return ValueBlock();
    if (cellCount() > maxValueBlockCells)
        throw Exception(QStringLiteral("Диапазон %1 листа «%2» книги %3 слишком велик: %4 ячеек, допустимо не более %5")
                            .arg(address(), m_sheet->name(), m_sheet->workbook()->fullName())
                            .arg(cellCount()).arg(maxValueBlockCells));
    ValueBlock block(rowCount(), columnCount());
    for (int r = m_area.firstRow; r <= m_area.lastRow; ++r) {
        const RowData *row = m_sheet->rowData(r);
        if (!row)
            continue;
        for (const CellData &cell : row->cells) {
            if (cell.column < m_area.firstColumn)
                continue;
            if (cell.column > m_area.lastColumn)
                break;
            if (!cell.value.isNull())
                block.at(r - m_area.firstRow + 1, cell.column - m_area.firstColumn + 1) = cell.value;
        }
    }
    return block;
}

QString Range::address() const
{
    if (isEmpty())
        return QString();
    QString first = cellAddress(m_area.firstRow, m_area.firstColumn);
    if (m_area.firstRow == m_area.lastRow && m_area.firstColumn == m_area.lastColumn)
        return first;
    return first + QLatin1Char(':') + cellAddress(m_area.lastRow, m_area.lastColumn);
}
