#pragma once

#include "CellRange.h"
#include "Variant.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

// What a workbook file reader hands over: one worksheet's cells and layout, independent of the format.

// One stored cell. value is what a spreadsheet application reports as the cell's value:
// Double for numbers, Date for numbers in a date or time format, Boolean, Error (code as in BIFF:
// 0x07 #DIV/0!, 0x2A #N/A ...), OleText for texts (formulas give their cached result), Null for a
// cell that is recorded only with a format. Unassigned for a recorded cell whose stored value cannot be
// read (a shared-string index out of range, a malformed number): the row model reports it and reads on.
struct CellData
{
    int column = 0; // 1-based
    Variant value;
};

// One recorded row, cells ascending by column.
struct RowData
{
    int row = 0; // 1-based
    bool hidden = false;
    std::vector<CellData> cells;
};

// One worksheet as read from the file.
struct SheetData
{
    QString name;
    // Recorded rows ascending by row number; rows with no cells appear only when hidden or formatted.
    std::vector<RowData> rows;
    // Hidden columns, 1-based, ascending.
    std::vector<int> hiddenColumns;
    // Merged ranges as the file lists them.
    std::vector<CellRange> merges;
    // The used range: every recorded cell (value or format only) and every merged range lies in it.
    // firstRow == 0 when the sheet records no cell.
    CellRange usedRange;
    // False when a read that stopped at its row limit never reached the merged ranges (an .xlsx
    // sheet lists them after its rows): merges then holds none.
    bool mergesRead = true;

    // Sets usedRange to the smallest range holding every recorded cell and every merged range.
    void computeUsedRange()
    {
        usedRange = CellRange();
        auto include = [this](const CellRange &r) {
            if (usedRange.firstRow == 0) {
                usedRange = r;
                return;
            }
            usedRange.firstRow = std::min(usedRange.firstRow, r.firstRow);
            usedRange.firstColumn = std::min(usedRange.firstColumn, r.firstColumn);
            usedRange.lastRow = std::max(usedRange.lastRow, r.lastRow);
            usedRange.lastColumn = std::max(usedRange.lastColumn, r.lastColumn);
        };
        for (const RowData &row : rows)
            if (!row.cells.empty())
                include({row.row, row.cells.front().column, row.row, row.cells.back().column});
        for (const CellRange &merge : merges)
            include(merge);
    }
};

// Thrown by a read that was cancelled through its flag; not an error, so not an Exception.
struct SheetReadCancelled
{
};

// Reads worksheets from one workbook file. Readers throw Exception with a message naming the file
// (and the sheet or record) for anything they cannot read; they never crash on malformed input.
class WorkbookReader
{
public:
    virtual ~WorkbookReader() = default;
    // Worksheet names in workbook order (chart sheets and macro sheets are not worksheets).
    virtual QStringList sheetNames() const = 0;
    // Reads the worksheet at index (0-based, as in sheetNames()). Throws SheetReadCancelled between
    // rows once the cancel flag is set.
    virtual std::unique_ptr<SheetData> readSheet(int index) = 0;
    // The flag another thread may set to stop a readSheet in progress; null (the default) for none.
    // The flag must outlive the reads.
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancel = flag; }
    // Later reads keep only the rows up to this worksheet row number and the merged ranges that
    // begin in them, and stop reading the file as early as its format allows; 0 (the default) reads
    // every row. Rows are taken in the order the file stores them: an .xlsx read ends at the first
    // row past the limit.
    void setRowLimit(int rows) { m_rowLimit = rows > 0 ? rows : 0; }

protected:
    void throwIfCancelled() const
    {
        if (m_cancel && m_cancel->load(std::memory_order_relaxed))
            throw SheetReadCancelled();
    }
    int rowLimit() const { return m_rowLimit; }

private:
    const std::atomic<bool> *m_cancel = nullptr;
    int m_rowLimit = 0;
};

// The binary formats' code of an error value's text ("#VALUE!" is 0x0F); error values those formats
// do not know (#SPILL!, #CALC! ...) share the code 0xFF.
int errorValueCode(std::string_view text);
// The text of an error value's code; "#ERROR!" for 0xFF and codes no format names.
QString errorValueText(int code);

// Opens a reader for fileName, choosing the format by the file's content (a zip package is .xlsx,
// a compound file is .xls) whatever its extension. Throws Exception "Файл %1 не найден", or naming
// the file when it is unreadable, password-protected or neither format.
std::unique_ptr<WorkbookReader> openWorkbookReader(const QString &fileName);
// The same for a file already open for reading; sourceName names it in messages. The reader keeps
// what it needs of the file, which may be closed after.
std::unique_ptr<WorkbookReader> openWorkbookReader(QFile &file, const QString &sourceName);
