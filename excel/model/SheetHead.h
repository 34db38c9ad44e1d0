#pragma once

#include "MergeIndex.h"

#include <QString>
#include <QStringList>
#include <vector>

class SheetSnapshot;

// The top rows of a worksheet as texts, with its hidden columns and the merged areas among those
// rows: what a look at a sheet's headers needs, without the rest of the sheet.
struct SheetHead
{
    // Row by row from worksheet row 1, one text per column from A to columnCount: the cell's cleaned
    // text (VarToCleanStr, both trims). Cells of hidden columns, error values and cells that cannot be
    // read are empty.
    std::vector<QStringList> rows;
    // The last column of the sheet's used range.
    int columnCount = 0;
    // 1-based, ascending.
    std::vector<int> hiddenColumns;
    // The merged areas that begin in the rows held.
    MergeIndex merges;
    // False when the merged areas are not known (an .xlsx sheet stores them after all of its rows):
    // merges is empty then.
    bool mergesKnown = true;

    int rowCount() const { return int(rows.size()); }
    // The text of a cell (1-based); empty outside the rows and columns held.
    QString text(int row, int column) const;
    bool columnHidden(int column) const;
    // The merged area holding the cell (1-based), or null.
    const CellRange *mergeAt(int row, int column) const { return merges.find(row, column); }
};

// The first rowCount rows of a sheet already read.
SheetHead sheetHeadOf(const SheetSnapshot &sheet, int rowCount);

// Reads the first rowCount rows of the worksheet sheetName (matched exactly), reading no more of the
// file than its format needs for them. Throws Exception "Файл %1 не найден", "Лист «%1» не найден в
// книге %2", or naming the file when it cannot be read as a workbook.
SheetHead readSheetHead(const QString &fileName, const QString &sheetName, int rowCount);
