/*
 * Builds a SheetHead from a snapshot's first rows: one text per cell, the hidden columns in
 * ascending order, and the merged areas that begin within the rows kept. readSheetHead reads only
 * those rows through SheetSnapshot::readTop.
 */
#include "SheetHead.h"

#include "ExcelRow.h"
#include "SheetSnapshot.h"

#include <algorithm>

QString SheetHead::text(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1)
        return QString();
    // QStringList::value gives an empty string for an index past the list, which covers a column
    // beyond columnCount.
    return rows[size_t(row - 1)].value(column - 1);
}

bool SheetHead::columnHidden(int column) const
{
    return std::binary_search(hiddenColumns.begin(), hiddenColumns.end(), column);
}

SheetHead sheetHeadOf(const SheetSnapshot &sheet, int rowCount)
{
    SheetHead head;
    head.columnCount = sheet.columnCount();
    // Clamped to the rows the sheet has and to 0: rowCount 10 on a 4-row sheet keeps 4, and a
    // negative rowCount keeps none.
    const int rows = std::max(std::min(rowCount, sheet.rowCount()), 0);
    head.rows.reserve(size_t(rows));
    for (int n = 0; n < rows; ++n) {
        const TExcelRow &row = sheet.row(n);
        QStringList texts;
        texts.reserve(head.columnCount);
        // The sheet holds hidden columns as Null: their texts are empty.
        for (int c = 0; c < head.columnCount; ++c)
            texts << row.CellText(c).asText();
        head.rows.push_back(std::move(texts));
    }
    for (int c = 1; c <= head.columnCount; ++c) {
        if (sheet.columnHidden(c))
            head.hiddenColumns.push_back(c);
    }
    std::vector<CellRange> merges;
    for (const CellRange &merge : sheet.merges()) {
        // Kept by first row alone: with 3 rows held, an area over rows 3-6 stays though it reaches
        // past them.
        if (merge.firstRow <= rows)
            merges.push_back(merge);
    }
    head.merges = MergeIndex(std::move(merges));
    head.mergesKnown = sheet.mergesRead();
    return head;
}

SheetHead readSheetHead(const QString &fileName, const QString &sheetName, int rowCount)
{
    return sheetHeadOf(*SheetSnapshot::readTop(fileName, sheetName, rowCount), rowCount);
}
