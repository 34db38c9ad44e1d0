#pragma once

#include "ExcelSheets.h"
#include "Variant.h"

#include <QString>
#include <QStringList>
#include <memory>

class TExcelRow;
class Workbook;

// The workbook of the row model: the file it comes from and its sheets, and the operations that read
// them through the program's spreadsheet service (SpreadsheetApplication). Every operation that needs
// the workbook first looks for it among the workbooks the service holds open and leaves such a workbook
// open; otherwise it opens the file itself and closes it again before it returns (Open and New excepted).
class TExcelBook
{
public:
    TExcelBook();
    ~TExcelBook();
    TExcelBook(const TExcelBook &) = delete;
    TExcelBook &operator=(const TExcelBook &) = delete;

    // The workbook's file.
    const QString &FileName() const { return FFileName; }
    // Stores the name; a name different from the current one first frees all sheets.
    void SetFileName(const QString &fileName);
    TExcelSheets &Sheets() { return *FSheets; }
    const TExcelSheets &Sheets() const { return *FSheets; }

    // The worksheet names in workbook order. Throws Exception naming the file when it is missing or
    // cannot be read.
    QStringList GetSheetNames();
    // The workbook (a Variant carrying a Workbook); BookIsOpen tells whether the service already held
    // it open. Throws Exception "Файл %1 не найден" for a missing file, or naming the file when it
    // cannot be read. The caller ends a workbook it opened (BookIsOpen false) with Close.
    Variant Open(bool &BookIsOpen);
    // Closes the workbook without saving, ends its application when it holds no other workbook and
    // clears WB. Does nothing when WB holds no workbook.
    void Close(Variant &WB);
    // Reads every worksheet, hidden rows and columns left out, from aWorkBook when it holds a workbook,
    // else from the file. Throws Exception "Файл %1 не найден" for a missing file.
    void Read(const Variant &aWorkBook, bool AllowFormat);
    // Lists every worksheet and reads only aSheetName (exact name), hidden rows and columns left out.
    // Throws Exception "Файл %1 не найден" for a missing file, and naming the sheet and the file when no
    // worksheet has that name (the sheets are listed, all empty).
    void ReadSheet(const QString &aSheetName, bool AllowFormat);
    // As ReadSheet, keeping hidden columns as Null and hidden rows when ShowDetail; returns the sheet read.
    TExcelSheet *ReadSheetEx(const QString &aSheetName, bool AllowFormat, bool ShowDetail);
    // The same from aWorkBook when it holds a workbook (the one Open gave), else from the file.
    TExcelSheet *ReadSheetEx(const Variant &aWorkBook, const QString &aSheetName, bool AllowFormat, bool ShowDetail);
    // Re-reads Source's values as cleaned texts from the workbook, one per column from A to the last
    // column of the used range. Does nothing when no sheet of the book holds Source.
    void ReadExcelRow(TExcelRow *Source);
    // Opens the file in the desktop's default application for it when Source is a row of one of the
    // book's sheets; does nothing otherwise. The desktop opens a file, not a place in it, so the row
    // cannot be selected there. Throws Exception "Файл %1 не найден", or naming the file when no
    // application can show it.
    void ShowExcelRow(TExcelRow *Source);
    // The same for Source, one of the book's sheets, or null for the workbook alone; a sheet of another
    // book shows nothing. Index, the row to select, goes unused: the desktop's application is handed
    // the file only and opens it where the workbook was saved.
    void ShowExcelRow(TExcelSheet *Source, int Index);
    // A new empty workbook in ExcelApplication (started into it when it holds no application); frees
    // all sheets and clears the file name.
    Variant New(Variant &ExcelApplication);

private:
    enum class SheetReading { All, OneHiddenLeftOut, OneDetailed };
    TExcelSheet *readSheets(const Variant &given, SheetReading how, const QString &sheetName, bool AllowFormat, bool ShowDetail);
    void checkFileExists() const;
    int sheetIndexOf(const TExcelRow *row) const;

    QString FFileName;
    std::unique_ptr<TExcelSheets> FSheets;
};

// The workbook that this program's spreadsheet service holds open under FileName (full paths compared
// without regard to case), or false.
Variant FindOpenWorkbook(const QString &FileName);

// The number of cells of the merged area holding the cell at Row and Column (1-based) on the
// workbook's sheet SheetName: 1 when the cell is not merged. Throws Exception when WB holds no open
// workbook or the sheet is unknown.
long long MergeAreaCellCount(const Variant &WB, const QString &SheetName, int Row, int Column);
// The worksheet names of the workbook WB holds, in workbook order. Throws Exception when it holds none.
QStringList WorksheetNames(const Variant &WB);

// The A1 address of a cell ("B14", "AA3"), row and column 1-based.
QString CellAddress(int Row, int Column);
// The letters of a 1-based column ("A", "AA"); empty outside the sheet's bounds.
QString ColumnLetters(int Column);
