#pragma once

#include "ExportRequest.h"

#include <QString>
#include <atomic>
#include <vector>

class SheetSnapshot;

// What can look wrong on a sheet under the settings of an export.
enum class SheetProblemKind {
    FirstRowPastData,     // the first data row lies below the sheet's last row
    LastRowAboveFirstRow, // the last data row lies above the first one
    ColumnBeyondSheet,    // a mapped column lies beyond the sheet's last column
    SharedColumn,         // two kinds or more on one column
    NoDataRows,           // no row becomes a chapter, header, position or resource line
    EmptyColumn,          // a mapped column is empty in every position and resource line
    NumbersOnly,          // a caption or unit column holds only numbers
    NoNumbers,            // a quantity, price or cost column holds no number
    RowBeforeFirstRow,    // a row above the first data row looks like a position
    ChapterSkipped,       // a row that reads as a chapter is skipped by the merge rule
    HiddenRowExported,    // a hidden row the export takes
    UnreadableCell,       // a mapped cell that could not be read
    ErrorCell,            // a mapped cell holding an error value
    EmptyPosition,        // a position with neither code nor unit nor quantity
};

struct SheetProblem
{
    SheetProblemKind kind = SheetProblemKind::NoDataRows;
    // Worksheet row number the problem is seen in; 0 for one that concerns no row.
    int row = 0;
    // The column (1-based) it concerns; 0 for none.
    int column = 0;
    // How many rows of this kind the entry stands for: 1, or more for the entry that sums up the
    // rows beyond maxProblemRows (row is then the first of them).
    int count = 1;
    // What is wrong, in a short Russian sentence naming the row, cell, column or kind.
    QString text;
};

// At most this many entries of one kind are listed row by row; one more entry sums up the rest.
inline constexpr int maxProblemRows = 20;

// The name of a kind for scripts and tests: "first-row-past-data", "empty-position" ...
QString sheetProblemCode(SheetProblemKind kind);

// What looks wrong on the sheet under the request: first the settings and the columns, then the rows
// in sheet order. The rows are classified as the export classifies them, in one pass. Throws
// Exception as RowClassifier does for a first row below 1 or a last row below 0. An empty list when
// cancel (null for none) is set before the scan ends; it is tested between rows.
std::vector<SheetProblem> findSheetProblems(const SheetSnapshot &sheet, const ExportRequest &request,
                                            const std::atomic<bool> *cancel = nullptr);
