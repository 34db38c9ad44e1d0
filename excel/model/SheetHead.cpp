#include "SheetHead.h"

#include "CellValueText.h"
#include "ExcelMessages.h"
#include "Exception.h"
#include "WorkbookData.h"

#include <algorithm>

QString SheetHead::text(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1)
        return QString();
    return rows[size_t(row - 1)].value(column - 1);
}

bool SheetHead::columnHidden(int column) const
{
    return std::binary_search(hiddenColumns.begin(), hiddenColumns.end(), column);
}

const CellArea *SheetHead::mergeAt(int row, int column) const
{
    for (const CellArea &m : merges) {
        if (row >= m.FirstRow && row <= m.LastRow && column >= m.FirstColumn && column <= m.LastColumn)
            return &m;
    }
    return nullptr;
}

SheetHead readSheetHead(const QString &fileName, const QString &sheetName, int rowCount)
{
    const std::unique_ptr<WorkbookReader> reader = openWorkbookReader(fileName);
    const int index = int(reader->sheetNames().indexOf(sheetName));
    if (index < 0)
        throw Exception(ExcelMessages::sheetNotFound(sheetName, fileName));
    reader->setRowLimit(std::max(rowCount, 1));
    const std::unique_ptr<SheetData> data = reader->readSheet(index);

    SheetHead head;
    head.hiddenColumns = data->hiddenColumns;
    head.mergesKnown = data->mergesRead;
    for (const CellRange &m : data->merges)
        head.merges.push_back({m.firstRow, m.firstColumn, m.lastRow, m.lastColumn});
    head.columnCount = data->usedRange.lastColumn;
    const int lastRow = std::min(data->usedRange.lastRow, rowCount);
    head.rows.resize(size_t(std::max(lastRow, 0)));
    for (QStringList &texts : head.rows)
        texts.resize(head.columnCount);
    for (const RowData &row : data->rows) {
        if (row.row > lastRow)
            break;
        for (const CellData &cell : row.cells) {
            if (cell.column <= head.columnCount && !head.columnHidden(cell.column))
                head.rows[size_t(row.row - 1)][cell.column - 1] = CleanCellText(cell.value);
        }
    }
    return head;
}
