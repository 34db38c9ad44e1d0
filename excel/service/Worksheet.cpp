/*
 * Reads a worksheet's data from its workbook's reader the first time it is needed, then answers
 * questions about cells, rows, hidden columns and merged ranges from that data. load() is the only
 * place that fills m_data, and it rebuilds the merge index and the hidden-column table each time
 * it reads. Methods that need only the used range, merges or hidden columns call load(false), so
 * they do not read the cells again after releaseCells(). Row and cell lookups use binary search,
 * so they rely on rows being in ascending row order and cells in ascending column order.
 */
#include "Worksheet.h"

#include "CellReference.h"
#include "ExcelMessages.h"
#include "Exception.h"
#include "Workbook.h"

#include <algorithm>

Worksheet::Worksheet(Workbook *workbook, int index, QString name)
    : m_workbook(workbook), m_index(index), m_name(std::move(name))
{
}

Worksheet::~Worksheet() = default;

void Worksheet::load(bool withCells)
{
    // Returns early once data exists, unless cells are wanted and were released; load(false) after
    // releaseCells() keeps the data without its rows.
    if (m_data && !(withCells && m_cellsReleased))
        return;
    if (!m_workbook->isOpen())
        throw Exception(ExcelMessages::workbookClosed(m_workbook->fullName()));
    std::unique_ptr<SheetData> data;
    // readSheet takes a 0-based position, while m_index is 1-based; with no reader (a new empty
    // workbook) the sheet is an empty SheetData.
    if (WorkbookReader *reader = m_workbook->reader())
        data = reader->readSheet(m_index - 1);
    else
        data = std::make_unique<SheetData>();
    data->name = m_name;
    m_merges = MergeIndex(data->merges);
    // The table is indexed directly by column number, so slot 0 is unused; with hidden columns {2,
    // 5} it has 6 slots and slots 2 and 5 are true.
    int last = data->hiddenColumns.empty() ? 0 : data->hiddenColumns.back();
    m_hiddenColumns.assign(size_t(last) + 1, false);
    for (int c : data->hiddenColumns) {
        if (c >= 1 && c <= last)
            m_hiddenColumns[size_t(c)] = true;
    }
    m_data = std::move(data);
    m_cellsReleased = false;
}

void Worksheet::releaseCells()
{
    if (!m_data)
        return;
    // Swapping with an empty vector frees the rows' storage, which clear() would keep.
    std::vector<RowData>().swap(m_data->rows);
    m_cellsReleased = true;
}

const SheetData &Worksheet::data()
{
    load();
    return *m_data;
}

SheetData &Worksheet::takeData()
{
    load();
    return *m_data;
}

Range Worksheet::usedRange()
{
    load(false);
    // A firstRow of 0 means the sheet records no cell.
    if (m_data->usedRange.firstRow == 0)
        return Range();
    return Range(this, m_data->usedRange);
}

Range Worksheet::cells(int row, int column)
{
    // Checks the bounds without reading the sheet.
    if (row < 1 || row > maxSheetRows || column < 1 || column > maxSheetColumns)
        throw Exception(ExcelMessages::cellOutsideSheet(row, column, m_name));
    return Range(this, {row, column, row, column});
}

const RowData *Worksheet::rowData(int row)
{
    load();
    const auto &rows = m_data->rows;
    auto it = std::lower_bound(rows.begin(), rows.end(), row, [](const RowData &r, int n) { return r.row < n; });
    return it != rows.end() && it->row == row ? &*it : nullptr;
}

bool Worksheet::isRowHidden(int row)
{
    const RowData *data = rowData(row);
    return data && data->hidden;
}

bool Worksheet::isColumnHidden(int column)
{
    load(false);
    // Columns below 1 or past the table count as visible.
    return column >= 1 && size_t(column) < m_hiddenColumns.size() && m_hiddenColumns[size_t(column)];
}

Variant Worksheet::cellValue(int row, int column)
{
    const RowData *data = rowData(row);
    if (!data)
        return Variant();
    auto it = std::lower_bound(data->cells.begin(), data->cells.end(), column,
                               [](const CellData &c, int n) { return c.column < n; });
    // A cell recorded only with a format has a null value and reads as empty.
    if (it == data->cells.end() || it->column != column || it->value.isNull())
        return Variant();
    return it->value;
}

CellRange Worksheet::mergeArea(int row, int column)
{
    load(false);
    if (const CellRange *merge = m_merges.find(row, column))
        return *merge;
    return {row, column, row, column};
}
