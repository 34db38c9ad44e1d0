#pragma once

#include "CellRange.h"
#include "ExcelSheet.h"
#include "MergeIndex.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// A cell that could not be read: the reader's message and the cell's address ("B14").
struct CellMessage
{
    QString message;
    QString cell;
};

// A cell holding an error value, 1-based, with the value's text ("#VALUE!"); the rows hold it as Null.
struct CellErrorValue
{
    int row = 0;
    int column = 0;
    QString text;
};

// The number of cells of the merged area that holds the cell (row, column), 1-based; 1 when not merged.
using MergeCount = std::function<long long(int row, int column)>;

// One worksheet read once from its workbook file as the export reads it (the values of ReadSheetEx
// with AllowFormat and ShowDetail: numbers and dates native, hidden rows kept, hidden columns kept
// as Null), with what a preview shows besides: hidden rows and columns and the merged areas. It
// holds no file open and nothing of it is shared, so sheets may be read on any thread.
class SheetSnapshot
{
public:
    // Reads the worksheet sheetName (matched exactly) of workbookFileName; opening the file is the
    // one test that it exists. The cells that cannot be read are kept in cellMessages(). Returns null
    // when cancel (null for none) is set before the read ends; it is tested between rows. Throws
    // Exception "Файл %1 не найден", "Лист «%1» не найден в книге %2", or naming the file when it
    // cannot be read as a workbook.
    static std::unique_ptr<SheetSnapshot> read(const QString &workbookFileName, const QString &sheetName,
                                               const std::atomic<bool> *cancel = nullptr);
    // The same read of the rows up to row number rowCount only (1 at least), reading no more of the
    // file than its format needs for them: an .xlsx read stops before the sheet's merged areas
    // (mergesRead). Never null.
    static std::unique_ptr<SheetSnapshot> readTop(const QString &workbookFileName, const QString &sheetName, int rowCount);
    // The worksheet names of a workbook in workbook order; no sheet is read. Throws as read does.
    static QStringList sheetNames(const QString &workbookFileName);

    ~SheetSnapshot();
    SheetSnapshot(const SheetSnapshot &) = delete;
    SheetSnapshot &operator=(const SheetSnapshot &) = delete;

    // The workbook's file as the caller named it.
    const QString &workbookFileName() const { return m_workbookFileName; }
    const QString &sheetName() const { return m_sheet.Name(); }
    // The rows, from row 1 to the last one holding a value; ColumnCount from column A to the last
    // column of the used range. The sheet belongs to no book.
    const TExcelSheet &sheet() const { return m_sheet; }
    const TExcelRows &rows() const { return m_sheet.Rows(); }
    // The row at list index, which must exist.
    const TExcelRow &row(int index) const { return *m_sheet.Rows().Items(index); }
    int rowCount() const { return m_sheet.Rows().Count(); }
    int columnCount() const { return m_sheet.ColumnCount(); }
    // Whether the row at list index is hidden in the workbook; false outside the rows.
    bool rowHidden(int index) const;
    // Whether the column (1-based) is hidden.
    bool columnHidden(int column) const;
    // The merged area holding the cell (1-based), or null when it is not merged.
    const CellRange *mergeAt(int row, int column) const { return m_merges.find(row, column); }
    // Every merged area, as the file lists them.
    const std::vector<CellRange> &merges() const { return m_merges.merges(); }
    // The number of cells of the merged area holding the cell; 1 when it is not merged.
    long long mergedCellCount(int row, int column) const { return m_merges.cellCount(row, column); }
    // The merge question of the row classification, answered from this sheet (which must outlive it).
    MergeCount mergeCount() const;
    // False when a read with a row limit stopped before the file's list of merged areas (an .xlsx
    // sheet keeps it after its rows): merges() is empty then, whatever the sheet holds.
    bool mergesRead() const { return m_mergesRead; }
    // The cells that could not be read, in the order they were met.
    const std::vector<CellMessage> &cellMessages() const { return m_cellMessages; }
    // The cells holding error values (#VALUE!, #N/A ...), in row order, then column order.
    const std::vector<CellErrorValue> &errorCells() const { return m_errorCells; }

private:
    explicit SheetSnapshot(QString workbookFileName);
    // rowLimit: the last row number read, 0 for all.
    static std::unique_ptr<SheetSnapshot> readRows(const QString &workbookFileName, const QString &sheetName,
                                                   const std::atomic<bool> *cancel, int rowLimit);

    QString m_workbookFileName;
    TExcelSheet m_sheet;
    // Ascending: the numbers of hidden rows, hidden columns.
    std::vector<int> m_hiddenRows;
    std::vector<int> m_hiddenColumns;
    MergeIndex m_merges;
    bool m_mergesRead = true;
    std::vector<CellMessage> m_cellMessages;
    std::vector<CellErrorValue> m_errorCells;
};
