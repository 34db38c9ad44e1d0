#pragma once

#include "ExcelRows.h"

#include <QString>
#include <atomic>
#include <functional>

class TExcelBook;
class Worksheet;
struct SheetData;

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
    friend class SheetSnapshot;
    // Fills the sheet from a worksheet leaving hidden rows and columns out.
    void ReadFromWorksheet(Worksheet &worksheet, bool AllowFormat);
    // Fills the sheet from a worksheet keeping hidden columns as Null, and hidden rows when ShowDetail.
    void ReadFromWorksheetEx(Worksheet &worksheet, bool AllowFormat, bool ShowDetail);

    // Receives a cell that could not be read (1-based column and row) and its message.
    using CellReport = std::function<void(const QString &message, int column, int row)>;
    // How a sheet is read: what it keeps, where unreadable cells are reported, and the flag that
    // stops it between rows (SheetReadCancelled; null for none).
    struct Reading
    {
        bool allowFormat = false;
        bool keepHiddenColumns = false;
        bool keepHiddenRows = false;
        CellReport report;
        const std::atomic<bool> *cancel = nullptr;
    };
    // The one reading of a sheet's rows, for both fillers above and for SheetSnapshot. Takes each
    // row's cells out of data as it goes; workbookName names the workbook in messages.
    void read(SheetData &data, const QString &workbookName, const Reading &how);

    QString FName;
    TExcelRows FRows;
    int FColumnCount = 0;
    TExcelBook *FOwner = nullptr;
};
