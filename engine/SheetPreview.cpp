/*
 * Opens a workbook for display and reads the sheet's layout (hidden rows and columns, merged
 * areas) and then its rows. Messages about cells are collected while reading. The workbook is
 * closed afterwards only if this class opened it, and on failure too. An index of the merge that
 * covers column A on each row lets mergeCount answer the classifier's question without scanning
 * every merge.
 */
#include "SheetPreview.h"

#include "ExcelHooks.h"
#include "ExcelRow.h"
#include "ExcelRows.h"
#include "ExcelSheet.h"

#include <algorithm>

SheetPreview::SheetPreview(const QString &workbookFileName, const QString &sheetName)
    : m_workbookFileName(workbookFileName), m_book(std::make_unique<TExcelBook>())
{
    m_book->SetFileName(workbookFileName);
    bool bookIsOpen = false;
    // bookIsOpen reports whether the workbook was already open; only a workbook this call opened
    // is closed.
    Variant workbook = m_book->Open(bookIsOpen);
    // The handler captures this and is removed on both paths, so it does not outlive the reading.
    setCellMessageHandler([this](const QString &message, const QString &cell) {
        m_cellMessages << cellMessageLine(m_workbookFileName, cell, message);
    });
    try {
        // The layout first: reading the rows lets the worksheet's cells go.
        m_layout = ReadSheetLayout(workbook, sheetName);
        m_sheet = m_book->ReadSheetEx(workbook, sheetName, true, true);
    } catch (...) {
        setCellMessageHandler(nullptr);
        if (!bookIsOpen)
            m_book->Close(workbook);
        throw;
    }
    setCellMessageHandler(nullptr);
    if (!bookIsOpen)
        m_book->Close(workbook);

    // Where merged areas overlap (a damaged file) the one that begins furthest down wins, as in the workbook.
    for (int i = 0; i < int(m_layout.Merges.size()); ++i) {
        const CellArea &merge = m_layout.Merges[size_t(i)];
        // Only merges that start in column A and end on a row of 1 or more are indexed.
        if (merge.FirstColumn > 1 || merge.LastRow < 1)
            continue;
        // m_mergeOfA is indexed by 1-based worksheet row and holds -1 where A has no merge.
        if (size_t(merge.LastRow) >= m_mergeOfA.size())
            m_mergeOfA.resize(size_t(merge.LastRow) + 1, -1);
        for (int row = std::max(merge.FirstRow, 1); row <= merge.LastRow; ++row) {
            int &slot = m_mergeOfA[size_t(row)];
            // On a tie, or a later start, the newer merge replaces the slot.
            if (slot < 0 || m_layout.Merges[size_t(slot)].FirstRow <= merge.FirstRow)
                slot = i;
        }
    }
}

SheetPreview::~SheetPreview() = default;

int SheetPreview::rowCount() const
{
    return m_sheet ? m_sheet->Rows().Count() : 0;
}

int SheetPreview::columnCount() const
{
    return m_sheet ? m_sheet->ColumnCount() : 0;
}

bool SheetPreview::rowHidden(int index) const
{
    if (index < 0 || index >= rowCount())
        return false;
    // The list index becomes the worksheet row number, which is what HiddenRows holds. The binary
    // search needs that list sorted.
    const int row = m_sheet->Rows().Items(index)->RowIndex();
    return std::binary_search(m_layout.HiddenRows.begin(), m_layout.HiddenRows.end(), row);
}

bool SheetPreview::columnHidden(int column) const
{
    return std::binary_search(m_layout.HiddenColumns.begin(), m_layout.HiddenColumns.end(), column);
}

const CellArea *SheetPreview::mergeAt(int row, int column) const
{
    // Column A uses the prepared index; other columns scan every merge with the same rule, where
    // the latest start wins.
    if (column == 1) {
        const int slot = row >= 0 && size_t(row) < m_mergeOfA.size() ? m_mergeOfA[size_t(row)] : -1;
        return slot < 0 ? nullptr : &m_layout.Merges[size_t(slot)];
    }
    const CellArea *found = nullptr;
    for (const CellArea &merge : m_layout.Merges) {
        if (row >= merge.FirstRow && row <= merge.LastRow && column >= merge.FirstColumn && column <= merge.LastColumn
            && (!found || merge.FirstRow >= found->FirstRow))
            found = &merge;
    }
    return found;
}

MergeCount SheetPreview::mergeCount() const
{
    // The lambda captures this, so the SheetPreview must outlive any use of it.
    return [this](int row, int column) -> long long {
        const CellArea *merge = mergeAt(row, column);
        // A cell outside any merge counts as 1, which RowClassifier treats as unmerged.
        return merge ? merge->CellCount() : 1;
    };
}
