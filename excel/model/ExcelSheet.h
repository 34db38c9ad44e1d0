#pragma once

#include "ExcelRows.h"

#include <QString>

class TExcelBook;
class Worksheet;

// One sheet of the row model: its name, its rows and the number of columns they were read with.
class TExcelSheet
{
public:
    // An unread sheet: no name, no rows, ColumnCount 0.
    TExcelSheet();
    TExcelSheet(const TExcelSheet &) = delete;
    TExcelSheet &operator=(const TExcelSheet &) = delete;

    // The worksheet's name; empty for a sheet that was listed but not read.
    const QString &Name() const { return FName; }
    TExcelRows &Rows() { return FRows; }
    const TExcelRows &Rows() const { return FRows; }
    // The number of columns the rows were read with.
    int ColumnCount() const { return FColumnCount; }
    // The book the sheet belongs to; null until it is added to a book's sheet list.
    TExcelBook *Owner() const { return FOwner; }

    // Removes every row whose values are all empty, keeping the order of the others.
    void DeleteEmptyRows();
    // Shows the workbook to the user (see TExcelBook::ShowExcelRow); throws Exception
    // "Документ не определен" when the sheet belongs to no book.
    void ShowExcelRow(int Index);

private:
    friend class TExcelBook;
    friend class TExcelSheets;
    // Fills the sheet from a worksheet leaving hidden rows and columns out.
    void ReadFromWorksheet(Worksheet &worksheet, bool AllowFormat);
    // Fills the sheet from a worksheet keeping hidden columns as Null, and hidden rows when ShowDetail.
    void ReadFromWorksheetEx(Worksheet &worksheet, bool AllowFormat, bool ShowDetail);
    void read(Worksheet &worksheet, bool AllowFormat, bool keepHiddenColumns, bool keepHiddenRows);

    QString FName;
    TExcelRows FRows;
    int FColumnCount = 0;
    TExcelBook *FOwner = nullptr;
};
