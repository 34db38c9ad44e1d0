#pragma once

#include "ExcelRow.h"
#include "OwnedList.h"

#include <memory>

class TExcelSheet;

// The rows of one model sheet, in the order of their row numbers; owns them.
class TExcelRows
{
public:
    TExcelRows() = default;
    TExcelRows(const TExcelRows &) = delete;
    TExcelRows &operator=(const TExcelRows &) = delete;

    // The sheet the list belongs to; not owned.
    TExcelSheet *RowsSheet() const { return FRowsSheet; }
    void SetRowsSheet(TExcelSheet *sheet) { FRowsSheet = sheet; }

    // Appends the row and returns its index.
    int Add(std::unique_ptr<TExcelRow> AObject);
    // The row at Index; throws Exception for an index outside the list.
    TExcelRow *Items(int Index) const;
    int Count() const { return FItems.count(); }
    // The index of the row, or -1 when the list does not hold it.
    int IndexOf(const TExcelRow *row) const;
    // Removes and frees the row at Index; throws Exception for an index outside the list.
    void Delete(int Index);
    // Removes and frees every row.
    void Clear() { FItems.clear(); }
    // Removes from every row each column that is empty in every row (all rows hold as many values as
    // the first). The sheet's ColumnCount stays as it was.
    void DeleteEmptyColumns();

private:
    friend class TExcelSheet;
    OwnedList<TExcelRow> FItems;
    TExcelSheet *FRowsSheet = nullptr;
};
