#include "ExcelSheet.h"

#include "CellValueText.h"
#include "ExcelBook.h"
#include "ExcelHooks.h"
#include "ExcelMessages.h"
#include "Exception.h"
#include "Workbook.h"
#include "WorkbookData.h"
#include "Worksheet.h"

namespace {

// The most cells that one sheet of the row model may hold.
constexpr long long maxValueBlockCells = 8388608;

} // namespace

TExcelSheet::TExcelSheet()
{
    FRows.SetRowsSheet(this);
}

void TExcelSheet::DeleteEmptyRows()
{
    auto &items = FRows.FItems;
    std::erase_if(items, [](const std::unique_ptr<TExcelRow> &row) { return row->ValuesIsEmpty(); });
}

void TExcelSheet::ShowExcelRow(int Index)
{
    if (!FOwner)
        throw Exception(ExcelMessages::documentNotDefined());
    FOwner->ShowExcelRow(this, Index);
}

void TExcelSheet::ReadFromWorksheet(Worksheet &worksheet, bool AllowFormat)
{
    read(worksheet.takeData(), worksheet.workbook()->fullName(), {AllowFormat, false, false, reportCellMessage, nullptr});
    // The model now holds the values; the worksheet reads them again should anybody ask.
    worksheet.releaseCells();
}

void TExcelSheet::ReadFromWorksheetEx(Worksheet &worksheet, bool AllowFormat, bool ShowDetail)
{
    read(worksheet.takeData(), worksheet.workbook()->fullName(), {AllowFormat, true, ShowDetail, reportCellMessage, nullptr});
    worksheet.releaseCells();
}

// Both fillers in one walk over the recorded rows. Rows that the sheet does not record are empty; rows
// after the last one with a non-empty value would be dropped at the end, so they are never made.
void TExcelSheet::read(SheetData &data, const QString &workbookName, const Reading &how)
{
    FName = data.name;
    FRows.Clear();
    FColumnCount = 0;
    const CellRange &used = data.usedRange;
    // A sheet without recorded cells keeps no rows. A sheet whose only cell is A1 does keep its row.
    if (used.firstRow == 0)
        return;
    const int rowCount = used.lastRow;
    const int columnCount = used.lastColumn;

    // The value slot of each column (-1: left out) and whether it is hidden.
    std::vector<int> slot(size_t(columnCount) + 1, -1);
    std::vector<bool> hiddenColumn(size_t(columnCount) + 1, false);
    for (int c : data.hiddenColumns) {
        if (c >= 1 && c <= columnCount)
            hiddenColumn[size_t(c)] = true;
    }
    int valueCount = 0;
    for (int j = 1; j <= columnCount; ++j) {
        if (how.keepHiddenColumns || !hiddenColumn[size_t(j)])
            slot[size_t(j)] = valueCount++;
    }
    FColumnCount = valueCount;

    auto skipped = [&](const RowData &row) { return row.row > rowCount || (row.hidden && !how.keepHiddenRows); };
    auto readable = [&](const CellData &cell) {
        return cell.column <= columnCount && slot[size_t(cell.column)] >= 0 && !hiddenColumn[size_t(cell.column)];
    };
    auto report = [&](const CellData &cell, int row) {
        if (how.report)
            how.report(how.keepHiddenColumns ? ExcelMessages::cellReadError(cell.column, row)
                                             : ExcelMessages::cellReadErrorShort(cell.column, row),
                       cell.column, row);
    };
    auto throwIfCancelled = [&how] {
        if (how.cancel && how.cancel->load(std::memory_order_relaxed))
            throw SheetReadCancelled();
    };

    int lastRow = 0;
    for (auto it = data.rows.rbegin(); it != data.rows.rend() && lastRow == 0; ++it) {
        if (skipped(*it))
            continue;
        for (const CellData &cell : it->cells) {
            if (readable(cell) && !IsEmptyCellValue(cell.value)) {
                lastRow = it->row;
                break;
            }
        }
    }
    if (qint64(lastRow) * qMax(valueCount, 1) > maxValueBlockCells)
        throw Exception(ExcelMessages::sheetTooLarge(FName, workbookName, lastRow, valueCount, maxValueBlockCells));

    const Variant emptyValue = how.keepHiddenColumns ? Variant::null() : Variant(QString());
    auto recorded = data.rows.begin();
    for (int i = 1; i <= lastRow; ++i) {
        throwIfCancelled();
        while (recorded != data.rows.end() && recorded->row < i)
            ++recorded;
        RowData *row = recorded != data.rows.end() && recorded->row == i ? &*recorded : nullptr;
        if (row && row->hidden && !how.keepHiddenRows)
            continue;
        auto excelRow = std::make_unique<TExcelRow>(i, valueCount);
        TVariantArray &values = excelRow->Values();
        std::fill(values.begin(), values.end(), emptyValue);
        if (row) {
            for (const CellData &cell : row->cells) {
                if (!readable(cell))
                    continue;
                Variant &target = values[size_t(slot[size_t(cell.column)])];
                const Variant &value = cell.value;
                if (value.isUnassigned()) {
                    report(cell, i);
                    target = Variant();
                } else if (how.keepHiddenColumns) {
                    if (IsEmptyCellValue(value))
                        target = Variant::null();
                    else if (how.allowFormat && !value.isText())
                        target = value;
                    else
                        target = Variant(CleanCellText(value));
                } else if (how.allowFormat && !value.isText() && !IsEmptyCellValue(value)) {
                    target = value;
                } else {
                    target = Variant(CleanCellText(value));
                }
            }
            // Each recorded row gives its cells up once the model holds them, so that the sheet is
            // never held twice.
            std::vector<CellData>().swap(row->cells);
        }
        FRows.Add(std::move(excelRow));
    }
    // Cells that cannot be read are reported wherever they are, also in the rows left out at the end.
    for (; recorded != data.rows.end(); ++recorded) {
        if (skipped(*recorded) || recorded->row <= lastRow)
            continue;
        for (const CellData &cell : recorded->cells) {
            if (readable(cell) && cell.value.isUnassigned())
                report(cell, recorded->row);
        }
    }
}
