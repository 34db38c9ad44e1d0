#pragma once

#include "MergeIndex.h"
#include "Range.h"
#include "WorkbookData.h"

#include <QString>
#include <memory>
#include <vector>

class Workbook;

// One worksheet of an open workbook. Its cells are read from the file the first time they are
// asked for; the name is known without reading them.
class Worksheet
{
public:
    Worksheet(Workbook *workbook, int index, QString name);
    ~Worksheet();
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    Workbook *workbook() const { return m_workbook; }
    // 1-based position in the workbook.
    int index() const { return m_index; }
    const QString &name() const { return m_name; }
    // Whether the cells have been read from the file.
    bool isLoaded() const { return m_data != nullptr && !m_cellsReleased; }
    // Frees the cells, keeping the used range, merged ranges and hidden columns; a later question about
    // cells reads them from the file again. Lets a caller that copied the values out save the memory.
    void releaseCells();

    // The range from the first to the last used cell (a cell with a value or only a format, or a merged
    // range); an empty range when the sheet records no cell. Reads the sheet.
    Range usedRange();
    // Cells(i, j), 1-based; throws Exception outside the sheet.
    Range cells(int row, int column);

    // Rows(i).Hidden and Columns(j).Hidden of single rows and columns.
    bool isRowHidden(int row);
    bool isColumnHidden(int column);
    // The value of one cell: Unassigned when empty (also for a cell recorded only with a format).
    Variant cellValue(int row, int column);
    // The recorded row (cells ascending by column), or null when the sheet records nothing there.
    const RowData *rowData(int row);
    // The merged range holding the cell, or the cell itself.
    CellRange mergeArea(int row, int column);
    // Everything read from the file. Throws Exception naming the file and the sheet when the sheet
    // cannot be read, or the workbook is closed.
    const SheetData &data();
    // The same for a caller that takes the cells over row by row, emptying each row's cells as it
    // goes, and calls releaseCells() when done.
    SheetData &takeData();

private:
    // Reads the sheet unless it is read; withCells also reads the cells again after releaseCells.
    void load(bool withCells = true);

    Workbook *m_workbook;
    int m_index;
    QString m_name;
    std::unique_ptr<SheetData> m_data;
    MergeIndex m_merges;
    std::vector<bool> m_hiddenColumns;
    bool m_cellsReleased = false;
};
