#pragma once

#include "ExcelBook.h"
#include "RowClassifier.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TExcelSheet;

// One sheet of a workbook as the export run reads it (numbers native, hidden rows and columns kept),
// together with what a preview shows of its layout: hidden rows and columns and merged areas. It
// holds no workbook open.
class SheetPreview
{
public:
    // Reads the sheet. Throws Exception naming the file when it is missing or unreadable, and the
    // sheet and the file when the workbook has no sheet of exactly that name.
    SheetPreview(const QString &workbookFileName, const QString &sheetName);
    ~SheetPreview();
    SheetPreview(const SheetPreview &) = delete;
    SheetPreview &operator=(const SheetPreview &) = delete;

    const QString &workbookFileName() const { return m_workbookFileName; }
    const TExcelSheet &sheet() const { return *m_sheet; }
    int rowCount() const;
    int columnCount() const;
    // Whether the row at list index is hidden in the workbook.
    bool rowHidden(int index) const;
    // Whether column (1-based) is hidden.
    bool columnHidden(int column) const;
    // The merged area holding the cell (1-based), or null when it is not merged.
    const CellArea *mergeAt(int row, int column) const;
    // Every merged area, as the file lists them.
    const std::vector<CellArea> &merges() const { return m_layout.Merges; }
    // The merge question of the export run, answered from the layout read.
    MergeCount mergeCount() const;
    // The messages about cells that could not be read (cellMessageLine).
    const QStringList &cellMessages() const { return m_cellMessages; }
    // The cells holding error values (#VALUE! ...), which the rows hold as Null; in row order.
    const std::vector<CellErrorValue> &errorCells() const { return m_layout.ErrorCells; }

private:
    QString m_workbookFileName;
    std::unique_ptr<TExcelBook> m_book;
    const TExcelSheet *m_sheet = nullptr;
    SheetLayout m_layout;
    // The merged area holding column A of each row (index into the merges, -1 for none): the merge
    // question is asked for cell A of every row.
    std::vector<int> m_mergeOfA;
    QStringList m_cellMessages;
};
