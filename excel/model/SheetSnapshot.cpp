/*
 * Reads one worksheet into a SheetSnapshot. readRows opens the file through a workbook reader,
 * finds the sheet by exact name and reads its raw SheetData. It collects hidden rows, error cells,
 * hidden columns and merged areas from that data, then hands it to TExcelSheet::read, which takes
 * the cells out of it, so the collecting must come first. read and readTop differ only in the row
 * limit and the cancel flag; sheetNames opens the file just for its list.
 */
#include "SheetSnapshot.h"

#include "CellReference.h"
#include "ExcelMessages.h"
#include "Exception.h"
#include "InputFile.h"
#include "VectorState.h"
#include "WorkbookData.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The reader of an open workbook file. Its messages name the file by its full path, as they always have.
std::unique_ptr<WorkbookReader> openReader(QFile &file, const QString &fileName)
{
    openInputFile(file, fileName);
    return openWorkbookReader(file, QFileInfo(fileName).absoluteFilePath());
}

} // namespace

SheetSnapshot::SheetSnapshot(QString workbookFileName) : m_workbookFileName(std::move(workbookFileName))
{
}

SheetSnapshot::~SheetSnapshot() = default;

std::unique_ptr<SheetSnapshot> SheetSnapshot::read(const QString &workbookFileName, const QString &sheetName,
                                                   const std::atomic<bool> *cancel)
{
    return readRows(workbookFileName, sheetName, cancel, 0);
}

std::unique_ptr<SheetSnapshot> SheetSnapshot::readTop(const QString &workbookFileName, const QString &sheetName, int rowCount)
{
    // A rowCount below 1 becomes 1, because a limit of 0 means every row to readRows.
    return readRows(workbookFileName, sheetName, nullptr, std::max(rowCount, 1));
}

std::unique_ptr<SheetSnapshot> SheetSnapshot::readRows(const QString &workbookFileName, const QString &sheetName,
                                                       const std::atomic<bool> *cancel, int rowLimit)
{
    clearWideVectorState();
    QFile file(workbookFileName);
    const std::unique_ptr<WorkbookReader> reader = openReader(file, workbookFileName);
    // The file is closed as soon as the reader exists; the rest of the read goes through the
    // reader alone.
    file.close();
    const qsizetype index = reader->sheetNames().indexOf(sheetName);
    if (index < 0)
        throw Exception(ExcelMessages::sheetNotFound(sheetName, workbookFileName));

    std::unique_ptr<SheetSnapshot> snapshot(new SheetSnapshot(workbookFileName));
    reader->setCancelFlag(cancel);
    reader->setRowLimit(rowLimit);
    try {
        const std::unique_ptr<SheetData> data = reader->readSheet(int(index));
        for (const RowData &row : data->rows) {
            if (row.hidden)
                snapshot->m_hiddenRows.push_back(row.row);
            // The rows below keep error values as Null: their texts are taken here.
            for (const CellData &cell : row.cells) {
                // The error texts are taken here, before m_sheet.read consumes the cells and
                // leaves error values as Null in the rows.
                if (cell.value.kind() == Variant::Kind::Error)
                    snapshot->m_errorCells.push_back({row.row, cell.column, errorValueText(int(cell.value.asInt64()))});
            }
        }
        snapshot->m_hiddenColumns = data->hiddenColumns;
        snapshot->m_merges = MergeIndex(std::move(data->merges));
        snapshot->m_mergesRead = data->mergesRead;
        std::vector<CellMessage> &messages = snapshot->m_cellMessages;
        auto report = [&messages](const QString &message, int column, int row) {
            messages.push_back({message, cellAddress(row, column)});
        };
        // Formats, hidden columns and hidden rows are all kept. Each unreadable cell goes to
        // m_cellMessages with an address built from its row and column, and the same cancel flag
        // is tested between rows.
        snapshot->m_sheet.read(*data, QFileInfo(workbookFileName).absoluteFilePath(),
                               {true, true, true, report, cancel});
    } catch (const SheetReadCancelled &) {
        // On cancel, the partly filled snapshot is freed and null is returned; readTop passes no
        // flag, so it never returns null here.
        return nullptr;
    }
    return snapshot;
}

QStringList SheetSnapshot::sheetNames(const QString &workbookFileName)
{
    QFile file(workbookFileName);
    return openReader(file, workbookFileName)->sheetNames();
}

bool SheetSnapshot::rowHidden(int index) const
{
    if (index < 0 || index >= rowCount())
        return false;
    // The list index is turned into the row's own number with RowIndex, since m_hiddenRows holds
    // the row numbers of RowData.
    return std::binary_search(m_hiddenRows.begin(), m_hiddenRows.end(), row(index).RowIndex());
}

bool SheetSnapshot::columnHidden(int column) const
{
    return std::binary_search(m_hiddenColumns.begin(), m_hiddenColumns.end(), column);
}

MergeCount SheetSnapshot::mergeCount() const
{
    // The function captures this, so calling it after the snapshot is destroyed is undefined.
    return [this](int row, int column) { return mergedCellCount(row, column); };
}
